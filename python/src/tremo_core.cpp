// tremo._core: the seismological model of a params file for Python, read through the programs'
// own reader, with its fields readable by their names and a way to derive a changed model.
//
// The layer is a table of fields (name, getter, setter, the derived values that depend on it):
// properties, to_dict() and replace() are all made from that one table, so a change of the model
// type touches the table and nothing else.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "model/banner.h"
#include "py_model.h"
#include "model/model.h"
#include "model/params_reader.h"
#include "textio/fortran_format.h"
#include "textio/list_directed.h"
#include "run/stop.h"

namespace py = pybind11;

namespace tremo::python {
namespace {

// Which values derived by the reader follow a field; replace() recomputes them when one of their
// inputs changed.
enum class Follows {
  // Fields marked so run no derivation: changing one touches that field alone, plus the count if
  // it is a table.
  nothing,
  // Runs derive_stress_scaling() and then derive_source_model_values(), so a stress change also
  // refreshes what source_model covers.
  stress_model,
  source_model,
  // Recomputes the hinge and transition values of f_ff_params; an unknown nlines_f_ff or an
  // unusable DeltaM stops the call.
  finite_fault,
  // Has an effect only while i_gsprd_option is 6, the option that uses xi_gsprd.
  spreading,
  // Reads the WNA and ENA coefficient files again when osc_crrctn is 3 or more; skipped for a
  // time-domain model.
  rv_tables,
  // Derives nothing: it only has rederive() check that itype_hcfilt is 0, 1 or 2.
  highcut
};

// A read_only field is left with an empty set function, and it is that emptiness, not this value,
// that replace_fields() tests before it refuses the change.
enum class Access { settable, read_only };

// One row of the field table. The get and set functions carry the whole access path to a member of
// Model, so code that walks the table needs no knowledge of the parameter groups. A row with a
// count must also have a length function, because replace_fields() calls it as soon as count is
// not empty.
struct Field {
  std::string name;
  std::string doc;
  // Set through td_only(). Such a field is left out of fields and to_dict(), and raises an error
  // on reading or replacing, unless the model was read with td=True.
  bool td_only = false;
  Access access = Access::settable;
  Follows follows = Follows::nothing;
  std::string count;  // tables: the name of the count field their length sets
  std::function<py::object(const Model&)> get;
  std::function<void(Model&, py::handle)> set;  // empty when read-only
  std::function<std::size_t(py::handle)> length;       // tables: the length of a new value
};

using Fields = std::vector<Field>;

[[noreturn]] void type_error(const std::string& name, const char* expected) {
  throw py::type_error("field '" + name + "' takes " + expected);
}

// Takes Python floats and ints and whatever else has __float__, such as numpy scalars. A bool is
// refused first, since Python counts it as an int and True would otherwise pass as 1.
float to_real(const std::string& name, py::handle v) {
  if (py::isinstance<py::bool_>(v) ||
      !(py::isinstance<py::float_>(v) || py::isinstance<py::int_>(v) ||
        py::hasattr(v, "__float__"))) {
    type_error(name, "a number");
  }
  // The value goes through double and is then narrowed, and the checks look at the narrowed
  // number. So 1e39, finite in Python, becomes infinite in single precision and is refused, while
  // 1e-50 becomes 0 and is then refused by check_bound() for a field that must be above 0.
  const double d = v.cast<double>();
  const auto f = static_cast<float>(d);
  if (!std::isfinite(f)) {
    throw py::value_error("field '" + name + "' must be a finite number; got " +
                          py::repr(v).cast<std::string>());
  }
  return f;
}

// Physical bounds of the fields a changed model may not cross: (name, lowest, lowest allowed).
struct Bound {
  const char* name;
  float low;
  bool low_allowed;
  const char* unit;
};
// Rows are matched to fields by exact, case-sensitive name (Qr1 but qr2), so a field renamed in
// make_fields() must be renamed here too or it silently loses its bound. The row "stress" belongs
// to no field of the table: replace_fields() asks for it by hand. The array size has to follow the
// number of rows.
constexpr std::array<Bound, 16> kBounds = {{
    {"rho", 0.0f, false, "g/cm^3"},  {"beta", 0.0f, false, "km/s"},
    {"prtitn", 0.0f, false, ""},      {"rtp", 0.0f, false, ""},
    {"fs", 0.0f, false, ""},          {"akappa", 0.0f, true, "s"},
    {"fm", 0.0f, true, "Hz"},         {"fcut", 0.0f, true, "Hz"},
    {"Qr1", 0.0f, false, ""},         {"qr2", 0.0f, false, ""},
    {"zup", 0.0f, false, ""},         {"eps_int", 0.0f, false, ""},
    {"amp_cutoff", 0.0f, false, ""},  {"stress", 0.0f, false, "bars"},
    {"dt", 0.0f, false, "s"},         {"dur_fctr", 0.0f, false, ""},
}};

// A name without a row passes unchecked. Infinite and NaN values do not get this far, because
// to_real() runs first.
void check_bound(const std::string& name, float v) {
  for (const Bound& b : kBounds) {
    if (name != b.name) continue;
    // Equality passes only where the bound itself is allowed: akappa = 0 is accepted, but rho = 0
    // falls through to the error, which prints "> " in place of ">= ".
    if (v > b.low || (b.low_allowed && v == b.low)) return;
    std::string unit = *b.unit ? std::string(" ") + b.unit : std::string();
    throw py::value_error("field '" + name + "' must be " + (b.low_allowed ? ">= " : "> ") +
                          shortest_float(b.low) + unit + "; got " + shortest_float(v));
  }
}

// Asking for __index__ lets numpy integers in and keeps floats out, so 3.0 is an error and is not
// silently truncated. A bool does have __index__ and needs its own test.
int to_integer(const std::string& name, py::handle v) {
  if (py::isinstance<py::bool_>(v) || !py::hasattr(v, "__index__")) type_error(name, "an integer");
  // The cast to int fails for a number outside the range of int; it does not wrap round.
  return py::int_(py::reinterpret_borrow<py::object>(v)).cast<int>();
}

// A stored single-precision value as a numpy float32 scalar: the number the programs compute
// with, printed as the params file wrote it.
py::object single(float v) { return py::module_::import("numpy").attr("float32")(v); }

template <auto Group, auto Member>
Field real(const char* name, const char* doc, Follows follows = Follows::nothing,
           Access access = Access::settable) {
  // Group picks the parameter group inside Model and Member the value inside that group. Both are
  // template arguments, so the getter captures nothing and one function body serves the real
  // fields of all groups.
  Field f;
  f.name = name;
  f.doc = doc;
  f.access = access;
  f.follows = follows;
  f.get = [](const Model& ps) -> py::object { return single((ps.*Group).*Member); };
  if (access == Access::settable) {
    // The name is captured by value because the Field is copied into the table and the local f is
    // gone by the time the setter runs.
    f.set = [n = f.name](Model& ps, py::handle v) {
      const float x = to_real(n, v);
      // Conversion and bound check both come before the assignment, so a refused value leaves the
      // member as it was.
      check_bound(n, x);
      (ps.*Group).*Member = x;
    };
  }
  return f;
}

template <auto Group, auto Member>
Field integer(const char* name, const char* doc, Follows follows = Follows::nothing,
              Access access = Access::settable) {
  // Works like real(), but without a bound check: the ranges of nlines_f_ff, itype_hcfilt and
  // osc_crrctn are checked only later, in rederive(), where they raise TremoError and not
  // ValueError alone.
  Field f;
  f.name = name;
  f.doc = doc;
  f.access = access;
  f.follows = follows;
  f.get = [](const Model& ps) -> py::object { return py::int_((ps.*Group).*Member); };
  if (access == Access::settable) {
    f.set = [n = f.name](Model& ps, py::handle v) {
      (ps.*Group).*Member = to_integer(n, v);
    };
  }
  return f;
}

// A text held in a blank-padded buffer of fixed capacity; read without its trailing blanks.
template <auto Group, auto Member>
Field text(const char* name, const char* doc, Follows follows = Follows::nothing) {
  Field f;
  f.name = name;
  f.doc = doc;
  f.follows = follows;
  f.get = [](const Model& ps) -> py::object {
    const std::string& s = (ps.*Group).*Member;
    // An all-blank buffer has no last non-blank character, so npos is turned into an empty text
    // before substr() could use it.
    const auto end = s.find_last_not_of(' ');
    return py::str(end == std::string::npos ? std::string() : s.substr(0, end + 1));
  };
  f.set = [n = f.name](Model& ps, py::handle v) {
    if (!py::isinstance<py::str>(v)) type_error(n, "a text");
    std::string& buf = (ps.*Group).*Member;
    const std::string s = v.cast<std::string>();
    // The present size of the buffer is its capacity, which is why the setter must put back a
    // string of exactly that size. The length compared is that of the UTF-8 text, so a letter
    // outside ASCII counts for more than one.
    if (s.size() > buf.size()) {
      throw py::value_error("field '" + n + "' holds at most " + std::to_string(buf.size()) +
                            " characters");
    }
    // Pads to the old size: "ab" in a buffer of 5 is stored with three blanks after it, and the
    // getter gives "ab" back.
    buf = s + std::string(buf.size() - s.size(), ' ');
  };
  return f;
}

// A table of reals whose used length is the count field `Count` of the same group.
template <auto Group, auto Member, auto Count>
Field table(const char* name, const char* count_name, const char* doc) {
  Field f;
  f.name = name;
  f.doc = doc;
  // Links the tables that share a count. replace_fields() compares this name between rows to find
  // the companions of a table, so the rows of one group must spell it identically.
  f.count = count_name;
  f.get = [](const Model& ps) -> py::object {
    const auto& t = (ps.*Group).*Member;
    // The count is held within the capacity of the array, so a negative or too large count cannot
    // make the loop read outside it.
    const int n = std::clamp((ps.*Group).*Count, 0, static_cast<int>(t.size()));
    // Each read fills a new numpy array. Writing into it from Python changes only that copy and
    // not the model, which other Python objects may share.
    py::array_t<float> a(n);
    auto out = a.template mutable_unchecked<1>();
    for (int i = 0; i < n; ++i) out(i) = t[static_cast<std::size_t>(i)];
    py::object result = std::move(a);
    return result;
  };
  // Kept apart from the setter so that replace_fields() can compare the lengths of tables that
  // share a count before it writes the table in question.
  f.length = [n = f.name](py::handle v) -> std::size_t {
    auto a = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(v);
    // ensure() gives a null array when the conversion fails, which is tested before ndim() is
    // asked. A single number becomes a zero-dimensional array and a nested list a two-dimensional
    // one, and both are refused.
    if (!a || a.ndim() != 1) type_error(n, "a one-dimensional sequence of numbers");
    return static_cast<std::size_t>(a.shape(0));
  };
  f.set = [n = f.name](Model& ps, py::handle v) {
    auto& t = (ps.*Group).*Member;
    // Converting to double lets lists, tuples and integer arrays in; the narrowing to single
    // precision is left to the loops below so that it can be checked.
    auto a = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(v);
    if (!a || a.ndim() != 1) type_error(n, "a one-dimensional sequence of numbers");
    const auto len = static_cast<std::size_t>(a.shape(0));
    // The array has a fixed capacity. This test must come before the copy, which writes len
    // elements without looking at the size again.
    if (len > t.size()) {
      throw py::value_error("field '" + n + "' holds at most " + std::to_string(t.size()) +
                            " values, given " + std::to_string(len));
    }
    auto in = a.unchecked<1>();
    for (std::size_t i = 0; i < len; ++i) {
      // The narrowed value is tested, so 1e39 is refused here as it is in to_real(). The whole
      // input is checked before the table is touched; the index in the message counts from 0.
      if (!std::isfinite(static_cast<float>(in(static_cast<py::ssize_t>(i))))) {
        throw py::value_error("field '" + n + "' must hold finite numbers; value " +
                              std::to_string(i) + " is " +
                              shortest_float(static_cast<float>(in(static_cast<py::ssize_t>(i)))));
      }
    }
    // Clears the tail as well: when 3 values replace 5, the elements at 3 and 4 become 0 and no
    // old values stay beyond the new count. The count is written last, and an empty sequence sets
    // it to 0.
    t.fill(0.0f);
    for (std::size_t i = 0; i < len; ++i)
      t[i] = static_cast<float>(in(static_cast<py::ssize_t>(i)));
    (ps.*Group).*Count = static_cast<int>(len);
  };
  return f;
}

// The order is the order of the coefficient tables in Kw12OscPars::c, since the getter below uses
// one index for both. There must be at least as many names as tables there.
constexpr std::array<const char*, 9> kCoefficientNames = {"c1_kw12osc", "c2_kw12osc", "c3_kw12osc",
                                                          "c4_kw12osc", "c5_kw12osc", "c6_kw12osc",
                                                          "c7_kw12osc", "c8_kw12osc", "c9_kw12osc"};

// One Trms4osc coefficient table as a dict of numpy arrays (read-only).
template <auto Member>
Field trms4osc_tables(const char* name, const char* doc) {
  Field f;
  f.name = name;
  f.doc = doc;
  // No setter is made, so replace() refuses these names. The tables change through osc_crrctn and
  // the two file-name fields, which make rederive() read the files.
  f.access = Access::read_only;
  f.get = [](const Model& ps) -> py::object {
    const Kw12OscPars& k = ps.*Member;
    // The array sizes are clamped to the capacity, while the two counts put in the dict below are
    // the stored ones as they stand.
    const int nm = std::clamp(k.nm4kw12osc, 0, static_cast<int>(k.m4kw12osc.size()));
    const int nr = std::clamp(k.nr4kw12osc, 0, static_cast<int>(k.logr4kw12osc.size()));
    py::dict d;
    d["nm4kw12osc"] = k.nm4kw12osc;
    d["nr4kw12osc"] = k.nr4kw12osc;
    py::array_t<float> m(nm), logr(nr);
    for (int j = 0; j < nm; ++j) m.mutable_at(j) = k.m4kw12osc[static_cast<std::size_t>(j)];
    for (int i = 0; i < nr; ++i) logr.mutable_at(i) = k.logr4kw12osc[static_cast<std::size_t>(i)];
    d["m4kw12osc"] = m;
    d["logr4kw12osc"] = logr;
    for (std::size_t c = 0; c < k.c.size(); ++c) {
      // Rows follow magnitude and columns follow distance: element [j, i] belongs to m4kw12osc[j]
      // and logr4kw12osc[i].
      py::array_t<float> t({nm, nr});
      for (int j = 0; j < nm; ++j) {
        for (int i = 0; i < nr; ++i) {
          t.mutable_at(j, i) = k.c[c][static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
        }
      }
      d[kCoefficientNames[c]] = t;
    }
    py::object result = std::move(d);
    return result;
  };
  return f;
}

// Takes the row by value and hands it back marked, so it can wrap a real() or integer() call in
// place inside the table.
Field td_only(Field f) {
  f.td_only = true;
  return f;
}

// Every params-file field and every value the reader derives from them, by the names of the
// params file, in the order of the file.
Fields make_fields() {
  using P = Model;
  const auto stress = Follows::stress_model;
  const auto source = Follows::source_model;
  const auto ff = Follows::finite_fault;
  const auto gs = Follows::spreading;
  const auto ro = Access::read_only;
  // The order of the rows is the order seen in fields and to_dict(). A new row needs the right
  // Follows value, or replace() will leave the values derived from it stale. Derived values are
  // read-only and follow nothing, since rederive() writes them straight into the model. The counts
  // nsegs, nknots and namps are read-only because the setters of their tables write them.
  Fields f = {
      text<&P::title, &TitleParams::title>("title", "title line of the params file"),
      real<&P::const_params, &ConstParams::rho>("rho", "crustal density at the source (g/cm^3)"),
      real<&P::const_params, &ConstParams::beta>("beta",
                                                 "shear-wave velocity at the source (km/s)"),
      real<&P::const_params, &ConstParams::prtitn>("prtitn",
                                                   "partition of energy onto the component"),
      real<&P::const_params, &ConstParams::rtp>("rtp", "radiation-pattern factor"),
      real<&P::const_params, &ConstParams::fs>("fs", "free-surface factor"),
      integer<&P::source_shape_params, &SourceShapeParams::numsource>(
          "numsource", "source-spectrum model 1..13", source),
      real<&P::source_shape_params, &SourceShapeParams::pf_a>("pf_a",
                                                              "exponent pf of the first corner"),
      real<&P::source_shape_params, &SourceShapeParams::pd_a>("pd_a",
                                                              "exponent pd of the first corner"),
      real<&P::source_shape_params, &SourceShapeParams::pf_b>("pf_b",
                                                              "exponent pf of the second corner"),
      real<&P::source_shape_params, &SourceShapeParams::pd_b>("pd_b",
                                                              "exponent pd of the second corner"),
      integer<&P::stress_specification_params, &StressSpecificationParams::istress_model>(
          "istress_model", "stress-parameter model 1..4", stress),
      real<&P::stress_specification_params, &StressSpecificationParams::scoeff01>(
          "scoeff01", "stress-model coefficient 1", stress),
      real<&P::stress_specification_params, &StressSpecificationParams::scoeff02>(
          "scoeff02", "stress-model coefficient 2", stress),
      real<&P::stress_specification_params, &StressSpecificationParams::scoeff03>(
          "scoeff03", "stress-model coefficient 3", stress),
      real<&P::stress_specification_params, &StressSpecificationParams::scoeff04>(
          "scoeff04", "stress-model coefficient 4", stress),
      real<&P::stress_specification_params, &StressSpecificationParams::scoeff05>(
          "scoeff05", "stress-model coefficient 5", stress),
      real<&P::stress_specification_params, &StressSpecificationParams::stressc>(
          "stressc", "stress parameter at the reference magnitude (bars)"),
      real<&P::stress_specification_params, &StressSpecificationParams::stress_slope>(
          "stress_slope", "d log10(stress)/dM"),
      real<&P::source_scale_params, &SourceScaleParams::amagc>(
          "amagc", "reference magnitude of the stress scaling (derived)", Follows::nothing, ro),
      real<&P::source_scale_params, &SourceScaleParams::fbdfa>(
          "fbdfa", "fb/fa of the Joyner model (derived)", Follows::nothing, ro),
      real<&P::source_scale_params, &SourceScaleParams::c1_fa>("c1_fa", "two-corner coefficient"),
      real<&P::source_scale_params, &SourceScaleParams::c2_fa>("c2_fa", "two-corner coefficient"),
      real<&P::source_scale_params, &SourceScaleParams::amagc4fa>(
          "amagc4fa", "two-corner magnitude coefficient"),
      real<&P::source_scale_params, &SourceScaleParams::c1_eps>("c1_eps", "two-corner coefficient",
                                                                source),
      real<&P::source_scale_params, &SourceScaleParams::c2_eps>("c2_eps", "two-corner coefficient",
                                                                source),
      real<&P::source_scale_params, &SourceScaleParams::amagc4eps>(
          "amagc4eps", "two-corner magnitude coefficient"),
      real<&P::source_scale_params, &SourceScaleParams::mag4eps1>(
          "mag4eps1", "numsource 12: -c1_eps/c2_eps (derived)", Follows::nothing, ro),
      integer<&P::f_ff_params, &FffParams::iflag_f_ff>(
          "iflag_f_ff", "1: rmod = sqrt(r^2 + f_ff^2); 2: rmod = r + f_ff"),
      integer<&P::f_ff_params, &FffParams::nlines_f_ff>("nlines_f_ff", "form of log10(f_ff) in M",
                                                        ff),
      real<&P::f_ff_params, &FffParams::c1_f_ff>("c1_f_ff", "finite-fault coefficient 1", ff),
      real<&P::f_ff_params, &FffParams::c2_f_ff>("c2_f_ff", "finite-fault coefficient 2", ff),
      real<&P::f_ff_params, &FffParams::c3_f_ff>("c3_f_ff", "finite-fault coefficient 3", ff),
      real<&P::f_ff_params, &FffParams::c4_f_ff>("c4_f_ff", "finite-fault coefficient 4", ff),
      real<&P::f_ff_params, &FffParams::dm_f_ff>("dm_f_ff", "DeltaM, width of the transition", ff),
      real<&P::f_ff_params, &FffParams::mh_f_ff>("mh_f_ff", "hinge magnitude (derived)",
                                                 Follows::nothing, ro),
      real<&P::f_ff_params, &FffParams::m1t_f_ff>("m1t_f_ff", "start of the transition (derived)",
                                                  Follows::nothing, ro),
      real<&P::f_ff_params, &FffParams::m2t_f_ff>("m2t_f_ff", "end of the transition (derived)",
                                                  Follows::nothing, ro),
      real<&P::f_ff_params, &FffParams::c0t_f_ff>(
          "c0t_f_ff", "transition cubic, constant (derived)", Follows::nothing, ro),
      real<&P::f_ff_params, &FffParams::c1t_f_ff>("c1t_f_ff", "transition cubic, linear (derived)",
                                                  Follows::nothing, ro),
      real<&P::f_ff_params, &FffParams::c2t_f_ff>(
          "c2t_f_ff", "transition cubic, quadratic (derived)", Follows::nothing, ro),
      real<&P::f_ff_params, &FffParams::c3t_f_ff>("c3t_f_ff", "transition cubic, cubic (derived)",
                                                  Follows::nothing, ro),
      integer<&P::gsprd_params, &GsprdParams::i_gsprd_option>(
          "i_gsprd_option", "geometric-spreading option 0..7", gs),
      real<&P::kzt_gsprd_params, &KztGsprdParams::r1_kzt_gsprd>("r1_kzt_gsprd",
                                                                "hinge distance (km)"),
      real<&P::kzt_gsprd_params, &KztGsprdParams::pgsprd_r_le_r1_lf>(
          "pgsprd_r_le_r1_lf", "exponent inside the hinge, low frequency"),
      real<&P::kzt_gsprd_params, &KztGsprdParams::pgsprd_r_le_r1_hf>(
          "pgsprd_r_le_r1_hf", "exponent inside the hinge, high frequency"),
      real<&P::kzt_gsprd_params, &KztGsprdParams::pgsprd_r_gt_r1>("pgsprd_r_gt_r1",
                                                                  "exponent beyond the hinge"),
      real<&P::kzt_gsprd_params, &KztGsprdParams::ft1_kzt_gsprd>("ft1_kzt_gsprd",
                                                                 "lower transition frequency (Hz)"),
      real<&P::kzt_gsprd_params, &KztGsprdParams::ft2_kzt_gsprd>("ft2_kzt_gsprd",
                                                                 "upper transition frequency (Hz)"),
      real<&P::gsprd_params, &GsprdParams::r_ref>("r_ref", "reference distance (km)"),
      integer<&P::gsprd_params, &GsprdParams::nsegs>(
          "nsegs", "number of spreading segments (the length of rlow, a_s, b_s, m_s)",
          Follows::nothing, ro),
      table<&P::gsprd_params, &GsprdParams::rlow, &GsprdParams::nsegs>(
          "rlow", "nsegs", "start distance of each segment (km)"),
      table<&P::gsprd_params, &GsprdParams::a_s, &GsprdParams::nsegs>(
          "a_s", "nsegs", "exponent constant of each segment"),
      table<&P::gsprd_params, &GsprdParams::b_s, &GsprdParams::nsegs>(
          "b_s", "nsegs", "exponent magnitude slope of each segment"),
      table<&P::gsprd_params, &GsprdParams::m_s, &GsprdParams::nsegs>(
          "m_s", "nsegs", "reference magnitude of each segment"),
      real<&P::stafford_gsprd_params, &StaffordGsprdParams::g1_gsprd>("g1_gsprd",
                                                                      "near-source exponent", gs),
      real<&P::stafford_gsprd_params, &StaffordGsprdParams::rt_gsprd>("rt_gsprd",
                                                                      "transition distance (km)"),
      real<&P::stafford_gsprd_params, &StaffordGsprdParams::g2_gsprd>("g2_gsprd",
                                                                      "far-source exponent", gs),
      real<&P::stafford_gsprd_params, &StaffordGsprdParams::grat_gsprd>(
          "grat_gsprd", "option 6: sharpness ratio", gs),
      real<&P::stafford_gsprd_params, &StaffordGsprdParams::xi_gsprd>(
          "xi_gsprd", "option 6: transition exponent (derived)", Follows::nothing, ro),
      real<&P::q_params, &QParams::fr1>(
          "fr1", "first reference frequency of Q (Hz; negative: magnitude-dependent form)"),
      real<&P::q_params, &QParams::Qr1>("Qr1", "Q at fr1 (Q0 in the magnitude-dependent form)"),
      real<&P::q_params, &QParams::s1>("s1", "slope of Q below ft1 (eta_a)"),
      real<&P::q_params, &QParams::ft1>("ft1", "lower transition frequency (Hz) (eta_b)"),
      real<&P::q_params, &QParams::ft2>("ft2", "upper transition frequency (Hz) (eta_g)"),
      real<&P::q_params, &QParams::fr2>("fr2", "second reference frequency (Hz)"),
      real<&P::q_params, &QParams::qr2>("qr2", "Q at fr2"),
      real<&P::q_params, &QParams::s2>("s2", "slope of Q above ft2"),
      real<&P::q_params, &QParams::c_q>("c_q", "velocity in the attenuation term (km/s)"),
      real<&P::source_dur_params, &SourceDurParams::wt_fa>("wt_fa",
                                                           "weight of 1/fa in the source duration"),
      real<&P::source_dur_params, &SourceDurParams::wt_fb>("wt_fb",
                                                           "weight of 1/fb in the source duration"),
      integer<&P::path_dur_params, &PathDurParams::nknots>(
          "nknots", "number of path-duration knots (the length of rdur, dur)", Follows::nothing,
          ro),
      table<&P::path_dur_params, &PathDurParams::rdur, &PathDurParams::nknots>(
          "rdur", "nknots", "knot distances (km)"),
      table<&P::path_dur_params, &PathDurParams::dur, &PathDurParams::nknots>(
          "dur", "nknots", "path duration at the knots (s)"),
      real<&P::path_dur_params, &PathDurParams::slope_last>(
          "slope_last", "path-duration slope beyond the last knot (s/km)"),
      integer<&P::site_amp_params, &SiteAmpParams::namps>(
          "namps", "number of amplification points (the length of famp, amp)", Follows::nothing,
          ro),
      table<&P::site_amp_params, &SiteAmpParams::famp, &SiteAmpParams::namps>(
          "famp", "namps", "frequencies of the crustal amplification (Hz)"),
      table<&P::site_amp_params, &SiteAmpParams::amp, &SiteAmpParams::namps>(
          "amp", "namps", "crustal amplification at famp"),
      real<&P::site_dimin_params, &SiteDiminParams::fm>(
          "fm", "fmax of the diminution filter (Hz; 0: none)"),
      real<&P::site_dimin_params, &SiteDiminParams::akappa>("akappa",
                                                            "kappa at the reference magnitude (s)"),
      real<&P::site_dimin_params, &SiteDiminParams::dkappadmag>(
          "dkappadmag", "change of kappa per magnitude unit (s)"),
      real<&P::site_dimin_params, &SiteDiminParams::amagkref>("amagkref",
                                                              "reference magnitude of kappa"),
      real<&P::lowcut_filter__params, &LowcutFilterParams::fcut>("fcut",
                                                                 "low-cut corner (Hz; 0: none)"),
      integer<&P::lowcut_filter__params, &LowcutFilterParams::norder>(
          "norder", "low-cut order, nslope/2 (derived)", Follows::nothing, ro),
      integer<&P::highcut_filter__params, &HighcutFilterParams::itype_hcfilt>(
          "itype_hcfilt", "high-cut filter 0, 1 or 2", Follows::highcut),
      real<&P::highcut_filter__params, &HighcutFilterParams::fhc1>(
          "fhc1", "start of the high-cut taper (Hz)"),
      real<&P::highcut_filter__params, &HighcutFilterParams::fhc2>(
          "fhc2", "end of the high-cut taper (Hz)"),
      real<&P::highcut_filter__params, &HighcutFilterParams::eta_hcfilt>("eta_hcfilt",
                                                                         "power of the cosine"),
      real<&P::rv, &RvParams::zup>("zup", "upper-limit factor of the moment integration"),
      real<&P::rv, &RvParams::eps_int>("eps_int", "relative accuracy of the moment integration"),
      real<&P::rv, &RvParams::amp_cutoff>("amp_cutoff",
                                          "spectral-amplitude cutoff of the integration"),
      integer<&P::rv, &RvParams::osc_crrctn>("osc_crrctn", "oscillator-correction option 0..5",
                                             Follows::rv_tables),
      text<&P::trms4osc_files, &Trms4oscFiles::trms4osc_wna_file>(
          "trms4osc_wna_file", "WNA Trms4osc coefficient file", Follows::rv_tables),
      text<&P::trms4osc_files, &Trms4oscFiles::trms4osc_ena_file>(
          "trms4osc_ena_file", "ENA Trms4osc coefficient file", Follows::rv_tables),
      trms4osc_tables<&P::kw12wna_pars>("kw12wna_pars", "WNA Trms4osc table (osc_crrctn 3, 4, 5)"),
      trms4osc_tables<&P::kw12ena_pars>("kw12ena_pars", "ENA Trms4osc table (osc_crrctn 3, 4, 5)"),
      td_only(integer<&P::wind_params, &WindParams::indxwind>(
          "indxwind", "0 box window, 1 exponential window")),
      td_only(
          real<&P::wind_params, &WindParams::taper>("taper", "taper fraction of the box window")),
      td_only(
          real<&P::wind_params, &WindParams::eps_w>("eps_w", "shape of the exponential window")),
      td_only(
          real<&P::wind_params, &WindParams::eta_w>("eta_w", "shape of the exponential window")),
      td_only(real<&P::wind_params, &WindParams::f_tb2te>("f_tb2te", "window-length factor")),
      td_only(
          real<&P::wind_params, &WindParams::f_te_xtnd>("f_te_xtnd", "window-extension factor")),
      td_only(real<&P::tdsim_params, &TdsimParams::dur_fctr>("dur_fctr",
                                                             "duration factor of the series")),
      td_only(real<&P::tdsim_params, &TdsimParams::dt>("dt", "time step (s)")),
      td_only(
          real<&P::tdsim_params, &TdsimParams::tshift>("tshift", "time shift of the window (s)")),
      td_only(real<&P::tdsim_params, &TdsimParams::seed>("seed", "seed of the random numbers")),
      td_only(integer<&P::tdsim_params, &TdsimParams::nsims>("nsims", "number of simulations")),
      td_only(integer<&P::tdsim_params, &TdsimParams::iran_type>(
          "iran_type", "0 Gaussian noise, otherwise uniform")),
  };
  return f;
}

// Raises the same exception type as the programs' own checks, so a stop found in this layer also
// reaches Python as a TremoError with its console text.
[[noreturn]] void stop(const std::string& text) { throw ProgramStop(text); }

}  // namespace

// The console text of a stop as one sentence: its lines joined, the blanks, asterisks and
// exclamation marks around it and the closing QUITTING taken off, runs of blanks made one,
// a full stop at the end.
std::string stop_sentence(const std::string& console) {
  // Collects the cleaned lines. A worked case: " ERROR: itype_hcfilt /= 0, 1, or 2; QUITTING!!"
  // loses the outer blank and the exclamation marks, then QUITTING, then the semicolon, then
  // "ERROR:", and comes out as "itype_hcfilt /= 0, 1, or 2."
  std::string s;
  std::istringstream lines(console);
  for (std::string line; std::getline(lines, line);) {
    std::string one;  // the line with its runs of blanks made one
    for (char c : line) {
      // The carriage return counts as a blank, so text with CRLF line ends leaves no stray
      // character at the end of a line.
      const bool blank = c == ' ' || c == '\t' || c == '\r';
      if (!blank) {
        one += c;
      } else if (!one.empty() && one.back() != ' ') {
        one += ' ';
      }
    }
    while (!one.empty() && one.back() == ' ') one.pop_back();
    // A blank line is passed over before the joining step, so it adds no separator.
    if (one.empty()) continue;
    // A line that already ends in punctuation is followed by a single blank, any other by a
    // semicolon: "A" and "B" become "A; B", but "A," and "B" become "A, B".
    if (!s.empty()) s += std::string(".;:,!?").find(s.back()) == std::string::npos ? "; " : " ";
    s += one;
  }
  auto trim = [&s] {
    // The question mark is left out on purpose of the result: a stop that ends in a question keeps
    // it, and the last step then adds no full stop.
    const std::string junk = " *!;,.:";
    const auto b = s.find_first_not_of(junk);
    if (b == std::string::npos) {
      s.clear();
      return;
    }
    s = s.substr(b, s.find_last_not_of(junk) - b + 1);
  };
  trim();
  // Taking off a word can uncover another at either end, so both lists are tried again until a
  // pass removes nothing. Each removal shortens the text, so the loop ends.
  for (bool again = true; again;) {
    again = false;
    for (const char* word : {"QUITTING", "Quitting", "quitting", "QUIT"}) {
      const std::string w = word;
      // The size is compared first because s.size() - w.size() is unsigned and would wrap for a
      // shorter text.
      if (s.size() >= w.size() && s.compare(s.size() - w.size(), w.size(), w) == 0) {
        s.erase(s.size() - w.size());
        trim();
        again = true;
      }
    }
    for (const char* head : {"ERROR:", "Error:", "ERROR"}) {
      const std::string h = head;
      // No size test is needed here: compare() cuts the length to what the text has, and a shorter
      // piece does not equal the word.
      if (s.compare(0, h.size(), h) == 0) {
        s.erase(0, h.size());
        trim();
        again = true;
      }
    }
  }
  // Reached when the text is empty or holds nothing but marks and closing words, such as
  // "QUITTING!!!". The exception then still has a message.
  if (s.empty()) return "The programs' checks stopped the call.";
  // trim() has already taken off any full stop, so exactly one is added.
  if (s.back() != '?') s += '.';
  return s;
}

namespace {

// The reader's checks and derived values for the fields a replace() changed.
void rederive(Model& ps, const std::set<Follows>& changed, bool time_domain) {
  // The stress scaling is derived first, so that derive_source_model_values() works on the model
  // with its new stress values. It runs once even when both kinds of field changed.
  if (changed.count(Follows::stress_model)) derive_stress_scaling(ps);
  if (changed.count(Follows::stress_model) || changed.count(Follows::source_model)) {
    derive_source_model_values(ps);
  }
  if (changed.count(Follows::finite_fault)) {
    FffParams& f = ps.f_ff_params;
    // Must come before derive_finite_fault(): with DeltaM = 1 the logarithm is 0 and the form
    // would divide by it. Other values of nlines_f_ff skip the test, so an unusable DeltaM can be
    // stored until 999 is chosen, and that choice brings the model back here.
    if (f.nlines_f_ff == 999 && !finite_fault_delta_m_usable(f)) {
      stop(
          " DeltaM (dm_f_ff) must be above 0 and not 1 with nlines_f_ff 999, whose "
          "single-equation form divides by log10(DeltaM); found DeltaM = " +
          shortest_float(f.dm_f_ff));
    }
    // A false return means that nlines_f_ff is not a form it knows.
    if (!derive_finite_fault(f)) {
      stop(format_text("A,1X,I4,1X,A", " nlines_f_ff = ", f.nlines_f_ff,
                       "is not a valid entry; QUITTING!!!"));
    }
  }
  // Under another option xi_gsprd keeps its old value, even when g1_gsprd or g2_gsprd changes.
  // Switching to option 6 later is itself a spreading change, so the value is recomputed before
  // that option can use it.
  if (changed.count(Follows::spreading) && ps.gsprd_params.i_gsprd_option == 6) {
    derive_xi_gsprd(ps.stafford_gsprd_params);
  }
  if (changed.count(Follows::highcut)) {
    const int t = ps.highcut_filter__params.itype_hcfilt;
    if (t < 0 || t > 2) stop(" ERROR: itype_hcfilt /= 0, 1, or 2; QUITTING!!");
  }
  // A time-domain model skips the range check of osc_crrctn as well as the files, in line with a
  // read with td=True, which does not open them.
  if (changed.count(Follows::rv_tables) && !time_domain) {
    const int o = ps.rv.osc_crrctn;
    if (o < 0 || o > 5) stop(" osc_crrctn must be from 0 to 5; found " + std::to_string(o));
    // Both files are read for 3, 4 and 5 alike, so both names must be usable whichever of the
    // three is chosen. Below 3 the tables stay as they were copied from the old model.
    if (o >= 3) {
      // The names sit in blank-padded buffers; the padding is taken off so that it does not become
      // part of the file name.
      auto name = [](const std::string& s) {
        const auto end = s.find_last_not_of(' ');
        return end == std::string::npos ? std::string() : s.substr(0, end + 1);
      };
      read_trms4osc_file("WNA", name(ps.trms4osc_files.trms4osc_wna_file), ps.kw12wna_pars);
      read_trms4osc_file("ENA", name(ps.trms4osc_files.trms4osc_ena_file), ps.kw12ena_pars);
    }
  }
}

// os.fspath() accepts a str or a path object such as pathlib.Path, and raises TypeError for
// anything that is not a path.
std::string fspath(const py::object& path) {
  return py::module_::import("os").attr("fspath")(path).cast<std::string>();
}

PyModel read_model(const py::object& path, bool td) {
  PyModel m;
  // Calls into Python, so it has to be done before the GIL is released below.
  m.path = fspath(path);
  m.time_domain = td;
  auto ps = std::make_shared<Model>();
  std::ostringstream notices;
  {
    // Other Python threads can run while the file is read. The reader is given C++ objects only,
    // as no Python object may be touched in this block. If it throws, the guard takes the GIL back
    // during unwinding, before the exception is turned into a Python error.
    py::gil_scoped_release release;
    get_params(*ps, m.path, td, notices);
  }
  // Splits the notices into one entry per line; when the reader wrote nothing the list stays
  // empty.
  std::istringstream lines(notices.str());
  for (std::string line; std::getline(lines, line);) m.notices.push_back(line);
  // From here on the parameters are reachable only through a pointer to const, which is what lets
  // several Python objects and threads share them.
  m.ps = std::move(ps);
  return m;
}

// Returns a reference into the table, which must outlive its use. An unknown name raises
// TypeError, as Python does for an unexpected keyword argument.
const Field& field_named(const Fields& fields, const std::string& name) {
  for (const Field& f : fields) {
    if (f.name == name) return f;
  }
  throw py::type_error("replace() got an unknown field '" + name + "'");
}

py::object get_field(const PyModel& m, const Field& f) {
  if (f.td_only && !m.time_domain) {
    // AttributeError is the type that makes hasattr() return False and getattr() use its default
    // for a field this model does not have.
    throw py::attribute_error("field '" + f.name +
                              "' is read only from a time-domain params file: Model.read(path, "
                              "td=True)");
  }
  return f.get(*m.ps);
}

PyModel replace_fields(const Fields& fields, const PyModel& m, const py::kwargs& changes) {
  // Everything below works on this copy. Any throw drops it, so a failed replace() leaves the old
  // model intact and no half-changed model gets out.
  auto ps = std::make_shared<Model>(*m.ps);
  std::set<Follows> changed;
  std::map<std::string, std::size_t> table_lengths;  // count field -> new length
  std::set<std::string> tables_given;

  // The stress of the programs' stress lists: one stress at every magnitude.
  if (changes.contains("stress")) {
    // Checked before anything is written: stress sets istress_model, stressc and stress_slope
    // itself at the end, and would silently override a value given for them in the same call.
    for (const char* n : {"istress_model", "scoeff01", "scoeff02", "scoeff03", "scoeff04",
                          "stressc", "stress_slope"}) {
      if (changes.contains(n)) {
        throw py::type_error(std::string("replace() takes stress or ") + n + ", not both");
      }
    }
    const int numsource = ps->source_shape_params.numsource;
    // Looks at the numsource the new model will have, since the loop that stores it has not run
    // yet. From a model with numsource 5, replace(stress=50, numsource=1) passes, while
    // numsource=5 given together with stress stops whatever the old value was.
    const int new_numsource =
        changes.contains("numsource") ? to_integer("numsource", changes["numsource"]) : numsource;
    // Both ends count: 3 and 10 stop, while 1, 2 and 11 to 13 go on.
    if (new_numsource >= 3 && new_numsource <= 10) {
      stop(format_text("A,1X,I2,A", " Cannot specify stress for source number ",
                       new_numsource, "; QUITTING"));
    }
  }

  for (auto item : changes) {
    const std::string name = item.first.cast<std::string>();
    // It has no row in the field table, so field_named() would call it unknown; it is applied
    // after the loop.
    if (name == "stress") continue;
    const Field& f = field_named(fields, name);
    if (f.td_only && !m.time_domain) {
      throw py::type_error("field '" + name + "' belongs to a time-domain params file");
    }
    if (!f.set) {
      throw py::type_error("field '" + name + "' is derived by the reader and cannot be set");
    }
    if (!f.count.empty()) {
      const std::size_t len = f.length(item.second);
      // The first table given for a count records its length, and later ones are compared with it:
      // famp with 3 values and amp with 4 is an error, whichever comes first. Without this the
      // last setter would decide the count for both.
      auto [it, fresh] = table_lengths.emplace(f.count, len);
      if (!fresh && it->second != len) {
        throw py::value_error("the tables counted by " + f.count +
                              " must be given with the same length");
      }
      tables_given.insert(name);
    }
    // The setter checks the value by itself; checks that involve several fields wait for
    // rederive(), so the order of the keyword arguments does not matter to them.
    f.set(*ps, item.second);
    changed.insert(f.follows);
  }
  // A table whose length changes takes its companions along.
  for (const auto& [count, len] : table_lengths) {
    for (const Field& f : fields) {
      if (f.count != count || tables_given.count(f.name)) continue;
      // The old length is taken from the old model, because the setters have already written the
      // new count into the copy. With namps 5, giving famp 3 values without amp is an error (5 to
      // 3), but giving it 5 values leaves amp as it is. A new nsegs needs all four of rlow, a_s,
      // b_s and m_s.
      const std::size_t old_len = py::len(f.get(*m.ps));
      if (old_len != len) {
        throw py::value_error("field '" + f.name + "' must be given too: " + count +
                              " changes from " + std::to_string(old_len) + " to " +
                              std::to_string(len));
      }
    }
  }
  if (changes.contains("stress")) {
    auto& st = ps->stress_specification_params;
    // These three values are written directly and nothing is added to changed, so stress by itself
    // starts no derivation, and scoeff01 keeps its old value.
    st.istress_model = 1;
    st.stressc = to_real("stress", changes["stress"]);
    // Uses the name "stress" for both the bound and the message, so the error names the argument
    // the caller typed; the value must be above 0 bars.
    check_bound("stress", st.stressc);
    // With a slope of 0 the logarithm of the stress does not vary with magnitude, so stressc holds
    // everywhere.
    st.stress_slope = 0.0f;
  }

  // Runs once, after every setter, so derived values are made from the complete set of new inputs.
  rederive(*ps, changed, m.time_domain);
  // The path still names the file first read, though the fields may now differ from it. The
  // notices are not carried over, as they belong to that reading.
  PyModel out;
  out.ps = std::move(ps);
  out.path = m.path;
  out.time_domain = m.time_domain;
  return out;
}

}  // namespace
}  // namespace tremo::python

PYBIND11_MODULE(_core, m) {
  using namespace tremo::python;
  m.doc() = "The seismological model of a params file, read by the TREMO programs' own reader.";
  // The suite's version (the programs' --version) and the version the banner of every run shows.
  m.attr("__version__") = TREMO_VERSION;
  m.attr("banner_version") = tremo::kTremoVersion;

  // A stop of the programs' checks: a ValueError whose message is the stop as one sentence,
  // with the console text of the stop kept in its attribute `console`.
  m.attr("TremoError") = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
      "tremo.TremoError",
      "A stop of the programs' checks (a ValueError). str(error) is the stop as one sentence; "
      "error.console is the text the programs write to the console for it.",
      PyExc_ValueError, nullptr));
  // The translator is stored as a plain function pointer, so this lambda can capture nothing. An
  // exception other than ProgramStop leaves the try block again and goes on to the next
  // translator.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const tremo::ProgramStop& e) {
      // Looked up through the module each time, since the type cannot be captured.
      py::object type = py::module_::import("tremo._core").attr("TremoError");
      py::object error = type(stop_sentence(e.text()));
      error.attr("console") = py::str(e.text());
      // Sets the finished instance, not the type with a message, so that the console attribute is
      // still there when Python catches the error.
      PyErr_SetObject(type.ptr(), error.ptr());
    }
  });
  m.def("_stop_sentence", &stop_sentence, py::arg("console"),
        "The console text of a stop as one sentence (the message of TremoError).");

  // The table is built once and held by shared pointer; the bound functions that capture it keep
  // it alive for as long as Python can call them.
  auto fields = std::make_shared<const Fields>(make_fields());

  // dynamic_attr lets Python code hang attributes of its own on a model object. The fields stay
  // read-only properties, and the parameters behind them are const.
  py::class_<PyModel> model(m, "Model", py::dynamic_attr(), R"doc(
The seismological model of a params file (source, path, site, filters, RV and TD settings).

Make one with Model.read(path, td=False); read its fields by their params-file names
(model.rho, model.akappa, model.famp, ...); derive a changed model with
model.replace(stress=50.0, akappa=0.02) (also spelled model.with_). A model never changes.
)doc");

  model.def_static("read", &read_model, py::arg("path"), py::arg("td") = false,
                   R"doc(Reads a params file through the programs' reader.

td=True reads the time-domain window and timing lines at the end of the file, as tracesweep does,
and never opens the Trms4osc files. A stop of the reader (outdated date, unreadable line, ...)
raises TremoError with the reader's message.)doc");

  // Each property captures the shared table and an index, not the reference f, so it also owns a
  // share of the table it reads from.
  for (std::size_t i = 0; i < fields->size(); ++i) {
    const Field& f = (*fields)[i];
    model.def_property_readonly(
        f.name.c_str(), [fields, i](const PyModel& self) { return get_field(self, (*fields)[i]); },
        f.doc.c_str());
  }
  // Reads the same number as stressc. Having no row in the table, it does not appear in fields or
  // to_dict().
  model.def_property_readonly(
      "stress",
      [](const PyModel& self) { return single(self.ps->stress_specification_params.stressc); },
      "stress parameter at the reference magnitude (bars), stressc; the stress at every magnitude "
      "when stress_slope is 0. replace(stress=s) sets one stress s at every magnitude, as the "
      "programs' stress lists do");
  model.def_property_readonly(
      "path", [](const PyModel& self) { return self.path; },
      "the params file the model was read from");
  model.def_property_readonly(
      "time_domain", [](const PyModel& self) { return self.time_domain; },
      "True when read with td=True (window and timing lines read)");
  model.def_property_readonly(
      "notices", [](const PyModel& self) { return self.notices; },
      "console notices of the reader (e.g. nslope adjusted)");
  model.def_property_readonly(
      "fields",
      [fields](const PyModel& self) {
        py::list names;
        // The same condition as in to_dict(), so that the names here and the keys there agree.
        for (const auto& f : *fields) {
          if (!f.td_only || self.time_domain) names.append(f.name);
        }
        return py::tuple(names);
      },
      "names of the fields this model has, in the order of the params file");
  model.def(
      "to_dict",
      [fields](const PyModel& self) {
        // Derived fields are included, so the whole dict cannot be handed back to replace(), which
        // refuses them. The time-domain test stands here because get_field() would raise an error
        // for those fields where leaving them out is wanted.
        py::dict d;
        for (const auto& f : *fields) {
          if (!f.td_only || self.time_domain) d[py::str(f.name)] = f.get(*self.ps);
        }
        return d;
      },
      "every field by name");
  // One function bound under two names below, so replace and with_ cannot drift apart.
  auto replace = [fields](const PyModel& self, const py::kwargs& changes) {
    return replace_fields(*fields, self, changes);
  };
  const char* replace_doc = R"doc(A new model with the given fields changed.

Fields are given by name (akappa=0.02, Qr1=150.0, famp=[...], amp=[...]); a table sets its count
(famp and amp set namps and must be given together when the count changes). stress=s sets one
stress at every magnitude (istress_model 1, stressc s, stress_slope 0), as the programs' stress
lists do. The values the reader derives (stressc from scoeff01 with istress_model 1, the
finite-fault hinge, mag4eps1, xi_gsprd, the Trms4osc tables) follow the changed fields, and the
reader's checks apply (TremoError with its message).)doc";
  model.def("replace", replace, replace_doc);
  model.def("with_", replace, replace_doc);
  add_engine_methods(m, model);
  add_rvt_functions(m);
  // Gives, for example, <tremo.Model 'a.params' td: My title>. Python's repr() quotes the path,
  // and the title loses its padding; an all-blank title leaves nothing after the colon and its
  // blank.
  model.def("__repr__", [](const PyModel& self) {
    const std::string& t = self.ps->title.title;
    const auto end = t.find_last_not_of(' ');
    return "<tremo.Model " + py::repr(py::str(self.path)).cast<std::string>() +
           (self.time_domain ? " td" : "") + ": " +
           (end == std::string::npos ? std::string() : t.substr(0, end + 1)) + ">";
  });
}
