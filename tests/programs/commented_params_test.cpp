// examples/ofr.params, the params file with every line described (the one the summary echo
// names for "a more complete description of parameters"), holds the model of wna.params: runs of
// the examples with either give the same results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/binary_run.h"
#include "support/program_fixture.h"

namespace tremo {
namespace {

using testing::BinaryRun;
using testing::ProgramFolder;
using testing::copy_examples;
using testing::run_binary;
using testing::without_clock_lines;

TEST(CommentedParams, OfrParamsGivesTheResultsOfWnaParams) {
  for (const char* program : {"peaksweep", "tracesweep", "specsweep"}) {
    ProgramFolder wna, ofr;
    copy_examples(wna);
    copy_examples(ofr);
    const std::string ctl = std::string(program) + ".ctl";
    std::string text = ofr.read(ctl);
    const std::size_t at = text.find("\nwna.params\n");
    ASSERT_NE(at, std::string::npos) << program;
    text.replace(at, 12, "\nofr.params\n");
    ofr.write(ctl, text);

    const BinaryRun a = run_binary(wna, program, "-q " + ctl);
    const BinaryRun b = run_binary(ofr, program, "-q " + ctl);
    ASSERT_EQ(a.exit_code, 0) << program << a.out;
    ASSERT_EQ(b.exit_code, 0) << program << b.out;
    EXPECT_EQ(b.err, "") << program;

    const std::string col = std::string(program) + ".col";
    std::vector<std::string> col_a = wna.lines(col), col_b = ofr.lines(col);
    ASSERT_EQ(col_a.size(), col_b.size()) << program;
    ASSERT_FALSE(col_a.empty());
    EXPECT_NE(col_b[0].find("ofr.params"), std::string::npos) << col_b[0];
    col_a.erase(col_a.begin());
    col_b.erase(col_b.begin());
    EXPECT_EQ(col_a, col_b) << program;

    // The summaries differ only in the name of the params file (and the clock lines).
    const std::string sum = std::string(program) + ".sum";
    std::vector<std::string> sum_a = without_clock_lines(wna.lines(sum));
    std::vector<std::string> sum_b = without_clock_lines(ofr.lines(sum));
    ASSERT_EQ(sum_a.size(), sum_b.size()) << program;
    int differing = 0;
    for (std::size_t i = 0; i < sum_a.size(); ++i) {
      if (sum_a[i] == sum_b[i]) continue;
      ++differing;
      EXPECT_NE(sum_b[i].find("ofr.params"), std::string::npos) << program << ": " << sum_b[i];
    }
    EXPECT_EQ(differing, 1) << program;
  }
}

}  // namespace
}  // namespace tremo
