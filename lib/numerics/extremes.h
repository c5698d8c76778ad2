#pragma once
// Smallest and largest of a run of single-precision values, in the widest vectors the
// processor has (chosen at run time).

namespace tremo {

// vmin and vmax of a[0..n-1] (n >= 1) as the scalar search finds them: both start at a[0],
// and an element replaces vmin only when it is smaller, vmax only when it is larger. So a NaN
// element is passed over, a NaN a[0] stays, and of equal values (+0 and -0) the first decides.
void min_max_run(const float* a, int n, float& vmin, float& vmax);

}  // namespace tremo
