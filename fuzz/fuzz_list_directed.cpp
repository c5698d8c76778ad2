// The list-directed reader: reads of every kind of item, in steps and whole, over any text.
#include <array>
#include <span>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "textio/list_directed.h"

using namespace tremo;

// Feeds the input through one reader, cycling by pass number through six ways of reading, so each
// read starts where the previous one left off; any read that doesn't end ok must yield a bounded,
// one-line error message.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RecordReader r = RecordReader::from_text(fuzz::as_text(data, size), "fuzz.txt");
  int i = 0, n = 0;
  float f = 0;
  double d = 0;
  bool b = false;
  std::string s;
  std::array<float, 4> fa{};
  std::array<int, 3> ia{};
  for (int pass = 0; pass < 64 && !r.at_end(); ++pass) {
    skipcmnt(r);
    ReadOutcome out;
    switch (pass % 6) {
      case 0: out = try_read_list(r, {i, f, d}); break;
      case 1: out = try_read_list(r, {b, s, fa}); break;
      case 2: out = try_read_list(r, {ia, f}); break;
      case 3: {
        // A count, then that many values, in one statement.
        ListStatement st(r);
        out = st.read({n});
        // The count comes from the input: a negative one would become a huge size_t, and 1000 caps
        // the vector at 1000 floats. For 0 or 1001 the count's own outcome stands.
        if (out.status == ReadStatus::ok && n > 0 && n <= 1000) {
          std::vector<float> v(static_cast<std::size_t>(n));
          out = st.read({std::span<float>(v)});
        }
        break;
      }
      case 4: {
        std::string line;
        if (!try_read_text_line(r, line, 80)) return 0;
        // This read reports only a bool, so the outcome check below is skipped.
        continue;
      }
      default: out = try_read_list(r, {}); break;
    }
    if (out.status != ReadStatus::ok) {
      const std::string text = input_error_text(r, out.line, "values", out.detail);
      // The trap crashes the process, which is how the fuzzer learns that this input broke the
      // rule.
      if (text.size() > 400 || text.find('\n') != std::string::npos) __builtin_trap();
    }
  }
  return 0;
}
