#pragma once
// Helpers of the spectral-model tests.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "util/stop.h"

namespace tremo::testing {

// Expected values come from tests/model/reference/spectral_model_reference.py (or by hand); they
// agree with the code to a few units in the last single-precision place.
inline ::testing::AssertionResult near_rel(float actual, double expected, double rel = 1e-6) {
  const double tol = rel * std::fabs(expected) + 1e-30;
  if (std::fabs(actual - expected) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "actual " << actual << " expected " << expected << " (rel tol " << rel << ")";
}

// The console text of the stop that `body` makes, or "(no stop)".
inline std::string stop_text(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProgramStop& stop) {
    return stop.text();
  }
  return "(no stop)";
}

}  // namespace tremo::testing
