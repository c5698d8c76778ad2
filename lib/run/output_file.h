#pragma once
// Output text files of a run. An OutputFile is created by name and locked against a second run
// writing it at the same time; what is written goes through a buffer, and every write the
// system refuses (a full disk, a lost device) stops the program with a message naming the file.
// A held file (Mode::hold) is created and locked but keeps its old content, the new text waiting
// in memory, until release(): so a program can first make sure that the name does not denote one
// of its input files.
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "run/non_finite_scan.h"

namespace tremo {

class OutputFileBuf : public std::streambuf {
 public:
  OutputFileBuf() = default;
  ~OutputFileBuf() override;
  OutputFileBuf(const OutputFileBuf&) = delete;
  OutputFileBuf& operator=(const OutputFileBuf&) = delete;

  enum class OpenResult { ok, cannot_create, locked };
  OpenResult open(const std::string& name, const std::string& role, bool hold);
  void release();
  void finish();
  void discard();
  bool is_open() const { return fd_ >= 0; }
  bool held() const { return hold_; }
  void watch_non_finite() { watch_ = true; }
  const NonFiniteScan& non_finite() const { return scan_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;
  // The position of the next character (tellp): the only seek an output file answers.
  pos_type seekoff(off_type off, std::ios_base::seekdir dir,
                   std::ios_base::openmode which) override;

 private:
  void drain();                           // the put area to the file (or to the held text)
  void write_all(const char* p, std::size_t n);
  [[noreturn]] void fail(int error, const char* what);
  void close_quietly();

  int fd_ = -1;
  bool hold_ = false;
  bool quiet_ = false;  // while closing in a destructor: failures cannot be reported
  std::string name_, role_;
  std::vector<char> buffer_;
  std::string held_;
  long long written_ = 0;  // characters written to the file since it was emptied
  bool watch_ = false;
  NonFiniteScan scan_;  // the lines holding a value that is not finite, when watched
};

class OutputFile : public std::ostream {
 public:
  enum class Mode { write, hold };

  OutputFile();
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the file `name` (its `role`, e.g. "summary file", names it in messages) and takes an
  // exclusive advisory lock on it (a regular file; a device such as /dev/null is not locked).
  // Mode::write empties it at once; Mode::hold leaves its content until release(). Returns
  // false (the stream failed) when the file cannot be created, for the caller's message; a file
  // locked by another run stops the program:
  //   " The summary file "NAME" is being written by another run (it is locked); QUITTING"
  // After a successful open any failed write stops the program:
  //   " Cannot write the summary file "NAME" (No space left on device); QUITTING"
  bool open(const std::string& name, const std::string& role, Mode mode = Mode::write);

  // A held file: empties it and writes the held text; from then on writes go to the file.
  void release();
  // Writes what is buffered (the held text too) and closes the file; a failure stops.
  void finish();
  // A held file: closes it without writing, its old content untouched.
  void discard();

  bool is_open() const { return buf_.is_open(); }
  bool held() const { return buf_.is_open() && buf_.held(); }
  const std::string& name() const { return name_; }

  // From now on, counts the lines written that hold a value that is not finite (NaN, Infinity;
  // run/non_finite_scan.h); non_finite() holds the count once the text is written (finish).
  void watch_non_finite() { buf_.watch_non_finite(); }
  const NonFiniteScan& non_finite() const { return buf_.non_finite(); }

  // The destructor of an unfinished file (a run that stops) writes what it has, quietly.

 private:
  OutputFileBuf buf_;
  std::string name_;
};

// True when the two names denote the same file: the same device and file number where both
// exist, otherwise the same absolute path once "." and ".." are resolved and the symbolic links
// of its existing part followed.
bool same_file(const std::string& a, const std::string& b);

}  // namespace tremo
