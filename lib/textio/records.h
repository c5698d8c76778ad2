#pragma once
// Record-oriented reading of text files: one record per line, with a step back of one record.
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tremo {

class RecordReader {
 public:
  RecordReader() = default;
  // Reads the whole file; returns false (and stays closed) when it cannot be opened. The reader
  // is named by the path for messages.
  bool open(const std::string& path);
  // A reader over text already in memory (an internal file), named for messages.
  static RecordReader from_text(std::string_view text, std::string name);

  bool is_open() const { return open_; }
  const std::string& name() const { return name_; }

  // Where warnings about the file's content go, one line each (nullptr, the default: nowhere).
  void set_warnings(std::ostream* out) { warnings_ = out; }
  std::ostream* warnings() const { return warnings_; }

  // Next record without its line end ("\r\n" or "\n"); false at end of file.
  bool next(std::string& record);
  // Steps back one record, so that the next call to next() reads the last record again.
  void backspace();
  // 1-based number of the record last read (0 before the first read).
  int line_number() const { return static_cast<int>(pos_); }
  bool at_end() const { return pos_ >= lines_.size(); }

 private:
  std::string name_;
  std::vector<std::string> lines_;
  std::size_t pos_ = 0;
  bool open_ = false;
  std::ostream* warnings_ = nullptr;
};

// True when a file of that name exists and can be read (a directory does not count).
bool file_exists(const std::string& path);

// Skips the label/comment lines ahead of a data line (the first line read is always taken as a
// label; then lines beginning with "!" or "|" after trimming) and returns how many it skipped.
// Leaves the reader at the data line. Only the first 80 characters of a line are looked at. End
// of file ends it quietly.
int skipcmnt(RecordReader& reader);

// Reads and discards n records (nothing for n <= 0). Returns false when the file ended first;
// the shortage is left to the caller's next read to report.
bool skip(RecordReader& reader, int n);

}  // namespace tremo
