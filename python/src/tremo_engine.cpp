// The evaluations of tremo._core: the Fourier spectrum (specsweep's line), random-vibration peaks
// over a grid of cases (peaksweep's case steps and columns, on many threads) and time-domain
// simulations (tracesweep's case steps and columns, with the simulated records).
//
// Each call makes its cases with the steps of the program's loops (kappa, stress, magnitude,
// Rjb with the depth term, the finite-fault distance) and evaluates them with the programs'
// library calls, so the values are the programs' values. The tables come back as one numpy array
// per column, in the order of the program's long column layout; the Python layer names them.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <atomic>
#include <cmath>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <span>
#include <thread>
#include <variant>
#include <vector>

#include "sweep/rv_columns.h"
#include "model/case.h"
#include "model/model_math.h"
#include "py_model.h"
#include "rv/gm_rv.h"
#include "rv/moments.h"
#include "sweep/case_setters.h"
#include "sweep/fas_case.h"
#include "sweep/rv_case.h"
#include "sweep/rv_method.h"
#include "sweep/td_case.h"
#include "sweep/td_records.h"
#include "sweep/td_run.h"
#include "td/gm_td.h"
#include "td/oscillator.h"
#include "td/series.h"
#include "textio/fortran_format.h"
#include "textio/list_directed.h"
#include "run/stop.h"
#include "parallel/thread_count.h"
#include "call_control.h"

namespace py = pybind11;

namespace tremo::python {
namespace {

using FloatArray = py::array_t<float, py::array::c_style | py::array::forcecast>;

// Simulations a case may ask for in one call.
constexpr long kMaxSimulations = 10000000;

// A stream that swallows what is written to it: the engine's console notices in a call.
struct NullStream : std::ostream {
  NullStream() : std::ostream(nullptr) {}
};

std::vector<float> values_of(const py::handle& v, const char* what) {
  FloatArray a = FloatArray::ensure(v);
  if (!a) throw py::type_error(std::string(what) + " must be numbers");
  if (a.ndim() > 1) throw py::value_error(std::string(what) + " must be a number or a 1-d array");
  std::vector<float> out(a.data(), a.data() + a.size());
  if (out.empty()) throw py::value_error(std::string(what) + " must hold at least one value");
  return out;
}

// The settings every evaluation shares: kappa, stress and the depth term, as the programs'
// control files give them.
struct CaseSettings {
  std::optional<float> kappa, stress;
  DepthTerm depth;
};

float number_of(const py::handle& v, const char* what) {
  if (py::isinstance<py::bool_>(v) || !py::hasattr(v, "__float__")) {
    throw py::type_error(std::string(what) + " must be a number");
  }
  return static_cast<float>(v.cast<double>());
}

CaseSettings settings_of(const Model& model, const py::object& kappa, const py::object& stress,
                         const py::object& depth) {
  CaseSettings s;
  if (!kappa.is_none()) s.kappa = number_of(kappa, "kappa");
  if (!stress.is_none()) {
    s.stress = number_of(stress, "stress");
    const int numsource = model.source_shape_params.numsource;
    if (numsource >= 3 && numsource <= 10) {
      throw ProgramStop(format_text("A,1X,I2,A", " Cannot specify stress for source number ",
                                    numsource, "; QUITTING"));
    }
  }
  if (!depth.is_none()) {
    if (!py::isinstance<py::dict>(depth)) {
      throw py::type_error("depth must be None or a dict of case_h4rjb2rrup, fault_code, m1, "
                           "h1, c1, c2, c3, m2, h2");
    }
    s.depth.fault_code = 1.0f;
    for (auto item : depth.cast<py::dict>()) {
      const std::string k = item.first.cast<std::string>();
      DepthTerm& d = s.depth;
      if (k == "case_h4rjb2rrup") {
        if (py::isinstance<py::bool_>(item.second) || !py::hasattr(item.second, "__index__")) {
          throw py::type_error("depth: case_h4rjb2rrup must be an integer");
        }
        d.case_h4rjb2rrup = item.second.cast<int>();
      } else {
        float* slot = k == "fault_code" ? &d.fault_code
                      : k == "m1"       ? &d.m1
                      : k == "h1"       ? &d.h1
                      : k == "c1"       ? &d.c1
                      : k == "c2"       ? &d.c2
                      : k == "c3"       ? &d.c3
                      : k == "m2"       ? &d.m2
                      : k == "h2"       ? &d.h2
                                        : nullptr;
        if (slot == nullptr) throw py::type_error("depth: unknown entry '" + k + "'");
        *slot = number_of(item.second, ("depth " + k).c_str());
      }
    }
    if (s.depth.case_h4rjb2rrup < 0 || s.depth.case_h4rjb2rrup > 2) {
      throw ProgramStop("! Invalid value of case_h4rjb2rrup; QUITTING");
    }
  }
  return s;
}

// The case and run state of a program's loops after its kappa and stress levels.
struct Start {
  Case cs;
  RunState run;
};

Start start_of(const Model& model, const CaseSettings& s) {
  Start st{make_case(model), start_run(model)};
  st.cs.akappa = s.kappa ? *s.kappa : model.site_dimin_params.akappa;
  st.cs.dkappadmag = 0.0f;
  st.cs.amagkref = 0.0f;
  if (s.stress) set_stress(st.run, *s.stress);
  return st;
}

// The magnitude and distance steps of the loops: magnitude, Rjb, the depth term, rmod.
void set_magnitude_distance(const Model& model, const CaseSettings& s, Case& c, float amag,
                            float rjb) {
  set_magnitude(c, amag);
  c.magdist.rjb = rjb;
  set_rrup(c.magdist, s.depth);
  set_finite_fault(model, c);
}

// A case whose distance leaves the spreading nothing to use: Rjb 0 with no depth term and no
// finite-fault factor gives an effective distance of 0 km.
void check_distance(const Model& model, const CaseSettings& s, Case c, float amag, float rjb) {
  set_magnitude_distance(model, s, c, amag, rjb);
  const float rmod = c.magdist.rmod;
  if (!(rmod > 0.0f) || !std::isfinite(rmod)) {
    throw py::value_error("distances: Rjb " + shortest_float(rjb) + " km at magnitude " +
                          shortest_float(amag) + " gives an effective distance of " +
                          shortest_float(rmod) +
                          " km; the geometric spreading needs one above 0 (give a depth term "
                          "or a finite-fault factor, or a distance above 0)");
  }
}

// Columns of FmtValue rows as numpy arrays: int64 for the integer columns, float32 otherwise.
template <std::size_t N>
py::list columns_of(const std::vector<std::array<FmtValue, N>>& rows) {
  py::list out;
  const std::size_t n = rows.size();
  for (std::size_t j = 0; j < N; ++j) {
    const bool integer = n > 0 && std::holds_alternative<int>(rows[0][j]);
    if (integer) {
      py::array_t<std::int64_t> a(static_cast<py::ssize_t>(n));
      auto* d = a.mutable_data();
      for (std::size_t i = 0; i < n; ++i) d[i] = std::get<int>(rows[i][j]);
      out.append(a);
    } else {
      py::array_t<float> a(static_cast<py::ssize_t>(n));
      auto* d = a.mutable_data();
      for (std::size_t i = 0; i < n; ++i) d[i] = std::get<float>(rows[i][j]);
      out.append(a);
    }
  }
  return out;
}

// The positions [begin, end) of a chunk of n lines or cases (span None: all of them).
std::pair<std::size_t, std::size_t> span_of(const py::object& span, std::size_t n) {
  if (span.is_none()) return {0, n};
  const auto be = span.cast<std::pair<std::size_t, std::size_t>>();
  if (be.first > be.second || be.second > n) throw py::value_error("span outside the grid");
  return be;
}

// ---------------------------------------------------------------------------------------------
// Fourier spectrum: specsweep's loops (magnitude, distance, frequency) with one kappa and stress.
//
// The lines pass one run state on in loop order (the stress settings after the source scaling,
// the Q transition values, the reference distance). span: None, or the positions [begin, end)
// of the loop order (a chunk, for a cluster): the state is replayed by evaluating the first
// line of the run and the line before the chunk, as the loop would have left it; the columns
// are then those lines of the whole run.

py::list fas(const PyModel& self, const py::object& freq, const py::object& m,
             const py::object& r, const py::object& kappa, const py::object& stress,
             const py::object& depth, const py::object& progress, const py::object& span) {
  const Model& model = *self.ps;
  const std::vector<float> fs = values_of(freq, "freq"), ms = values_of(m, "m"),
                           rs = values_of(r, "r");
  const CaseSettings s = settings_of(model, kappa, stress, depth);
  const std::size_t nf = fs.size(), nr = rs.size(), n = nf * ms.size() * nr;
  const std::pair<std::size_t, std::size_t> be = span_of(span, n);
  const std::size_t begin = be.first, end = be.second;
  std::vector<std::array<FmtValue, 17>> rows;
  rows.reserve(end - begin);
  CallControl control(progress, end - begin);
  {
    py::gil_scoped_release release;
    for (float amag : ms) {
      for (float rjb : rs) check_distance(model, s, make_case(model), amag, rjb);
    }
    control.run(1, [&](unsigned) {
    Start st = start_of(model, s);
    const int numsource = model.source_shape_params.numsource;
    // Line k of the loop order, from the state st; the magnitude and distance are set at the
    // first frequency of a pair (or when the line follows none of its pair).
    auto line = [&](std::size_t k, bool follows) {
      if (!follows || k % nf == 0) {
        set_magnitude_distance(model, s, st.cs, ms[k / (nf * nr)], rs[(k / nf) % nr]);
      }
      return evaluate_fas(model, st.cs, st.run, fs[k % nf]);
    };
    if (begin > 0) {
      line(0, false);
      if (begin > 1) line(begin - 1, false);
    }
    for (std::size_t k = begin; k < end; ++k) {
      control.poll();
      const FasLine l = line(k, k > begin);
      const MagDist& md = st.cs.magdist;
      rows.push_back({l.f, l.period, md.amag, md.rjb, md.h4rjb2rrup, md.rrup, md.f_ff, md.rmod,
                      st.cs.akappa, numsource, l.stress_shown, l.fds, l.fas, l.fas_g, l.gsprd,
                      l.q, l.gsprd_qop});
      control.add_done();
    }
    });
    control.finish();
  }
  return columns_of(rows);
}

// ---------------------------------------------------------------------------------------------
// RV grid.
//
// A peaksweep run passes one run state from case to case in loop order. After the first case,
// the stress settings, the Q transition values and the reference distance it carries are
// those every later case leaves behind (the source scaling writes back the same settings,
// Q and option 2 fix theirs once), so every later case is prepared alike from the state the
// first case left. What differs from case to case is the RV result of the case before, which a
// case shows where it does not compute a value of its own: PGA and PGV rows show the
// oscillator-correction factors of the case before, and a case without a Trms4osc value shows
// the values of the case before where it stopped. So: the first case in loop order is evaluated
// alone; the others, on all threads, each from a copy of the state it left; then the
// ground-motion cases and those without a table value take the rest of their result from the
// case before them in loop order (the evaluation after the moments, from the moments they
// computed), chain by chain.

// Grid indices (period, magnitude, distance: row (t*nm + m)*nr + r) in the loop order.
std::vector<std::size_t> loop_sequence(const std::string& order, std::size_t nt, std::size_t nm,
                                       std::size_t nr) {
  std::vector<std::size_t> seq;
  seq.reserve(nt * nm * nr);
  auto at = [&](std::size_t t, std::size_t m, std::size_t r) { return (t * nm + m) * nr + r; };
  if (order == "SKTMR" || order == "KTMRS" || order == "STKMR") {
    for (std::size_t t = 0; t < nt; ++t)
      for (std::size_t m = 0; m < nm; ++m)
        for (std::size_t r = 0; r < nr; ++r) seq.push_back(at(t, m, r));
  } else if (order == "SKTRM") {
    for (std::size_t t = 0; t < nt; ++t)
      for (std::size_t r = 0; r < nr; ++r)
        for (std::size_t m = 0; m < nm; ++m) seq.push_back(at(t, m, r));
  } else if (order == "SKMRT") {
    for (std::size_t m = 0; m < nm; ++m)
      for (std::size_t r = 0; r < nr; ++r)
        for (std::size_t t = 0; t < nt; ++t) seq.push_back(at(t, m, r));
  } else {
    throw py::value_error("loop_order must be one of SKTMR, KTMRS, STKMR, SKTRM, SKMRT; got '" +
                          order + "'");
  }
  return seq;
}

// Runs work(id, k) for k in [begin, end) on `threads` threads, under the call's control (a
// Ctrl-C or the first exception stops the others and is rethrown here).
template <class Work>
void run_parallel(CallControl& control, std::size_t begin, std::size_t end, unsigned threads,
                  Work&& work) {
  if (begin >= end) return;
  std::atomic<std::size_t> next{begin};
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, end - begin));
  control.run(threads, [&](unsigned id) {
    for (;;) {
      control.poll();
      const std::size_t k = next.fetch_add(1, std::memory_order_relaxed);
      if (k >= end) return;
      work(id, k);
    }
  });
}

unsigned threads_of(const py::object& threads, std::size_t work) {
  unsigned n = std::max(1u, std::thread::hardware_concurrency());
  if (!threads.is_none()) {
    if (py::isinstance<py::bool_>(threads) || !py::hasattr(threads, "__index__")) {
      throw py::type_error("threads must be None or an integer from 1 to " +
                           std::to_string(kMaxThreads));
    }
    const py::int_ t(py::reinterpret_borrow<py::object>(threads));
    if (t < py::int_(1) || t > py::int_(kMaxThreads)) {
      throw py::value_error("threads must be None or an integer from 1 to " +
                            std::to_string(kMaxThreads) + "; got " +
                            py::repr(t).cast<std::string>());
    }
    n = t.cast<unsigned>();
  }
  return static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(n, work)));
}

// The RV result of a case as bytes, to hand to the call that goes on after it (a chunk of the
// grid on another process); the same build reads them back.
static_assert(std::is_trivially_copyable_v<RvResult>);
py::bytes rv_result_bytes(const RvResult& r) {
  return py::bytes(reinterpret_cast<const char*>(&r), sizeof r);
}
RvResult rv_result_of(const py::object& b) {
  const std::string s = b.cast<std::string>();
  if (s.size() != sizeof(RvResult)) {
    throw py::value_error("before: not the state of a case of this build");
  }
  RvResult r;
  std::memcpy(&r, s.data(), sizeof r);
  return r;
}

// The RV grid, or the positions [begin, end) of its loop order (a chunk), in loop order.
// before: None, or the final result of the case at begin - 1 (rv_result_bytes), which the
// cases at the start of the chunk that take values from the case before them need. Returns
// a dict: columns (in loop order of the positions), lead (the number of cases at the start of
// the chunk left without their values from the case before, as no `before` was given), last
// (the final result of the last case; meaningful unless lead is the chunk's length).
py::dict rv(const PyModel& self, const py::object& periods, const py::object& m,
            const py::object& r, float damping, const py::object& kappa,
            const py::object& stress, const py::object& depth, const py::object& duration_rms,
            const std::string& loop_order, const py::object& threads, const py::object& span,
            const py::object& before, const py::object& progress, const std::string& peak_factor,
            const std::string& integration) {
  const RvMethod method = rv_method(peak_factor, integration);
  const Model& model = *self.ps;
  const std::vector<float> ts = values_of(periods, "periods"), ms = values_of(m, "magnitudes"),
                           rs = values_of(r, "distances");
  const CaseSettings s = settings_of(model, kappa, stress, depth);
  for (float t : ts) check_rv_period(t);
  const std::size_t nt = ts.size(), nm = ms.size(), nr = rs.size(), n = nt * nm * nr;
  const std::vector<std::size_t> seq = loop_sequence(loop_order, nt, nm, nr);
  const std::pair<std::size_t, std::size_t> be = span_of(span, n);
  const std::size_t begin = be.first, end = be.second;
  std::optional<RvResult> given_before;
  if (!before.is_none()) given_before = rv_result_of(before);

  std::vector<float> imposed;  // per grid row; 0: the model's rule
  if (!duration_rms.is_none()) {
    FloatArray d = FloatArray::ensure(duration_rms);
    if (!d) throw py::type_error("duration_rms must be None or numbers");
    py::module_ np = py::module_::import("numpy");
    py::object full;
    try {
      full = np.attr("broadcast_to")(d, py::make_tuple(nt, nm, nr));
    } catch (py::error_already_set&) {
      throw py::value_error("duration_rms cannot be broadcast to the grid shape (" +
                            std::to_string(nt) + ", " + std::to_string(nm) + ", " +
                            std::to_string(nr) + ")");
    }
    FloatArray flat = FloatArray::ensure(np.attr("ascontiguousarray")(full));
    imposed.assign(flat.data(), flat.data() + flat.size());
    for (float& v : imposed) {
      if (!(v > 0.0f) || !std::isfinite(v)) v = 0.0f;
    }
  }
  const std::size_t count = end - begin;
  const unsigned nthreads = threads_of(threads, std::max<std::size_t>(count, 1));
  CallControl control(progress, count);

  std::vector<RvEvaluation> out(count);  // position k at out[k - begin]
  std::size_t lead = 0;
  {
    py::gil_scoped_release release;
    Start st = start_of(model, s);
    st.cs.damp = damping;
    NullStream null;
    RvRunState rv_start = start_rv_run(model);
    static_cast<RunState&>(rv_start) = st.run;
    rv_start.fup = get_fup(model.site_dimin_params.fm, st.cs.akappa, model.rv.amp_cutoff);
    auto case_at = [&](std::size_t i) {
      Case c = st.cs;
      const std::size_t t = i / (nm * nr), mi = (i / nr) % nm, ri = i % nr;
      c.perosc = ts[t];
      set_magnitude_distance(model, s, c, ms[mi], rs[ri]);
      return c;
    };
    auto imposed_at = [&](std::size_t i) { return imposed.empty() ? 0.0f : imposed[i]; };
    // Every case (the first in loop order too) must have a distance the spreading can use.
    for (std::size_t mi = 0; mi < nm; ++mi) {
      for (std::size_t ri = 0; ri < nr; ++ri) check_distance(model, s, st.cs, ms[mi], rs[ri]);
    }

    RvScratch first_scratch(MessageSink(null, null));
    RvRunState warm = rv_start;
    warm.durrms_imposed = imposed_at(seq[0]);
    const StressShown shown = StressShown::with_model_13;
    RvEvaluation first =
        evaluate_rv_case(model, case_at(seq[0]), warm, first_scratch, shown, method);
    if (begin == 0 && count > 0) {
      out[0] = std::move(first);
      control.add_done();
    }

    std::vector<NullStream> sinks(nthreads);
    std::vector<std::unique_ptr<RvScratch>> scratch;
    for (unsigned k = 0; k < nthreads; ++k) {
      scratch.push_back(std::make_unique<RvScratch>(MessageSink(sinks[k], sinks[k])));
    }
    run_parallel(control, std::max<std::size_t>(begin, 1), end, nthreads,
                 [&](unsigned id, std::size_t k) {
                   RvRunState run = warm;
                   run.durrms_imposed = imposed_at(seq[k]);
                   out[k - begin] = evaluate_rv_case(model, case_at(seq[k]), run, *scratch[id],
                                                     shown, method);
                   control.add_done();
                 });

    // What each case takes from the one before it in loop order: the ground-motion cases and
    // those without a table value are evaluated again after their moments, from the final
    // result of the case before. A run of such cases in a row is one chain, done in order;
    // the chains start after a case whose result is final already and go on the threads. The
    // chain at the start of a chunk starts from `before`, or waits for it (lead).
    std::vector<char> takes(count, 0);
    for (std::size_t k = std::max<std::size_t>(begin, 1); k < end; ++k) {
      const RvEvaluation& e = out[k - begin];
      takes[k - begin] = e.p.c.iaorins == Response::ground || e.rv.gmim == kRvMissing;
    }
    while (lead < count && takes[lead]) ++lead;
    std::vector<std::size_t> chains;  // first positions of the chains
    if (lead > 0 && given_before) chains.push_back(begin);
    for (std::size_t k = begin + lead; k < end; ++k) {
      if (takes[k - begin] && !takes[k - begin - 1]) chains.push_back(k);
    }
    if (given_before) lead = 0;
    run_parallel(control, 0, chains.size(), nthreads, [&](unsigned id, std::size_t c) {
      for (std::size_t k = chains[c]; k < end && takes[k - begin]; ++k) {
        control.poll();
        RvEvaluation& e = out[k - begin];
        const RvMoments mom{e.rv.amom0, e.rv.amom1, e.rv.amom2, e.rv.amom4};
        const RvResult& prior = k == begin ? *given_before : out[k - begin - 1].rv;
        if (method.integration == RvIntegration::accurate) {
          const rvt::Moments exact = accurate_moments(model, e.p, rv_start.fup, *scratch[id]);
          e.rv = rv_from_moments(model, e.p, mom, prior, imposed_at(seq[k]), *scratch[id], method,
                                 &exact);
        } else {
          e.rv = rv_from_moments(model, e.p, mom, prior, imposed_at(seq[k]), *scratch[id],
                                 method);
        }
        derive_rv_case_values(model, e);
      }
    });
    control.finish();
  }

  std::vector<std::array<FmtValue, kRvColumnCount + 2>> rows(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::array<FmtValue, kRvColumnCount> v = rv_column_values(model, out[i]);
    std::copy(v.begin(), v.end(), rows[i].begin());
    rows[i][kRvColumnCount] = out[i].rv.durex;
    rows[i][kRvColumnCount + 1] = out[i].rv.durrms;
  }
  py::dict d;
  d["columns"] = columns_of(rows);
  py::array_t<std::int64_t> grid_rows(static_cast<py::ssize_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    grid_rows.mutable_data()[i] = static_cast<std::int64_t>(seq[begin + i]);
  }
  d["rows"] = grid_rows;
  d["lead"] = lead;
  d["last"] = count > 0 ? py::object(rv_result_bytes(out[count - 1].rv)) : py::object(py::none());
  return d;
}

// ---------------------------------------------------------------------------------------------
// Time-domain simulations: tracesweep's loops (magnitude, distance) with one kappa and stress.

// What the sweep hands on, case after case in loop order.
struct Collect : TdSweepHooks {
  CallControl* control = nullptr;
  const Model* model = nullptr;
  std::span<const float> per;
  bool records = false;
  std::vector<PreparedCase> cases;  // every case, prepared before the simulations start
  std::vector<std::array<FmtValue, kTdColumnCount>> rows;
  std::vector<float> sd;  // case, simulation, period
  std::vector<std::vector<float>> acc;  // per case: nsims x npts
  std::vector<std::size_t> npts;
  void begin(int, const TdCaseRun& run) override {
    npts.push_back(static_cast<std::size_t>(run.npts()));
    if (records) acc.emplace_back();
  }
  void simulation(int, const TdCaseRun&, const TdSimulation& s, std::span<const float> a,
                  std::string_view) override {
    control->poll();
    control->add_done();
    sd.insert(sd.end(), s.sd.begin(), s.sd.end());
    if (records) acc.back().insert(acc.back().end(), a.begin(), a.end());
  }
  void end(int number, const TdResults& res) override {
    const PreparedCase& p = cases[static_cast<std::size_t>(number - 1)];
    for (auto& row : td_case_values(*model, p, res, per)) rows.push_back(row);
  }
};

py::dict td(const PyModel& self, const py::object& m, const py::object& r,
            const py::object& periods, const py::object& nsims, const py::object& seed,
            float damping, const py::object& kappa, const py::object& stress,
            const py::object& depth, bool records, const py::object& progress,
            const py::object& threads) {
  if (!self.time_domain) {
    throw py::value_error("model.td needs a model read with Model.read(path, td=True)");
  }
  Model model = *self.ps;  // a copy: nsims and seed of the call
  if (!nsims.is_none()) {
    if (py::isinstance<py::bool_>(nsims) || !py::hasattr(nsims, "__index__")) {
      throw py::type_error("nsims must be None or a positive integer");
    }
    const py::int_ ns(py::reinterpret_borrow<py::object>(nsims));
    if (ns < py::int_(1) || ns > py::int_(kMaxSimulations)) {
      throw py::value_error("nsims must be None or an integer from 1 to " +
                            std::to_string(kMaxSimulations) + "; got " +
                            py::repr(ns).cast<std::string>());
    }
    model.tdsim_params.nsims = ns.cast<int>();
  }
  if (!seed.is_none()) model.tdsim_params.seed = number_of(seed, "seed");
  if (model.tdsim_params.nsims < 1) throw py::value_error("the model's nsims is not positive");
  const std::vector<float> ms = values_of(m, "m"), rs = values_of(r, "r");
  std::vector<float> per;
  if (!periods.is_none()) {
    FloatArray a = FloatArray::ensure(periods);
    if (!a || a.ndim() > 1) throw py::type_error("periods must be None or a 1-d array");
    per.assign(a.data(), a.data() + a.size());
    for (float p : per) {
      if (!(p > 0.0f)) throw py::value_error("periods must be oscillator periods > 0 (s)");
    }
  }
  const CaseSettings s = settings_of(model, kappa, stress, depth);
  const std::size_t ncases = ms.size() * rs.size(), nper = per.size();
  const auto nsim = static_cast<std::size_t>(model.tdsim_params.nsims);
  const unsigned nthreads = threads_of(threads, ncases * nsim);

  Collect collect;
  collect.model = &model;
  collect.per = per;
  collect.records = records;
  std::vector<float> case_m, case_rjb, case_rrup, case_stress, case_kappa;
  CallControl control(progress, ncases * nsim);
  collect.control = &control;
  {
    py::gil_scoped_release release;
    for (float amag : ms) {
      for (float rjb : rs) check_distance(model, s, make_case(model), amag, rjb);
    }
    // The cases in loop order, with what each carries to the next (a raised tshift, the
    // stress settings); then their simulations, shared among the threads.
    control.run(1, [&](unsigned) {
      Start st = start_of(model, s);
      st.cs.iaorins = Response::ground;
      st.cs.idva = Motion::acceleration;
      st.cs.damp = damping;
      std::vector<TdLayout> layouts;
      for (float amag : ms) {
        for (float rjb : rs) {
          set_magnitude_distance(model, s, st.cs, amag, rjb);
          collect.cases.push_back(prepare(model, st.cs, st.run));
          const PreparedCase& p = collect.cases.back();
          layouts.push_back(get_npts_for_td_calcs(model, p, st.run));
          carry_forward(model, p, st.run);
          const MagDist& md = p.c.magdist;
          case_m.push_back(md.amag);
          case_rjb.push_back(md.rjb);
          case_rrup.push_back(md.rrup);
          case_stress.push_back(p.source.stress.stress);
          case_kappa.push_back(p.c.akappa);
        }
      }
      TdSweepRun sweep(static_cast<int>(nthreads), model.tdsim_params.nsims, collect, records);
      for (std::size_t k = 0; k < ncases; ++k) {
        sweep.submit(std::make_unique<TdCaseRun>(model, collect.cases[k], layouts[k], per));
      }
      sweep.finish();
    });
    control.finish();
  }
  const std::vector<std::array<FmtValue, kTdColumnCount>>& rows = collect.rows;
  const std::vector<float>& sd_all = collect.sd;
  const std::vector<std::vector<float>>& acc_all = collect.acc;
  const std::vector<std::size_t>& npts_all = collect.npts;

  py::dict d;
  d["columns"] = columns_of(rows);
  auto floats = [](const std::vector<float>& v, std::vector<py::ssize_t> shape) {
    py::array_t<float> a(shape);
    std::copy(v.begin(), v.end(), a.mutable_data());
    return a;
  };
  d["sd"] = floats(sd_all, {static_cast<py::ssize_t>(ncases), static_cast<py::ssize_t>(nsim),
                            static_cast<py::ssize_t>(nper)});
  py::dict cases;
  cases["M"] = floats(case_m, {static_cast<py::ssize_t>(ncases)});
  cases["Rjb"] = floats(case_rjb, {static_cast<py::ssize_t>(ncases)});
  cases["Rrup"] = floats(case_rrup, {static_cast<py::ssize_t>(ncases)});
  cases["stress"] = floats(case_stress, {static_cast<py::ssize_t>(ncases)});
  cases["kappa"] = floats(case_kappa, {static_cast<py::ssize_t>(ncases)});
  d["cases"] = cases;
  py::list npts;
  for (std::size_t v : npts_all) npts.append(v);
  d["npts"] = npts;
  if (records) {
    py::list recs;
    for (std::size_t k = 0; k < ncases; ++k) {
      recs.append(floats(acc_all[k], {static_cast<py::ssize_t>(nsim),
                                      static_cast<py::ssize_t>(npts_all[k])}));
    }
    d["records"] = recs;
  } else {
    d["records"] = py::none();
  }
  d["dt"] = model.tdsim_params.dt;
  d["nsims"] = model.tdsim_params.nsims;
  d["seed"] = model.tdsim_params.seed;
  return d;
}

// Displacement response (cm) of damped oscillators of the periods to an acceleration series.
py::array_t<float> response_sd(const py::object& acc, double dt_in, const py::object& periods,
                               double damping_in) {
  if (!std::isfinite(dt_in) || !(dt_in > 0.0)) {
    throw py::value_error("dt must be a time step > 0 s; got " + std::to_string(dt_in));
  }
  if (!(damping_in > 0.0 && damping_in < 1.0)) {
    throw py::value_error("damping must be a fraction of critical between 0 and 1 (exclusive)");
  }
  const auto dt = static_cast<float>(dt_in);
  const auto damping = static_cast<float>(damping_in);
  const std::vector<float> a = values_of(acc, "acc"), per = values_of(periods, "periods");
  std::vector<float> omega(per.size()), sd(per.size());
  for (std::size_t j = 0; j < per.size(); ++j) {
    if (!(per[j] > 0.0f) || !std::isfinite(per[j])) {
      throw py::value_error("periods must be finite oscillator periods > 0 s");
    }
    omega[j] = static_cast<float>(kTwoPi / per[j]);
  }
  {
    py::gil_scoped_release release;
    rs_calc_many(a.data(), static_cast<int>(a.size()), omega.data(),
                 static_cast<int>(omega.size()), damping, dt, sd.data());
  }
  py::array_t<float> out(static_cast<py::ssize_t>(sd.size()));
  std::copy(sd.begin(), sd.end(), out.mutable_data());
  return out;
}

std::string record_file_text(int number, float amag, float rjb, float rrup, float stress,
                             float kappa, int nsims, float seed, int isim, const py::object& acc,
                             float dt) {
  const std::vector<float> a = values_of(acc, "acc");
  RecordCase c;
  c.number = number;
  c.amag = amag;
  c.rjb = rjb;
  c.rrup = rrup;
  c.stress = stress;
  c.kappa = kappa;
  c.nsims = nsims;
  c.seed = seed;
  return record_text(c, isim, a, dt);
}

}  // namespace

void add_engine_methods(py::module_& m, py::class_<PyModel>& model) {
  model.def("_fas", &fas, py::arg("freq"), py::arg("m"), py::arg("r"), py::arg("kappa"),
            py::arg("stress"), py::arg("depth"), py::arg("progress") = py::none(),
            py::arg("span") = py::none());
  model.def("_rv", &rv, py::arg("periods"), py::arg("m"), py::arg("r"), py::arg("damping"),
            py::arg("kappa"), py::arg("stress"), py::arg("depth"), py::arg("duration_rms"),
            py::arg("loop_order"), py::arg("threads"), py::arg("span") = py::none(),
            py::arg("before") = py::none(), py::arg("progress") = py::none(),
            py::arg("peak_factor") = "", py::arg("integration") = "");
  m.def(
      "_rv_method_tag",
      [](const std::string& peak_factor, const std::string& integration) {
        return rv_method_tag(rv_method(peak_factor, integration));
      },
      py::arg("peak_factor"), py::arg("integration"),
      "What the column labels say in place of V76(useDK80eq2) for the method.");
  model.def("_td", &td, py::arg("m"), py::arg("r"), py::arg("periods"), py::arg("nsims"),
            py::arg("seed"), py::arg("damping"), py::arg("kappa"), py::arg("stress"),
            py::arg("depth"), py::arg("records"), py::arg("progress") = py::none(),
            py::arg("threads") = py::none());
  m.def("response_sd", &response_sd, py::arg("acc"), py::arg("dt"), py::arg("periods"),
        py::arg("damping") = 0.05,
        "Displacement (cm) of damped oscillators of the periods (s) to the acceleration series "
        "acc (cm/s^2) at step dt (s): the oscillator of the time-domain programs.");
  m.def("record_file_name", [](int number, int isim) { return record_file_name(number, isim); },
        py::arg("case"), py::arg("isim"),
        "The name tracesweep --records gives the file of simulation isim of a case.");
  m.def("record_text", &record_file_text, py::arg("case"), py::arg("M"), py::arg("Rjb"),
        py::arg("Rrup"), py::arg("stress"), py::arg("kappa"), py::arg("nsims"), py::arg("seed"),
        py::arg("isim"), py::arg("acc"), py::arg("dt"),
        "The text tracesweep --records writes for one simulation.");
}

}  // namespace tremo::python
