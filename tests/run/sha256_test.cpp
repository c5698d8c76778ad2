#include "run/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace tremo {
namespace {

// The published test vectors of the hash standard: the empty string, "abc", the two-block
// message of 448 bits, and a million 'a' (many blocks, a tail that needs a second padding block).
TEST(Sha256, PublishedVectors) {
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) EXPECT_EQ(sha256_hex(c.message), c.digest) << c.message.size();
}

TEST(Sha256, MissingFileHasNoDigest) {
  EXPECT_FALSE(sha256_file_hex("no/such/file.ctl").has_value());
}

}  // namespace
}  // namespace tremo
