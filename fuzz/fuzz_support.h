#pragma once
// What the fuzz targets share: a console of string streams, a parameter set and a frame that
// opens no file, in-memory "files" the readers can open by name, and the one way a target lets
// a program stop (the ProgramStop the program itself would report).
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "common/frame.h"
#include "model/model.h"
#include "run/console.h"
#include "textio/records.h"
#include "run/stop.h"
#include "textio/text.h"

namespace tremo::fuzz {

inline std::string_view as_text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A console whose input ends at once and whose output is kept in memory (and dropped).
struct NullConsole {
  std::istringstream in;
  std::ostringstream out, err;
  Console con{in, out, err};
};

// A file in memory, named for the readers that open files by name (/proc/self/fd/N): no file of
// the file system is written.
class MemoryFile {
 public:
  MemoryFile() : fd_(::memfd_create("tremo-fuzz", MFD_CLOEXEC)) {}
  ~MemoryFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  // Replaces the content; returns the name to open it by.
  std::string hold(std::string_view text) {
    if (::ftruncate(fd_, 0) != 0) return {};
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::pwrite(fd_, text.data() + done, text.size() - done,
                                 static_cast<off_t>(done));
      if (n <= 0) return {};
      done += static_cast<std::size_t>(n);
    }
    return "/proc/self/fd/" + std::to_string(fd_);
  }

 private:
  int fd_;
};

// A frame of a model program over a null console; its summary and column files stay closed, so
// their lines go nowhere.
struct FrameRig {
  explicit FrameRig(const FrameConfig& c) : config(c) {}
  NullConsole console;
  FrameConfig config;
  Frame frame{console.con, config};
};

// The frame's lines at the head of a control file (date, summary name, title, params name,
// column name), read as the frame reads them; a wrong date stops as it does there.
inline void read_frame_head(Frame& frame, RecordReader& ctl, const std::string& date) {
  const std::string date_in = read_ctl_text(ctl, 30, "the date line of the control file");
  if (date_in != date) stop_program(" The control file has the wrong date");
  const std::size_t cap = frame.config.name_capacity;
  FrameNames names;
  names.sum = read_ctl_name(ctl, cap, "the summary-file name");
  names.title = read_ctl_text(ctl, 80, "the run title");
  names.params = read_ctl_name(ctl, cap, "the params-file name");
  names.col = read_ctl_name(ctl, cap, "the column-file name");
  frame.set_names(std::move(names));
}

// Runs `body`; a program stop is an expected outcome of bad input, anything else escapes (and
// the fuzzer reports it).
template <class F>
void run_to_stop(F&& body) {
  try {
    body();
  } catch (const ProgramStop& stop) {
    // A message quotes at most a short piece of what it met: an unbounded one is a fault.
    if (stop.text().size() > 4000) __builtin_trap();
  }
}

}  // namespace tremo::fuzz
