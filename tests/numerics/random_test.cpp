#include "numerics/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tremo {
namespace {

// Reference values from an independent big-integer computation of the minimal standard
// generator with the 32-entry shuffle, seeded with -1 (and -12345), outputs rounded to single
// precision.
TEST(Ran1, FirstValuesFromSeedMinusOne) {
  const float expected[] = {0.4159993529f, 0.09196489304f, 0.7564104795f,
                            0.5297002196f, 0.9304364920f,  0.3835020661f};
  RandomState state;
  int seed = -1;
  for (float e : expected) EXPECT_EQ(ran1(seed, state), e);
}

TEST(Ran1, LongRunStaysInRangeAndMatchesReference) {
  RandomState state;
  int seed = -1;
  float v = 0;
  for (int i = 0; i < 10000; ++i) {
    v = ran1(seed, state);
    ASSERT_GT(v, 0.0f);
    ASSERT_LE(v, 0.99999988f);
  }
  EXPECT_EQ(v, 0.6943317652f);
  EXPECT_EQ(seed, 1315012073);
}

TEST(Ran1, NegativeSeedRestartsAndStatesAreIndependent) {
  RandomState a, b;
  int seed_a = -1, seed_b = -12345;
  const float first_a = ran1(seed_a, a);
  EXPECT_EQ(ran1(seed_b, b), 0.9231205583f);
  EXPECT_EQ(ran1(seed_a, a), 0.09196489304f);  // b's calls leave a's sequence alone
  EXPECT_EQ(ran1(seed_b, b), 0.3331466019f);
  EXPECT_EQ(ran1(seed_b, b), 0.1978884190f);
  seed_a = -1;
  EXPECT_EQ(ran1(seed_a, a), first_a);
}

TEST(Ran1, ZeroSeedStartsLikeOne) {
  RandomState a, b;
  int zero = 0, minus_one = -1;
  EXPECT_EQ(ran1(zero, a), ran1(minus_one, b));
}

TEST(Gasdev, PairsFromTheUniformSequence) {
  // Polar Box-Muller on the reference uniforms, from an independent script: x, y, rsq and fac
  // each evaluated in double and rounded to single precision where stored; the second uniform
  // of a pair gives the returned deviate, the first the spare returned next. Evaluating x*x +
  // y*y or the logarithm in single precision changes the last bit of five of these eight.
  const float expected[] = {-0.8368537425994873f, -0.17227992415428162f, 0.18711762130260468f,
                            1.6154398918151855f,  -0.1767740696668625f,  0.6531447172164917f,
                            -0.5463637113571167f, 0.19414576888084412f};
  RandomState state;
  int seed = -1;
  for (float e : expected) EXPECT_EQ(gasdev(seed, state), e);
}

TEST(Gasdev, NegativeSeedDiscardsTheSpare) {
  RandomState state;
  int seed = -1;
  const float first = gasdev(seed, state);  // a spare is now held
  seed = -1;
  EXPECT_EQ(gasdev(seed, state), first);  // restarted, not the spare
}

TEST(Gasdev, MomentsOfALongSequence) {
  RandomState state;
  int seed = -7;
  const int n = 200000;
  double sum = 0, sum2 = 0;
  for (int i = 0; i < n; ++i) {
    const double g = gasdev(seed, state);
    sum += g;
    sum2 += g * g;
  }
  EXPECT_NEAR(sum / n, 0.0, 0.01);
  EXPECT_NEAR(sum2 / n, 1.0, 0.01);
}

}  // namespace
}  // namespace tremo
