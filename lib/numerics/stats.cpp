#include "numerics/stats.h"

#include <charconv>
#include <cmath>
#include <string>

#include "numerics/extremes.h"

namespace tremo {

void mnmax(const float* a, int nstart, int nstop, int stride, float& vmin, float& vmax) {
  // As vmin <= vmax, a value below vmin is never above vmax: the two searches are independent,
  // and a run of consecutive values goes through the vector search.
  if (stride == 1 && nstop >= nstart) {
    min_max_run(a + (nstart - 1), nstop - nstart + 1, vmin, vmax);
    return;
  }
  vmin = a[nstart - 1];
  vmax = a[nstart - 1];
  for (int i = nstart; i <= nstop; i += stride) {
    const float v = a[i - 1];
    if (v < vmin) {
      vmin = v;
    } else if (v > vmax) {
      vmax = v;
    }
  }
}

void avg_std(const float* y, int n, float& avg, float& sd, int kind) {
  const bool arithmetic = kind == 1;
  // Each logarithm is rounded to single precision; every expression is evaluated in double and
  // rounded where it is stored (the running sums, the deviations, the variance).
  auto value = [&](int i) {
    return arithmetic ? y[i] : static_cast<float>(std::log10(static_cast<double>(y[i])));
  };
  const double fn = n;
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) sum = static_cast<float>(static_cast<double>(sum) + value(i));
  const float mean = static_cast<float>(sum / fn);
  // Two-pass variance with the rounding correction of the first pass: sum(d)^2/n.
  float var = 0.0f;
  if (n > 1) {
    float sumd = 0.0f;
    float sumd2 = 0.0f;
    for (int i = 0; i < n; ++i) {
      const float d = static_cast<float>(static_cast<double>(value(i)) - mean);
      sumd = static_cast<float>(static_cast<double>(sumd) + d);
      sumd2 = static_cast<float>(static_cast<double>(sumd2) + static_cast<double>(d) * d);
    }
    var = static_cast<float>((sumd2 - static_cast<double>(sumd) * sumd / fn) / (fn - 1.0));
  }
  const float sigma = static_cast<float>(std::sqrt(static_cast<double>(var)));
  if (arithmetic) {
    avg = mean;
    sd = sigma;
  } else {
    // 10^x as exp(x ln 10).
    const double ln10 = std::log(10.0);
    avg = static_cast<float>(std::exp(mean * ln10));
    sd = static_cast<float>(std::exp(sigma * ln10));
  }
}

namespace {

// Integer in a fixed field; blanks are ignored (an all-blank field is 0).
int int_field(std::string_view field) {
  int value = 0;
  bool negative = false;
  for (char c : field) {
    if (c >= '0' && c <= '9') {
      value = 10 * value + (c - '0');
    } else if (c == '-') {
      negative = true;
    }
  }
  return negative ? -value : value;
}

// Seconds field of six characters with three implied decimals (an explicit point wins).
float seconds_field(std::string_view field) {
  std::string digits;
  for (char c : field) {
    if (c != ' ') digits.push_back(c);
  }
  if (digits.empty()) return 0.0f;
  if (digits.find('.') == std::string::npos) return static_cast<float>(int_field(digits)) / 1000.0f;
  float value = 0.0f;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

}  // namespace

float time_diff(std::string_view time_start, std::string_view time_stop) {
  auto field = [](std::string_view text, std::size_t pos, std::size_t len) {
    return pos < text.size() ? text.substr(pos, len) : std::string_view{};
  };
  const int h1 = int_field(field(time_start, 0, 2)), h2 = int_field(field(time_stop, 0, 2));
  const int m1 = int_field(field(time_start, 2, 2)), m2 = int_field(field(time_stop, 2, 2));
  const float s1 = seconds_field(field(time_start, 4, 6));
  const float s2 = seconds_field(field(time_stop, 4, 6));
  return static_cast<float>(3600.0 * (h2 - h1) + 60.0 * (m2 - m1) +
                            (static_cast<double>(s2) - s1));
}

}  // namespace tremo
