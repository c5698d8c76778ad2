#pragma once
// Record-oriented reading of text files: one record per line, with a step back of one record, and
// the channel table from which programs take their file channels.
#include <array>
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

// Channel table: channel numbers 10..99 handed out to open files. Console channels are not part
// of it.
class ChannelTable {
 public:
  bool is_open(int channel) const;
  void mark_open(int channel);
  void mark_closed(int channel);

 private:
  std::array<bool, 100> open_{};
};

// A channel in 10..99 that is not open, searched from 99 downwards, or -1.
int get_lun(const ChannelTable& table);

// Comment lines skipped by skipcmnt, each a blank-padded buffer of `capacity` characters.
struct CommentList {
  std::size_t capacity = 80;
  std::vector<std::string> lines;  // the stored comments, in file order (count of them)
  int count = 0;
};

// Skips the label/comment lines ahead of a data line (the first line read is always taken as a
// label; then lines beginning with "!" or "|" after trimming). Leaves the reader at the data line.
// Only the first 80 characters of a line are looked at and stored. End of file ends it quietly.
void skipcmnt(RecordReader& reader, CommentList& comments);
// Same, when the comments are not needed.
void skipcmnt(RecordReader& reader);

// Reads and discards n records (nothing for n <= 0). Returns false when the file ended first;
// the shortage is left to the caller's next read to report.
bool skip(RecordReader& reader, int n);

}  // namespace tremo
