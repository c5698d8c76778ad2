/*
 * Sends text through a put area to a POSIX descriptor and turns refused writes into a ProgramStop.
 * open() locks the file before emptying it; drain() then moves the collected characters to the
 * descriptor or, while the file is held, to a string in memory. release() ends the hold, finish()
 * also closes, and discard() closes without writing held text. OutputFile forwards to this buffer
 * and turns on badbit exceptions, without which the standard stream would swallow the stop.
 */
#include "run/output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "run/stop.h"

namespace tremo {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

bool regular_file(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

OutputFileBuf::~OutputFileBuf() { close_quietly(); }

OutputFileBuf::OpenResult OutputFileBuf::open(const std::string& name, const std::string& role,
                                              bool hold) {
  // Reusing the object first writes out and closes its earlier file, with failures dropped.
  close_quietly();
  // Not emptied yet: a file locked by another run keeps what that run writes.
  const int fd = name.empty() ? -1 : ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return OpenResult::cannot_create;
  // Only a regular file is locked: /dev/null or a terminal may serve many runs at once.
  if (regular_file(fd) && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    ::close(fd);
    return OpenResult::locked;
  }
  fd_ = fd;
  name_ = name;
  role_ = role;
  hold_ = hold;
  quiet_ = false;
  held_.clear();
  written_ = 0;
  buffer_.assign(kBufferSize, '\0');
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  // A held file skips this step; release() empties it later.
  if (!hold_ && regular_file(fd_) && ::ftruncate(fd_, 0) != 0) fail(errno, "write");
  return OpenResult::ok;
}

void OutputFileBuf::fail(int error, const char* what) {
  throw ProgramStop(" Cannot " + std::string(what) + " the " + role_ + " \"" + name_ + "\" (" +
                    std::strerror(error) + "); QUITTING");
}

// write() may take only part of the text, so the loop goes on from where it stopped: 60000 of
// 65536 characters taken leaves 5536. A call interrupted by a signal is repeated.
void OutputFileBuf::write_all(const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t done = ::write(fd_, p, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      if (quiet_) return;
      fail(error, "write");
    }
    // No progress without an error code would loop for ever, so it is reported as a full disk.
    if (done == 0) {
      if (quiet_) return;
      fail(ENOSPC, "write");
    }
    p += done;
    n -= static_cast<std::size_t>(done);
    written_ += done;
  }
}

void OutputFileBuf::drain() {
  const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
  // The put area is emptied before the write: if the write throws, the destructor's later drain
  // does not send the same text again.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  if (n == 0) return;
  if (watch_) scan_.feed(buffer_.data(), n);
  if (hold_) {
    held_.append(buffer_.data(), n);
  } else {
    write_all(buffer_.data(), n);
  }
}

OutputFileBuf::int_type OutputFileBuf::overflow(int_type c) {
  if (fd_ < 0) return traits_type::eof();
  drain();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int OutputFileBuf::sync() {
  if (fd_ < 0) return -1;
  drain();
  return 0;
}

OutputFileBuf::pos_type OutputFileBuf::seekoff(off_type off, std::ios_base::seekdir dir,
                                               std::ios_base::openmode which) {
  if (fd_ < 0 || off != 0 || dir != std::ios_base::cur || !(which & std::ios_base::out)) {
    return pos_type(off_type(-1));
  }
  // With 65536 characters written and 100 still in the put area the position is 65636; held text
  // counts as if written.
  return pos_type(off_type(written_ + static_cast<long long>(held_.size()) + (pptr() - pbase())));
}

void OutputFileBuf::release() {
  if (fd_ < 0 || !hold_) return;
  drain();
  // Cleared before anything below can throw, so a later finish() does not start the release again.
  hold_ = false;
  if (regular_file(fd_) && ::ftruncate(fd_, 0) != 0) {
    const int error = errno;
    if (!quiet_) fail(error, "write");
  }
  std::string text;
  text.swap(held_);
  write_all(text.data(), text.size());
}

void OutputFileBuf::finish() {
  if (fd_ < 0) return;
  release();
  drain();
  const int fd = fd_;
  // Marked closed before close() is called, so a failure thrown below cannot lead the destructor
  // to close the descriptor twice.
  fd_ = -1;
  setp(nullptr, nullptr);
  if (::close(fd) != 0 && errno != EINTR && !quiet_) fail(errno, "write");
}

void OutputFileBuf::discard() {
  if (fd_ < 0) return;
  held_.clear();
  setp(nullptr, nullptr);
  ::close(fd_);
  fd_ = -1;
  hold_ = false;
}

void OutputFileBuf::close_quietly() {
  if (fd_ < 0) return;
  quiet_ = true;
  finish();
  quiet_ = false;
}

OutputFile::OutputFile() : std::ostream(nullptr) { rdbuf(&buf_); }

OutputFile::~OutputFile() {
  // A write failure met here cannot be reported: the run is ending already.
  exceptions(std::ios::goodbit);
}

bool OutputFile::open(const std::string& name, const std::string& role, Mode mode) {
  // Exceptions go off first: clear() and the setstate calls below must not throw when open() is to
  // return false.
  exceptions(std::ios::goodbit);
  clear();
  name_ = name;
  switch (buf_.open(name, role, mode == Mode::hold)) {
    case OutputFileBuf::OpenResult::ok:
      break;
    case OutputFileBuf::OpenResult::cannot_create:
      setstate(std::ios::badbit);
      return false;
    case OutputFileBuf::OpenResult::locked:
      setstate(std::ios::badbit);
      stop_program(" The " + role + " \"" + name +
                   "\" is being written by another run (it is locked); QUITTING");
  }
  // A failed write throws the program's stop from the buffer; the stream passes it on.
  exceptions(std::ios::badbit);
  return true;
}

void OutputFile::release() { buf_.release(); }

void OutputFile::finish() {
  if (!buf_.is_open()) return;
  buf_.finish();
}

void OutputFile::discard() { buf_.discard(); }

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  const bool a_exists = !a.empty() && ::stat(a.c_str(), &sa) == 0;
  const bool b_exists = !b.empty() && ::stat(b.c_str(), &sb) == 0;
  // Device and inode numbers also match hard links and symbolic links to one file.
  if (a_exists && b_exists) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  // An existing file cannot be the same as one that does not exist yet.
  if (a_exists != b_exists || a.empty() || b.empty()) return false;
  namespace fs = std::filesystem;
  std::error_code ea, eb;
  const fs::path pa = fs::weakly_canonical(fs::absolute(a, ea), ea);
  const fs::path pb = fs::weakly_canonical(fs::absolute(b, eb), eb);
  // If a path cannot be resolved, the names are compared as text: "a/../b" equals "b", but links
  // are not followed.
  if (ea || eb) return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
  return pa == pb;
}

}  // namespace tremo
