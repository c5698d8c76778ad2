#pragma once
// Adaptive Gauss-Kronrod (7/15 points) for a few integrals at once, without allocation. Private to
// lib/rvt.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace tremo::rvt::detail {

inline constexpr std::array<double, 8> kKronrodNodes = {
    0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
    0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
    0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
    0.207784955007898467600689403773245, 0.0};
inline constexpr std::array<double, 8> kKronrodWeights = {
    0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
    0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
    0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
    0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
// The 7-point Gauss rule on the odd Kronrod nodes 1, 3, 5 and the centre.
inline constexpr std::array<double, 4> kGaussWeights = {
    0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
    0.381830050505118944950369775488975, 0.417959183673469387755102040816327};

template <std::size_t N>
using Vec = std::array<double, N>;

// One Gauss-Kronrod step on [a, b]: the Kronrod estimate, and in err the error estimate of
// QUADPACK's qk15: |K - G| scaled by the integrand's variation on the piece,
// resasc min(1, (200 |K - G| / resasc)^1.5), which follows the Kronrod rule's true error far more
// closely than |K - G| itself. f(x, Vec<N>& out) writes the N integrands at x.
template <std::size_t N, class F>
Vec<N> gk15(F& f, double a, double b, Vec<N>& err) {
  const double c = 0.5 * (a + b), h = 0.5 * (b - a);
  std::array<Vec<N>, 15> v;  // centre, then the pairs at -x_i, +x_i
  f(c, v[0]);
  for (int i = 0; i < 7; ++i) {
    const double dx = h * kKronrodNodes[i];
    f(c - dx, v[1 + 2 * i]);
    f(c + dx, v[2 + 2 * i]);
  }
  Vec<N> k{};
  for (std::size_t j = 0; j < N; ++j) {
    double kr = kKronrodWeights[7] * v[0][j], g = kGaussWeights[3] * v[0][j];
    for (int i = 0; i < 7; ++i) {
      const double s = v[1 + 2 * i][j] + v[2 + 2 * i][j];
      kr += kKronrodWeights[i] * s;
      if (i % 2 == 1) g += kGaussWeights[i / 2] * s;
    }
    const double mean = 0.5 * kr;
    double asc = kKronrodWeights[7] * std::abs(v[0][j] - mean);
    for (int i = 0; i < 7; ++i)
      asc += kKronrodWeights[i] * (std::abs(v[1 + 2 * i][j] - mean) + std::abs(v[2 + 2 * i][j] - mean));
    asc *= std::abs(h);
    double e = std::abs((kr - g) * h);
    if (asc != 0 && e != 0) e = asc * std::min(1.0, std::pow(200.0 * e / asc, 1.5));
    k[j] = kr * h;
    err[j] = e;
  }
  return k;
}

// Adds to `sum` the integrals of f over [a, b], bisecting until on every piece, for each j,
// err <= rel * |K| + abs_per_unit[j] * width, or the pieces are 2^-40 of [a, b], or `budget`
// (Gauss-Kronrod steps, shared by the caller's calls) is spent: an integrand that is not smooth
// to the accuracy asked (values computed in single precision, say) cannot make it run on.
template <std::size_t N, class F>
void gk15_adaptive(F& f, double a, double b, double rel, const Vec<N>& abs_per_unit, Vec<N>& sum,
                   int& budget) {
  struct Piece {
    double a, b;
    int depth;
  };
  std::array<Piece, 48> stack;
  int top = 0;
  stack[top++] = {a, b, 0};
  while (top > 0) {
    const Piece p = stack[--top];
    Vec<N> err{};
    const Vec<N> k = gk15<N>(f, p.a, p.b, err);
    --budget;
    bool ok = true;
    for (std::size_t j = 0; j < N && ok; ++j)
      ok = err[j] <= rel * std::abs(k[j]) + abs_per_unit[j] * (p.b - p.a);
    if (ok || budget <= 0 || p.depth >= 40 || top + 2 > static_cast<int>(stack.size())) {
      for (std::size_t j = 0; j < N; ++j) sum[j] += k[j];
      continue;
    }
    const double m = 0.5 * (p.a + p.b);
    stack[top++] = {m, p.b, p.depth + 1};
    stack[top++] = {p.a, m, p.depth + 1};
  }
}

}  // namespace tremo::rvt::detail
