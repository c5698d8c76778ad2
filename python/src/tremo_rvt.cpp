// tremo._core._rvt and _inverse_rvt, over the any-spectrum engine of lib/rvt: random-vibration
// estimates from any acceleration Fourier amplitude spectrum (one spectrum or several on one
// frequency grid, over many oscillator periods, on threads with the GIL released), and a
// spectrum whose RV response spectrum matches a target; the oscillator correction by name, the
// Trms4osc tables through the sweep layer's adaptor.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "call_control.h"
#include "parallel/thread_count.h"
#include "py_model.h"
#include "rvt/rvt.h"
#include "rvt/inverse.h"
#include "sweep/trms4osc_table.h"

namespace py = pybind11;

namespace tremo::python {
namespace {

using DoubleArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

// The values of one estimate, in the order of kRvtFields.
constexpr const char* kRvtFields[] = {
    "value", "psa_g", "psv_cm_s", "sd_cm", "m0", "m1", "m2", "m4", "rms_duration_s", "rms",
    "zero_crossings", "extrema", "bandwidth", "peak_factor", "status"};
// The count is taken from the name list at compile time; it sizes the value row in store, the
// output buffer and the loop that fills the dict.
constexpr std::size_t kRvtFieldCount = std::size(kRvtFields);

// An estimate without a Trms4osc table value keeps its moments; the rest is NaN.
void store(const rvt::RvValue& v, double* out, std::size_t stride) {
  // Only the position links a value to its name, so this order must stay that of kRvtFields. A
  // name added there without a value here would leave a 0.0 at the end. The status becomes a
  // double so that all fields share one buffer.
  const double values[kRvtFieldCount] = {
      v.value, v.psa_g, v.psv, v.sd, v.moments.m0, v.moments.m1, v.moments.m2, v.moments.m4,
      v.rms_duration, v.rms, v.n_zero, v.n_extrema, v.bandwidth, v.peak_factor,
      static_cast<double>(v.status)};
  const bool none = v.status == rvt::Status::no_table_value;
  for (std::size_t j = 0; j < kRvtFieldCount; ++j) {
    // Indices 4 to 7 are m0, m1, m2 and m4, and the last index is the status. A field inserted
    // before m0 or added after the status would change which values survive as numbers.
    const bool moment = j >= 4 && j < 8, status = j + 1 == kRvtFieldCount;
    out[j * stride] = none && !moment && !status ? std::numeric_limits<double>::quiet_NaN()
                                                 : values[j];
  }
}

std::string number_text(double v) {
  // At most six significant digits are printed, so 32 characters hold any double with its sign and
  // exponent, and a limit recomputed as a power of ten reads as a round number.
  char b[32];
  std::snprintf(b, sizeof b, "%.6g", v);
  return b;
}

// The oscillator correction of a name of tremo.osc_correction_names(). "trms4osc" reads the
// Trms4osc files (one or two: their mean) into `tables`, which the correction points into, at
// the magnitude and distance (km); a magnitude or distance at which a table gives PGA and PGV
// no value (outside its grid) is a ValueError naming the table and its range.
rvt::OscillatorCorrection correction_of(const std::string& name, const py::object& trms4osc,
                                        const py::object& magnitude, const py::object& distance,
                                        std::unique_ptr<Trms4oscTables>& tables) {
  // "table" is the engine's name for the correction that needs a table pointer. It is refused
  // here, before the engine sees it, because no table has been read for it.
  if (name == "table") {
    throw py::value_error("osc_correction 'table' is named 'trms4osc' here (with trms4osc=, "
                          "magnitude= and distance=)");
  }
  // For the other names `tables` stays null, and the files, magnitude and distance are ignored.
  if (name != "trms4osc") return rvt::oscillator_correction(name);
  std::vector<std::string> files;
  // The str conversion accepts path objects as well as strings. The argument has to be a
  // collection of paths, since a bare string would be iterated character by character.
  for (const py::handle f : trms4osc) files.push_back(py::str(f).cast<std::string>());
  const double m = magnitude.cast<double>(), r = distance.cast<double>();
  tables = std::make_unique<Trms4oscTables>(files, m, r);
  // Each file gets an adaptor of its own, so the error can name the one that has no value. This
  // relies on pars() having the order of `files`.
  for (std::size_t i = 0; i < files.size(); ++i) {
    const Kw12OscPars& t = tables->pars()[i];
    const Trms4oscTable one({&t}, m, r);
    // A value for either PGA or PGV is enough to accept the table; the error below is raised only
    // when both are missing.
    if (one.ground_motion_ratio(rvt::Motion::pga) || one.ground_motion_ratio(rvt::Motion::pgv))
      continue;
    // The first and last grid entries give the range in the message. Distances are stored as
    // base-10 logarithms, so a stored 2 is reported as 100 km.
    const int nm = t.nm4kw12osc, nr = t.nr4kw12osc;
    throw py::value_error(
        "no Trms4osc table value at magnitude " + number_text(m) + " and distance " +
        number_text(r) + " km: the table \"" + files[i] + "\" covers magnitudes " +
        number_text(t.m4kw12osc[0]) + " to " + number_text(t.m4kw12osc[nm - 1]) +
        " and distances " + number_text(std::pow(10.0, t.logr4kw12osc[0])) + " to " +
        number_text(std::pow(10.0, t.logr4kw12osc[nr - 1])) + " km");
  }
  return rvt::oscillator_correction("table", &tables->table());
}

// freqs (n), fas (n, or k x n), periods (p > 0 s): a dict of float64 arrays of shape
// (k, 2 + p): PGA, PGV, then the oscillators, for each field of kRvtFields.
py::dict rvt_values(const py::object& freqs, const py::object& fas, double duration,
                    const py::object& periods, double damping, const std::string& peak_factor,
                    const std::string& osc_correction, double rel_tol, const py::object& threads,
                    const py::object& progress, const py::object& trms4osc,
                    const py::object& magnitude, const py::object& distance) {
  // ensure gives a contiguous array of doubles, or a null handle when the conversion fails. The
  // null test below must therefore come before ndim().
  DoubleArray f = DoubleArray::ensure(freqs);
  DoubleArray a = DoubleArray::ensure(fas);
  DoubleArray t = DoubleArray::ensure(periods);
  if (!f || f.ndim() != 1) throw py::value_error("freqs must be a one-dimensional array (Hz)");
  if (!a || (a.ndim() != 1 && a.ndim() != 2)) {
    throw py::value_error("fas must be a one-dimensional array (cm/s), or two-dimensional with "
                          "one spectrum a row");
  }
  if (!t || t.ndim() != 1) throw py::value_error("periods must be a one-dimensional array (s)");
  const auto n = static_cast<std::size_t>(f.shape(0));
  // A one-dimensional fas counts as one row, so the results keep two dimensions with k = 1. The
  // last dimension is the number of amplitudes in both cases.
  const std::size_t k = a.ndim() == 1 ? 1 : static_cast<std::size_t>(a.shape(0));
  const auto na = static_cast<std::size_t>(a.shape(a.ndim() - 1));
  if (na != n) {
    throw py::value_error("fas must hold one amplitude per frequency: " + std::to_string(n) +
                          " frequencies, " + std::to_string(na) + " amplitudes");
  }
  const std::size_t np = static_cast<std::size_t>(t.shape(0));
  std::vector<double> ps(t.data(), t.data() + np);

  rvt::RvSettings settings;
  settings.peak_factor = &rvt::peak_factor_method(peak_factor);
  settings.rel_tol = rel_tol;
  // The negated comparison also refuses NaN, which compares false with everything; isfinite is
  // there for infinity.
  if (!(duration > 0.0) || !std::isfinite(duration)) {
    throw py::value_error("duration must be a finite ground-motion duration > 0 s");
  }
  // Declared in the function's scope because settings.correction points into it; it has to live
  // until the last worker has finished.
  std::unique_ptr<Trms4oscTables> tables;
  settings.correction = correction_of(osc_correction, trms4osc, magnitude, distance, tables);
  std::vector<rvt::Response> responses = {rvt::Response::pga(), rvt::Response::pgv()};
  for (double p : ps) responses.push_back(rvt::Response::oscillator(p, damping));
  // Column 0 is PGA, column 1 is PGV and column 2 + i is ps[i]. An empty period list is valid and
  // leaves nr = 2.
  const std::size_t nr = responses.size();

  std::vector<std::unique_ptr<const rvt::SampledSpectrum>> spectra;
  for (std::size_t s = 0; s < k; ++s) {
    // Row s starts at element s * n of the contiguous array. The spectra are built before the
    // workers start, which then share them as const.
    spectra.push_back(std::make_unique<const rvt::SampledSpectrum>(
        std::span<const double>(f.data(), n), std::span<const double>(a.data() + s * n, n)));
  }
  // Workers write to a plain vector, which needs no GIL. It holds one block of k * nr values for
  // each field, one block after the other.
  std::vector<double> out(kRvtFieldCount * k * nr);
  const std::size_t stride = k * nr;
  unsigned nthreads = std::max(1u, std::thread::hardware_concurrency());
  if (!threads.is_none()) {
    const py::int_ th(py::reinterpret_borrow<py::object>(threads));
    // The range is compared on Python integers before the cast, so a number too large for unsigned
    // gets this ValueError and not a conversion error.
    if (th < py::int_(1) || th > py::int_(kMaxThreads)) {
      throw py::value_error("threads must be None or an integer from 1 to " +
                            std::to_string(kMaxThreads));
    }
    nthreads = th.cast<unsigned>();
  }
  const std::size_t work = k * nr;
  // More threads than estimates would be idle: one spectrum with three periods is 5 estimates, so
  // 16 hardware threads are cut to 5.
  nthreads = static_cast<unsigned>(std::min<std::size_t>(nthreads, work));
  CallControl control(progress, work);
  {
    // The code in this scope must not touch Python objects without taking the GIL back. The scope
    // ends before the dict is built, which needs the GIL again.
    py::gil_scoped_release release;
    // The shared counter hands out each index once, so a worker that meets quick estimates simply
    // takes more. Relaxed order is enough because the counter guards no other data.
    std::atomic<std::size_t> next{0};
    control.run(nthreads, [&](unsigned) {
      for (;;) {
        control.poll();
        const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
        if (i >= work) return;
        // With nr = 5, estimate 7 is spectrum 1, response 2: the first period of the second
        // spectrum.
        const std::size_t s = i / nr, r = i % nr;
        // Estimate i writes only the elements i + j * stride, so no two workers share an element
        // and no lock is needed. With stride 10, psa_g (j = 1) of estimate 7 goes to element 17.
        store(rvt::rv_value(*spectra[s], duration, responses[r], settings), out.data() + i,
              stride);
        control.add_done();
      }
    });
    control.finish();
  }
  py::dict d;
  for (std::size_t j = 0; j < kRvtFieldCount; ++j) {
    py::array_t<double> col({static_cast<py::ssize_t>(k), static_cast<py::ssize_t>(nr)});
    // Block j already lies in row order, as i = s * nr + r, so it is copied without rearranging.
    std::copy(out.begin() + static_cast<std::ptrdiff_t>(j * stride),
              out.begin() + static_cast<std::ptrdiff_t>((j + 1) * stride), col.mutable_data());
    d[kRvtFields[j]] = col;
  }
  return d;
}

// Inverse RV: a Fourier spectrum whose RV response spectrum matches the target PSA (cm/s^2) at
// the periods (s). freqs: None (the engine's grid) or the frequencies (Hz) to sample it on.
py::dict inverse_values(const py::object& periods, const py::object& psa, double duration,
                        double damping, const std::string& peak_factor,
                        const std::string& osc_correction, const py::object& freqs,
                        double tolerance, int max_iterations, const py::object& trms4osc,
                        const py::object& magnitude, const py::object& distance) {
  DoubleArray t = DoubleArray::ensure(periods), a = DoubleArray::ensure(psa);
  if (!t || t.ndim() != 1) throw py::value_error("periods must be a one-dimensional array (s)");
  if (!a || a.ndim() != 1) throw py::value_error("psa must be a one-dimensional array");
  rvt::InverseSettings settings;
  settings.damping = damping;
  settings.peak_factor = &rvt::peak_factor_method(peak_factor);
  // As in rvt_values, this must outlive the engine call, since the correction points into it.
  std::unique_ptr<Trms4oscTables> tables;
  settings.correction = correction_of(osc_correction, trms4osc, magnitude, distance, tables);
  settings.tolerance = tolerance;
  settings.max_iterations = max_iterations;
  // Declared outside the branch because settings.freqs is only a view of its data; the array must
  // still exist while inverse_rvt runs. With None the view keeps its default.
  DoubleArray f;
  if (!freqs.is_none()) {
    f = DoubleArray::ensure(freqs);
    if (!f || f.ndim() != 1) throw py::value_error("freqs must be None or a 1-d array (Hz)");
    settings.freqs = std::span<const double>(f.data(), static_cast<std::size_t>(f.shape(0)));
  }
  const std::span<const double> ts(t.data(), static_cast<std::size_t>(t.shape(0)));
  const std::span<const double> as(a.data(), static_cast<std::size_t>(a.shape(0)));
  rvt::InverseResult r;
  {
    // The engine reads the arrays through spans, and t, a and f hold references to them for the
    // whole call.
    py::gil_scoped_release release;
    r = rvt::inverse_rvt(ts, as, duration, settings);
  }
  // Each vector is copied into a new NumPy array that owns its data, so the result does not depend
  // on `r` after the return.
  auto array = [](const std::vector<double>& v) {
    py::array_t<double> out(static_cast<py::ssize_t>(v.size()));
    std::copy(v.begin(), v.end(), out.mutable_data());
    return out;
  };
  py::dict d;
  d["freqs"] = array(r.freqs);
  d["fas"] = array(r.fas);
  d["periods"] = array(r.periods);
  d["target"] = array(r.target);
  d["achieved"] = array(r.achieved);
  d["misfit"] = array(r.misfit);
  d["control_freqs"] = array(r.control_freqs);
  d["control_fas"] = array(r.control_fas);
  d["iterations"] = r.iterations;
  d["converged"] = r.converged;
  py::list unmet;
  for (std::size_t i : r.unmet) unmet.append(i);
  d["unmet"] = unmet;
  d["max_misfit"] = r.max_misfit;
  return d;
}

// Returns the peak factor names and the oscillator correction names as two tuples. The engine's
// "table" is listed as "trms4osc", the counterpart of the renaming in correction_of, so a listed
// name can be passed back as it is. The size is given with the data because a string_view need not
// end in a null character.
py::tuple rvt_names() {
  py::list pf, oc;
  for (std::string_view s : rvt::peak_factor_names()) pf.append(py::str(s.data(), s.size()));
  for (std::string_view s : rvt::oscillator_correction_names()) {
    oc.append(s == "table" ? py::str("trms4osc") : py::str(s.data(), s.size()));
  }
  return py::make_tuple(py::tuple(pf), py::tuple(oc));
}

}  // namespace

// Registers the three functions on the module. pybind11 pairs each py::arg with a C++ parameter by
// position, so a parameter added or moved above must be added or moved here too. The table
// arguments default to None because only "trms4osc" reads them.
void add_rvt_functions(py::module_& m) {
  m.def("_rvt", &rvt_values, py::arg("freqs"), py::arg("fas"), py::arg("duration"),
        py::arg("periods"), py::arg("damping"), py::arg("peak_factor"),
        py::arg("osc_correction"), py::arg("rel_tol"), py::arg("threads"),
        py::arg("progress") = py::none(), py::arg("trms4osc") = py::none(),
        py::arg("magnitude") = py::none(), py::arg("distance") = py::none());
  m.def("_rvt_names", &rvt_names);
  m.def("_inverse_rvt", &inverse_values, py::arg("periods"), py::arg("psa"),
        py::arg("duration"), py::arg("damping"), py::arg("peak_factor"),
        py::arg("osc_correction"), py::arg("freqs"), py::arg("tolerance"),
        py::arg("max_iterations"), py::arg("trms4osc") = py::none(),
        py::arg("magnitude") = py::none(), py::arg("distance") = py::none());
}

}  // namespace tremo::python
