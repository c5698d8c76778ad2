#pragma once
// Record-oriented reading of text files: one record per line, with a step back of one record.
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tremo {

// The longest record a reader takes: 64 MiB (67108864 characters), far beyond any line of the
// suite's files (a list of values on one line, a label line of 50 MB). A longer record (a file
// of NULs, a device without line ends) stops the run at once, naming the file and the line.
inline constexpr std::size_t kMaxRecordLength = std::size_t{64} << 20;

class RecordReader {
 public:
  RecordReader() = default;
  ~RecordReader();
  RecordReader(RecordReader&& other) noexcept;
  RecordReader& operator=(RecordReader&& other) noexcept;
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  // Opens the file, to read it one record at a time (only the record in hand and the one before
  // it are kept); returns false (and stays closed) when it cannot be opened. A directory, a FIFO
  // or a socket stops the run, named as such (file_exists). The reader is named by the path for
  // messages.
  bool open(const std::string& path);
  // A reader over text already in memory (an internal file), named for messages.
  static RecordReader from_text(std::string_view text, std::string name);

  bool is_open() const { return open_; }
  const std::string& name() const { return name_; }

  // Where warnings about the file's content go, one line each (nullptr, the default: nowhere).
  void set_warnings(std::ostream* out) { warnings_ = out; }
  std::ostream* warnings() const { return warnings_; }

  // Next record without its line end ("\r\n" or "\n"); false at end of file. A record longer
  // than kMaxRecordLength, or a file that cannot be read on, stops the run.
  bool next(std::string& record);
  // Steps back one record, so that the next call to next() reads the last record again.
  void backspace();
  // 1-based number of the record last read (0 before the first read).
  int line_number() const { return static_cast<int>(pos_); }
  bool at_end();

 private:
  // Makes the text in buf_ from bpos_ on hold a whole record, or the rest of the file; false
  // when nothing is left.
  bool fill();
  void close_file();

  std::string name_;
  int fd_ = -1;            // the file read; -1 for text in memory or once it is all read
  std::string buf_;        // text read and not yet taken, from bpos_ on
  std::size_t bpos_ = 0;
  std::string last_;       // the record last read, for backspace
  bool reread_ = false;    // the next record is last_ again
  std::size_t pos_ = 0;
  bool open_ = false;
  std::ostream* warnings_ = nullptr;
};

// True when a file of that name exists and can be read. A directory, a FIFO or a socket of that
// name stops the run (" The file "NAME" is a directory, not a text file; QUITTING"): a FIFO would
// hold the run waiting for a writer, a directory is no missing file.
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
