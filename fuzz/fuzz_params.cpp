// The params reader, for the RV programs and for the time-domain program (first byte odd).
#include "fuzz_support.h"
#include "model/params_reader.h"

using namespace tremo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool td_flag = size > 0 && (data[size - 1] & 1);
  fuzz::NullConsole console;
  auto model = std::make_unique<Model>();
  RecordReader r = RecordReader::from_text(fuzz::as_text(data, size), "fuzz.params");
  fuzz::run_to_stop([&] { read_params(*model, r, td_flag, console.out); });
  return 0;
}
