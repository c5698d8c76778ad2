#include "textio/records.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "textio/text.h"

namespace tremo {

namespace {

// Splits text into records at "\n"; a "\r" before the "\n" belongs to the line end. A last line
// without a line end is a record too; a line end at the very end adds no empty record.
std::vector<std::string> split_records(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const std::size_t next = (end == std::string_view::npos) ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::size_t stop = end;
    if (stop > start && text[stop - 1] == '\r' && end < text.size()) --stop;
    lines.emplace_back(text.substr(start, stop - start));
    start = next;
  }
  return lines;
}

}  // namespace

bool RecordReader::open(const std::string& path) {
  *this = RecordReader();
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  name_ = path;
  lines_ = split_records(text);
  open_ = true;
  return true;
}

RecordReader RecordReader::from_text(std::string_view text, std::string name) {
  RecordReader reader;
  reader.name_ = std::move(name);
  reader.lines_ = split_records(text);
  reader.open_ = true;
  return reader;
}

bool RecordReader::next(std::string& record) {
  if (pos_ >= lines_.size()) return false;
  record = lines_[pos_++];
  return true;
}

void RecordReader::backspace() {
  if (pos_ > 0) --pos_;
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  if (path.empty() || std::filesystem::is_directory(path, ec)) return false;
  return std::ifstream(path).good();
}

int skipcmnt(RecordReader& reader) {
  constexpr std::size_t line_capacity = 80;  // characters after the 80th are not looked at
  int count = 0;
  std::string record;
  while (reader.next(record)) {
    std::string buf = make_buf(record, line_capacity);
    trim_c(buf);
    // The first line met is a label whatever it holds; later lines only when marked.
    const bool comment = count == 0 || buf[0] == '!' || buf[0] == '|';
    if (!comment) {
      reader.backspace();  // the caller's next read takes this data line
      break;
    }
    ++count;
  }
  return count;
}

bool skip(RecordReader& reader, int n) {
  std::string record;
  for (int i = 0; i < n; ++i) {
    if (!reader.next(record)) return false;
  }
  return true;
}

}  // namespace tremo
