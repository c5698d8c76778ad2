/*
 * Serves text line by line from a buffer refilled in chunks, and skips label lines on top of that.
 * next() has fill() bring a whole line into buf_, then copies it to last_, which lets backspace()
 * replay it while pos_ moves in step. Text in memory takes the same path without a descriptor. A
 * path that cannot be opened gives false, but a failed read stops the run.
 */
#include "textio/records.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "run/stop.h"
#include "textio/text.h"

namespace tremo {

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 16;

// Stops the run when `path` names something other than a file or a device to read: a directory,
// a FIFO or a socket.
void check_kind(const std::string& path) {
  // A path that cannot be examined passes quietly, so a missing file is left to the caller's own
  // open() or access().
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return;
  const char* kind = S_ISDIR(st.st_mode)    ? "a directory"
                     : S_ISFIFO(st.st_mode) ? "a FIFO (a named pipe)"
                     : S_ISSOCK(st.st_mode) ? "a socket"
                                            : nullptr;
  if (kind) stop_program(" The file \"" + path + "\" is " + kind + ", not a text file; QUITTING");
}

}  // namespace

RecordReader::~RecordReader() { close_file(); }

RecordReader::RecordReader(RecordReader&& other) noexcept { *this = std::move(other); }

RecordReader& RecordReader::operator=(RecordReader&& other) noexcept {
  if (this == &other) return *this;
  close_file();
  name_ = std::move(other.name_);
  fd_ = other.fd_;
  // The descriptor has one owner; left in other, it would be closed by that destructor while still
  // in use here.
  other.fd_ = -1;
  buf_ = std::move(other.buf_);
  bpos_ = other.bpos_;
  last_ = std::move(other.last_);
  reread_ = other.reread_;
  pos_ = other.pos_;
  open_ = other.open_;
  warnings_ = other.warnings_;
  other.buf_.clear();
  other.bpos_ = other.pos_ = 0;
  other.last_.clear();
  other.reread_ = other.open_ = false;
  return *this;
}

void RecordReader::close_file() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool RecordReader::open(const std::string& path) {
  // Assigning a fresh reader closes the earlier file and resets every field, warnings_ included,
  // so set_warnings() has to follow open().
  RecordReader closed;
  *this = std::move(closed);
  check_kind(path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  fd_ = fd;
  name_ = path;
  open_ = true;
  return true;
}

RecordReader RecordReader::from_text(std::string_view text, std::string name) {
  RecordReader reader;
  reader.name_ = std::move(name);
  reader.buf_.assign(text);
  reader.open_ = true;
  return reader;
}

bool RecordReader::fill() {
  std::size_t searched = bpos_;
  for (;;) {
    if (buf_.find('\n', searched) != std::string::npos) return true;
    if (buf_.size() - bpos_ > kMaxRecordLength) {
      stop_program(" Error reading file \"" + name_ + "\", line " + std::to_string(pos_ + 1) +
                   ": expected a line of at most " + std::to_string(kMaxRecordLength) +
                   " characters (found a longer one: is it a text file?); QUITTING");
    }
    // No more input can come: an unterminated last line still counts as a record, but a final line
    // end adds no empty one.
    if (fd_ < 0) return bpos_ < buf_.size();
    // The bytes so far hold no line end, so the next pass searches only the new ones.
    searched = buf_.size();
    // Drop what was taken before reading more.
    if (bpos_ > 0) {
      buf_.erase(0, bpos_);
      searched -= bpos_;
      bpos_ = 0;
    }
    const std::size_t at = buf_.size();
    buf_.resize(at + kChunk);
    ssize_t got = 0;
    do {
      got = ::read(fd_, buf_.data() + at, kChunk);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      const int error = errno;
      buf_.resize(at);
      stop_program(" Cannot read the file \"" + name_ + "\" after line " + std::to_string(pos_) +
                   " (" + std::strerror(error) + "); QUITTING");
    }
    buf_.resize(at + static_cast<std::size_t>(got));
    if (got == 0) close_file();
  }
}

bool RecordReader::next(std::string& record) {
  if (reread_) {
    reread_ = false;
    ++pos_;
    record = last_;
    return true;
  }
  if (!open_ || !fill()) return false;
  // With "ab\r\ncd", the first call finds nl at 3, takes "ab" and sets bpos_ to 4; the second
  // finds none, takes "cd" and sets bpos_ to 6.
  const std::size_t nl = buf_.find('\n', bpos_);
  std::size_t stop = nl == std::string::npos ? buf_.size() : nl;
  // A "\r" before the "\n" belongs to the line end; one at the very end of the file does not.
  if (nl != std::string::npos && stop > bpos_ && buf_[stop - 1] == '\r') --stop;
  last_.assign(buf_, bpos_, stop - bpos_);
  bpos_ = nl == std::string::npos ? buf_.size() : nl + 1;
  ++pos_;
  record = last_;
  return true;
}

// A second call before next() does nothing, as last_ holds a single record. After next() has
// returned false, this replays the last record read.
void RecordReader::backspace() {
  if (pos_ > 0 && !reread_) {
    --pos_;
    reread_ = true;
  }
}

bool RecordReader::at_end() { return !reread_ && !(open_ && fill()); }

bool file_exists(const std::string& path) {
  if (path.empty()) return false;
  check_kind(path);
  return ::access(path.c_str(), R_OK) == 0;
}

// For the lines "title", "! x" and "3 4" it returns 2 and line_number() is back at 2. A blank line
// after the first carries no mark, so it counts as data.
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

// A record pending after backspace() counts as the first of the n.
bool skip(RecordReader& reader, int n) {
  std::string record;
  for (int i = 0; i < n; ++i) {
    if (!reader.next(record)) return false;
  }
  return true;
}

}  // namespace tremo
