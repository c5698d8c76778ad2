/*
 * Puts the text of each simulated record into its own file and, when the run starts, reports
 * record files in the folder that the run will not replace. write passes the text to
 * write_new_file under a second name and then renames the result. warn_of_others reads the
 * folder's names back through parse_record_name, which accepts just the names record_file_name
 * makes. text, write and warn_of_others all ask kept for the number of simulations, so they agree
 * on which records belong to the run.
 */
#include "tracesweep/records.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "run/stop.h"

namespace tremo {
namespace {

constexpr const char* kPartial = ".partial";

// The case, simulation and layout of a record file name (with or without ".partial"); false
// for any other name.
bool parse_record_name(const std::string& name, int& number, int& isim, RecordFormat& format) {
  char ext[8] = {0};
  int consumed = 0;
  // %n stores how many characters were read and is not counted in the result, so a full match
  // gives 3.
  if (std::sscanf(name.c_str(), "case%4d_sim%4d.%3[A-Za-z0-9]%n", &number, &isim, ext,
                  &consumed) != 3) {
    return false;
  }
  // Nothing or the partial suffix may follow the extension: "case0001_sim0001.txt.bak" leaves
  // ".bak" and is refused.
  const std::string rest = name.substr(static_cast<std::size_t>(consumed));
  if (!rest.empty() && rest != kPartial) return false;
  if (std::strcmp(ext, "txt") == 0) {
    format = RecordFormat::text;
  } else if (std::strcmp(ext, "AT2") == 0) {
    format = RecordFormat::at2;
  } else {
    return false;
  }
  // Exactly the names record_file_name gives.
  return name.substr(0, name.size() - rest.size()) == record_file_name(number, isim, format);
}

[[noreturn]] void cannot_write(const std::string& path, int error) {
  stop_program(" Cannot write " + path + " (" + std::strerror(error) + "); QUITTING");
}

// The whole text into a new file at `path`, made afresh (an old file or link of that name is
// removed first, never written through).
void write_new_file(const std::string& path, std::string_view text) {
  ::unlink(path.c_str());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) cannot_write(path, errno);
  const char* p = text.data();
  std::size_t left = text.size();
  // write may take fewer bytes than asked, so the loop goes on from where the last call stopped.
  // An empty text leaves an empty file.
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Kept first, because close and unlink may change errno.
      const int error = errno;
      ::close(fd);
      ::unlink(path.c_str());
      cannot_write(path, error);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // Some write errors come to light at close, so the file counts as complete only after close
  // succeeds.
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(path.c_str());
    cannot_write(path, error);
  }
}

}  // namespace

RecordWriter::RecordWriter(std::string dir, RecordFormat format, int limit)
    : dir_(std::move(dir)), format_(format), limit_(limit) {
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  // An error is passed over when the directory is there all the same.
  if (ec && !std::filesystem::is_directory(dir_)) {
    stop_program(" Cannot create the records directory " + dir_ + " (" + ec.message() +
                 "); QUITTING");
  }
}

void RecordWriter::warn_of_others(std::int64_t cases, int nsims, std::ostream& warnings) const {
  std::error_code ec;
  std::int64_t others = 0;
  std::string first;
  for (std::filesystem::directory_iterator it(dir_, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    int number = 0, isim = 0;
    RecordFormat format = RecordFormat::text;
    if (!parse_record_name(name, number, isim, format)) continue;
    const bool partial = name.size() > std::strlen(kPartial) &&
                         name.compare(name.size() - std::strlen(kPartial), std::string::npos,
                                      kPartial) == 0;
    // With limit 2, 3 cases and 5 simulations, kept gives 2: case 3 simulation 2 is this run's,
    // while case 3 simulation 3 and case 4 simulation 1 are counted as others.
    const bool written = !partial && format == format_ && number >= 1 && number <= cases &&
                         isim >= 1 && isim <= kept(nsims);
    if (written) continue;
    ++others;
    // A folder is listed in no set order; taking the least name keeps the message the same from
    // run to run.
    if (first.empty() || name < first) first = name;
  }
  if (others == 0) return;
  warnings << " Warning: " << others << (others == 1 ? " file" : " files") << " in " << dir_
           << " (" << first << (others > 1 ? " and others" : "")
           << ") are records this run does not write; they are left as they are\n";
}

std::string RecordWriter::text(const RecordCase& c, int isim, std::span<const float> acc,
                               float dt) const {
  if (isim > kept(c.nsims)) return {};
  return format_ == RecordFormat::at2 ? record_at2_text(c, isim, acc, dt)
                                      : record_text(c, isim, acc, dt);
}

void RecordWriter::write(const RecordCase& c, int isim, std::string_view text) const {
  if (isim > kept(c.nsims)) return;
  const std::string path =
      (std::filesystem::path(dir_) / record_file_name(c.number, isim, format_)).string();
  // The partial file lies in the same folder, so the rename stays on one file system and replaces
  // an old record in one step.
  const std::string partial = path + kPartial;
  write_new_file(partial, text);
  if (std::rename(partial.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(partial.c_str());
    cannot_write(path, error);
  }
}

}  // namespace tremo
