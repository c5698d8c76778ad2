#pragma once
// SHA-256 digests of byte strings and files, written as 64 lower-case hexadecimal digits. The
// shard manifests name their control and params files by such a digest, so that the merge can
// tell shards of one run from shards of another.
#include <optional>
#include <string>
#include <string_view>

namespace tremo {

std::string sha256_hex(std::string_view bytes);

// The digest of a whole file; nothing when the file cannot be read.
std::optional<std::string> sha256_file_hex(const std::string& path);

}  // namespace tremo
