#include "tracesweep/records.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "run/stop.h"

namespace tremo {

RecordWriter::RecordWriter(std::string dir) : dir_(std::move(dir)) {
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec && !std::filesystem::is_directory(dir_)) {
    stop_program(" Cannot create the records directory " + dir_ + " (" + ec.message() +
                 "); QUITTING");
  }
}

void RecordWriter::simulation(int isim, std::span<const float> acc, float dt) {
  const std::string path =
      (std::filesystem::path(dir_) / record_file_name(case_.number, isim)).string();
  std::ofstream out(path, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!out) stop_program(" Cannot open " + path + " for writing; QUITTING");
  const std::string text = record_text(case_, isim, acc, dt);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) stop_program(" Cannot write " + path + "; QUITTING");
}

}  // namespace tremo
