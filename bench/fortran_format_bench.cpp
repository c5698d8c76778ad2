// Time of writing column-file lines through edit-descriptor lists, and of free-format lines.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "textio/fortran_format.h"
#include "textio/list_directed.h"

namespace {

constexpr const char* kShortLine =
    "1X,F5.3,1X,ES11.5,1X,ES11.5,1X,F6.3,1X,F7.2,1X,F5.2,1X,F7.2,1X,F8.3,1X,F7.2,1X,F6.4,8X,I2,"
    "1X,F8.2,11X,ES13.6,13X,ES13.6";

// One column line of fourteen fields, as the RV loop writes it per case.
void BM_ColumnLine(benchmark::State& state) {
  std::string out;
  float perosc = 0.1f;
  for (auto _ : state) {
    out.clear();
    const tremo::FmtValue v[] = {0.05f, perosc, perosc, 6.5f, 10.0f, 8.2f, 15.3f, 16.17f,
                                 100.0f, 0.04f, 3, 12.5f, 1.234567e-3f, 98.7654f};
    tremo::append_fmt(out, kShortLine, v);
    benchmark::DoNotOptimize(out.data());
    perosc *= 1.0001f;
  }
  state.SetItemsProcessed(state.iterations());
}

// The same line through write_fmt onto a stream.
void BM_ColumnLineToStream(benchmark::State& state) {
  std::ostringstream out;
  float perosc = 0.1f;
  for (auto _ : state) {
    tremo::write_fmt(out, kShortLine, 0.05f, perosc, perosc, 6.5f, 10.0f, 8.2f, 15.3f, 16.17f,
                     100.0f, 0.04f, 3, 12.5f, 1.234567e-3f, 98.7654f);
    perosc *= 1.0001f;
    if (out.tellp() > (1 << 20)) out.str({});
  }
  state.SetItemsProcessed(state.iterations());
}

// A line of ten values written by reversion of a repeated group.
void BM_ReversionLine(benchmark::State& state) {
  std::vector<float> xs(10);
  for (int i = 0; i < 10; ++i) xs[i] = 0.37f * static_cast<float>(i) - 1.0f;
  for (auto _ : state) {
    std::string s = tremo::format_line("1X,I2,3(1X,F5.2)", 1, xs);
    benchmark::DoNotOptimize(s.data());
  }
  state.SetItemsProcessed(state.iterations());
}

// A free-format line of seven reals, as the summary file receives per case.
void BM_FreeLine(benchmark::State& state) {
  std::ostringstream out;
  float x = 0.1f;
  for (auto _ : state) {
    tremo::write_free(out, x, 6.5f, 12.3f, 100.0f, 0.04f, 17.25f, x * 3.0f);
    x *= 1.0001f;
    if (out.tellp() > (1 << 20)) out.str({});
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_ColumnLine);
BENCHMARK(BM_ColumnLineToStream);
BENCHMARK(BM_ReversionLine);
BENCHMARK(BM_FreeLine);
BENCHMARK_MAIN();
