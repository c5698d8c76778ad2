#pragma once
// A fresh, empty folder under the system's temporary folder for one test, removed with
// everything in it when the object goes. Its name holds the process id and a random number, and
// a name that exists is never taken, so the test runs of several builds at once never share one.
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace tremo::testing {

class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix) {
    namespace fs = std::filesystem;
    std::random_device random;
    for (;;) {
      path_ = fs::temp_directory_path() / (prefix + "_" + std::to_string(::getpid()) + "_" +
                                           std::to_string(random()));
      if (fs::create_directory(path_)) return;
    }
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tremo::testing
