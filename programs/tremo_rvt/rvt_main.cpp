/*
 * Turns a command line into one of two calculations: peak motions and response spectrum from a
 * Fourier spectrum, or, with --inverse, a Fourier spectrum that fits a target response spectrum.
 * parse() fills and cross-checks an RvtOptions, and run() relies on those checks when it
 * dereferences optional values. Both directions read their input files and compute before they
 * open an output file, so a bad input leaves no new output behind. Results go to `out` or to named
 * files, messages to `err`. Errors travel as exceptions that rvt_main turns into exit statuses.
 */
#include "tremo_rvt/rvt_main.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

#include "model/params_reader.h"
#include "run/output_file.h"
#include "run/stop.h"
#include "rvt/inverse.h"
#include "rvt/rvt.h"
#include "tremo_rvt/columns_file.h"
#include "sweep/trms4osc_table.h"

#ifndef TREMO_VERSION
// Stands in when the build defines no version; --version then prints "unknown".
#define TREMO_VERSION "unknown"
#endif

namespace tremo {
namespace {

constexpr int kBadCommandLine = 2;

// Written by hand, apart from the option chain in parse(): an option, default or accepted name
// changed there has to be changed here too.
const char* const kUsage =
    "Usage: tremo-rvt FAS_FILE --duration SECONDS --periods T1,T2,... [options]\n"
    "Random-vibration PGA, PGV and response spectrum of the acceleration Fourier amplitude\n"
    "spectrum in FAS_FILE (two columns: frequency in Hz, amplitude in cm/s; '#' lines skipped).\n"
    "  --duration S          ground-motion duration (s), > 0\n"
    "  --periods T1,T2,...   oscillator periods (s), > 0, in the order of the output rows\n"
    "  --periods-file FILE   more periods, from a file (numbers separated by blanks, commas or\n"
    "                        lines), after those of --periods\n"
    "  --damping Z           oscillator damping ratio, 0 < Z < 1 (default 0.05)\n"
    "  --peak-factor NAME    vanmarcke (default), clh, davenport, dk85, toro-mcguire\n"
    "  --osc-correction NAME none (default), cubic, liu-pezeshk, trms4osc\n"
    "  --trms4osc FILE       a Trms4osc coefficient file (twice: the mean of two tables);\n"
    "                        with --osc-correction trms4osc, which also needs\n"
    "  --magnitude M --distance R   the magnitude and distance (km) of the table\n"
    "  -o OUT.csv            write the CSV to OUT.csv (default: standard output)\n"
    "Inverse: tremo-rvt --inverse TARGET_FILE --duration S [options] writes a Fourier spectrum\n"
    "(frequency_hz,fas_cm_s) whose response spectrum meets the target's (two columns: period\n"
    "in s and PSA in cm/s^2, or in g with --units g); it takes --damping, --peak-factor,\n"
    "--osc-correction (and the Trms4osc options) as above and\n"
    "  --tolerance X         the largest relative misfit sought (default 0.001)\n"
    "  --fit FIT.csv         the achieved PSA beside the target, a period a line\n"
    "  -h, --help            this text;  --version  the version\n"
    "Forward output columns: motion,period_s,damping,value (cm/s^2 for PGA and PSA, cm/s for PGV),\n"
    "psa_g,psv_cm_s,sd_cm,peak_factor,rms,rms_duration_s,n_zero,n_extrema,bandwidth,\n"
    "m0,m1,m2,m4,status. Manual: docs/rvt.md.\n"
    "Exit status: 0 done, 1 a bad input file, 2 a bad command line.\n";

// A bad command line: the message (without the program's name) and exit status 2.
struct BadUsage {
  // rvt_main writes "tremo-rvt: " before this text and " (try --help)" after it, so it carries
  // neither a prefix nor a closing full stop.
  std::string text;
};

// The whole text must be one finite number. For --duration 10s the conversion halts at the "s",
// parse_number returns false and the message reads: --duration needs a duration in s, not "10s".
// Ranges are left to the caller.
double number_option(const std::string& option, const std::string& text, const char* expected) {
  double v = 0;
  if (!parse_number(text, v)) throw BadUsage{option + " needs " + expected + ", not \"" + text + "\""};
  return v;
}

// Works in two passes: the first only looks for empty items between commas, the second splits and
// converts. The first is needed because split_fields drops empty fields silently.
std::vector<double> number_list(const std::string& option, const std::string& text) {
  // Every item between two commas is a number: "1,,2" is a slip, not the list 1,2.
  for (std::size_t begin = 0;; ) {
    // For "1,,2" the first turn finds the comma at 1 and the item "1"; the second begins at 2,
    // finds a comma there too and has an empty item, which is refused. A trailing comma fails
    // likewise on the last turn.
    const std::size_t comma = text.find(',', begin);
    const std::string item = text.substr(begin, comma == std::string::npos ? comma : comma - begin);
    // The test for a comma lets a wholly blank text through, so that it gets the "needs a list of
    // numbers" message below instead of this one.
    if (item.find_first_not_of(" \t") == std::string::npos && text.find(',') != std::string::npos)
      throw BadUsage{option + " has an empty item in \"" + text + "\""};
    if (comma == std::string::npos) break;
    begin = comma + 1;
  }
  std::vector<double> out;
  // Blanks separate numbers as well as commas do, so a quoted "0.1, 0.2 1" gives three periods.
  for (const std::string& f : split_fields(text)) out.push_back(number_option(option, f, "numbers"));
  if (out.empty()) throw BadUsage{option + " needs a list of numbers, as 0.1,0.2,1"};
  return out;
}

// Ten significant digits, used for the CSV fields and for values quoted in messages: 0.1 gives
// "0.1", a third gives "0.3333333333". The longest results, such as "-1.234567891e-308" with 17
// characters, fit the buffer easily.
std::string fmt(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.10g", v);
  return b;
}

// Three significant digits, for messages.
std::string short_fmt(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.3g", v);
  return b;
}

// Parses the command line; nullopt when the run is over (help or version written).
std::optional<RvtOptions> parse(int argc, char** argv, std::ostream& out) {
  // Duration, magnitude and distance stay empty until given, which is how the checks after the
  // loop tell a missing option from one given as 0.
  RvtOptions o;
  // An option of one value given twice is refused, as in the other programs (--periods and
  // --trms4osc add to what is given before).
  std::map<std::string, std::string> given;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    // Takes the next argument as the value and moves `a` past it, so it must be called once per
    // option. The value is not inspected for a leading dash: in "--magnitude -1" the "-1" is the
    // magnitude and is never looked up as an option.
    auto value = [&]() -> std::string {
      if (a + 1 >= argc) throw BadUsage{arg + " needs a value"};
      const std::string v = argv[++a];
      if (arg != "--periods" && arg != "--trms4osc") {
        // emplace leaves an existing entry alone, so on a repeat at->second is still the first
        // value and the message can quote both.
        const auto [at, first] = given.emplace(arg, v);
        if (!first)
          throw BadUsage{"option \"" + arg + "\" given twice (\"" + at->second + "\" and \"" + v +
                         "\")"};
      }
      return v;
    };
    // Ends the parse at once: later arguments are not looked at, and the checks for required
    // options are not reached. A bad argument standing earlier has already thrown.
    if (arg == "-h" || arg == "--help") {
      out << kUsage;
      return std::nullopt;
    } else if (arg == "--version") {
      out << "tremo-rvt, TREMO version " << TREMO_VERSION << '\n';
      return std::nullopt;
    } else if (arg == "--duration") {
      o.duration = number_option(arg, value(), "a duration in s");
      if (!(*o.duration > 0))
        throw BadUsage{"--duration needs a duration > 0 s, not " + fmt(*o.duration)};
    } else if (arg == "--periods") {
      for (double t : number_list(arg, value())) o.periods.push_back(t);
    } else if (arg == "--periods-file") {
      o.periods_file = value();
    } else if (arg == "--damping") {
      o.damping = number_option(arg, value(), "a damping ratio");
      if (!(o.damping > 0 && o.damping < 1))
        throw BadUsage{"--damping needs a ratio between 0 and 1, not " + fmt(o.damping)};
    } else if (arg == "--peak-factor") {
      o.peak_factor = value();
    } else if (arg == "--osc-correction") {
      o.osc_correction = value();
    } else if (arg == "--trms4osc") {
      o.trms4osc_files.push_back(value());
    } else if (arg == "--magnitude") {
      o.magnitude = number_option(arg, value(), "a magnitude");
    } else if (arg == "--distance") {
      o.distance_km = number_option(arg, value(), "a distance in km");
    } else if (arg == "-o") {
      o.output = value();
    } else if (arg == "--inverse") {
      o.inverse_target = value();
    } else if (arg == "--units") {
      const std::string u = value();
      if (u != "g" && u != "cgs") throw BadUsage{"--units must be g or cgs, not \"" + u + "\""};
      o.units_g = u == "g";
    } else if (arg == "--tolerance") {
      o.tolerance = number_option(arg, value(), "a relative misfit");
      if (!(o.tolerance > 0 && o.tolerance < 1))
        throw BadUsage{"--tolerance needs a relative misfit between 0 and 1, not " + fmt(o.tolerance)};
    } else if (arg == "--fit") {
      o.fit_file = value();
    } else if (arg.size() > 1 && arg[0] == '-') {
      // Must stay after the known options, as it catches whatever else begins with a dash. A lone
      // "-" has size 1 and falls through to be taken as a file name.
      throw BadUsage{"unknown option \"" + arg + "\""};
    } else if (o.fas_file.empty()) {
      o.fas_file = arg;
    } else {
      throw BadUsage{"one FAS_FILE only, not also \"" + arg + "\""};
    }
  }
  // Checks that involve several options wait until the loop is over, because options may come in
  // any order.
  const bool inverse = !o.inverse_target.empty();
  if (inverse) {
    if (!o.fas_file.empty())
      throw BadUsage{"--inverse takes its targets from TARGET_FILE, not also \"" + o.fas_file + "\""};
    if (!o.periods.empty() || !o.periods_file.empty())
      throw BadUsage{"--inverse takes its periods from TARGET_FILE, not --periods"};
  } else {
    if (o.units_g || !o.fit_file.empty())
      throw BadUsage{"--units and --fit go with --inverse"};
    if (o.fas_file.empty()) throw BadUsage{"give the Fourier spectrum file FAS_FILE"};
  }
  if (!o.duration) throw BadUsage{"give the ground-motion duration with --duration SECONDS"};
  if (!inverse && o.periods.empty() && o.periods_file.empty())
    throw BadUsage{"give the periods with --periods T1,T2,... or --periods-file FILE"};
  for (double t : o.periods)
    if (!(t > 0)) throw BadUsage{"--periods needs periods > 0 s, not " + fmt(t)};
  // The accepted names come from the rvt library, but the message below spells them out, so a
  // method added there needs its name added to this text and to kUsage.
  bool known = false;
  for (std::string_view n : rvt::peak_factor_names()) known = known || n == o.peak_factor;
  if (!known)
    throw BadUsage{"--peak-factor must be vanmarcke, clh, davenport, dk85 or toro-mcguire, not \"" +
                   o.peak_factor + "\""};
  const bool table = o.osc_correction == "trms4osc";
  if (!table && o.osc_correction != "none" && o.osc_correction != "cubic" &&
      o.osc_correction != "liu-pezeshk")
    throw BadUsage{"--osc-correction must be none, cubic, liu-pezeshk or trms4osc, not \"" +
                   o.osc_correction + "\""};
  // Comes before the test of the distance's sign, which dereferences distance_km, and guarantees
  // the values that Settings and run() dereference later.
  if (table && (o.trms4osc_files.empty() || !o.magnitude || !o.distance_km))
    throw BadUsage{"--osc-correction trms4osc needs --trms4osc FILE, --magnitude M and --distance R"};
  // The converse rule: table options without the table correction are refused, so that they are
  // not ignored in silence.
  if (!table && (!o.trms4osc_files.empty() || o.magnitude || o.distance_km))
    throw BadUsage{"--trms4osc, --magnitude and --distance go with --osc-correction trms4osc"};
  if (o.trms4osc_files.size() > 2) throw BadUsage{"--trms4osc may be given at most twice"};
  if (table && !(*o.distance_km > 0))
    throw BadUsage{"--distance needs a distance > 0 km, not " + fmt(*o.distance_km)};
  // Collects the files this run reads, so that each output can be compared with them before
  // anything is opened. Writing over an input would destroy the user's data.
  std::vector<std::string> inputs = {inverse ? o.inverse_target : o.fas_file};
  if (!o.periods_file.empty()) inputs.push_back(o.periods_file);
  for (const std::string& f : o.trms4osc_files) inputs.push_back(f);
  for (const std::string* out : {&o.output, &o.fit_file}) {
    if (out->empty()) continue;
    for (const std::string& in : inputs)
      if (same_file(*out, in))
        throw BadUsage{"the output \"" + *out + "\" would replace the input \"" + in + "\""};
  }
  // The two files are written one after the other, so under a shared name the fit would take the
  // place of the spectrum.
  if (!o.output.empty() && !o.fit_file.empty() && same_file(o.output, o.fit_file))
    throw BadUsage{"-o and --fit name the same file \"" + o.output + "\""};
  return o;
}

rvt::SampledSpectrum read_spectrum(const std::string& file) {
  const std::string role = "Fourier spectrum file";
  // Asking for exactly two columns is what makes values[0] and values[1] valid in the loop.
  const auto rows = read_columns_file(file, role, 2,
                                      "two numbers, frequency (Hz) and Fourier amplitude (cm/s)");
  std::vector<double> f, a;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double fi = rows[i].values[0], ai = rows[i].values[1];
    // Ends the run through stop_program; the checks count on it not returning, since the row is
    // stored right after them.
    auto bad = [&](const std::string& what) {
      stop_program(" The " + role + " \"" + file + "\", line " + std::to_string(rows[i].line) +
                   ": " + what + "; QUITTING");
    };
    if (!(fi > 0)) bad("the frequency must be > 0 Hz, not " + fmt(fi));
    // f holds the rows accepted so far, so f.back() is the previous frequency. With 0.1, 0.2, 0.2
    // the third row stops the run, as equal frequencies are refused too.
    if (i > 0 && !(fi > f.back()))
      bad("the frequencies must increase strictly, but " + fmt(fi) + " follows " + fmt(f.back()));
    if (ai < 0) bad("the amplitude must be >= 0, not " + fmt(ai));
    f.push_back(fi);
    a.push_back(ai);
  }
  if (f.size() < 2)
    stop_program(" The " + role + " \"" + file + "\" holds " + std::to_string(f.size()) +
                 " frequencies; at least two are needed; QUITTING");
  return rvt::SampledSpectrum(f, a);
}

std::vector<double> read_periods(const std::string& file) {
  const std::string role = "periods file";
  std::vector<double> out;
  // A column count of 0 accepts lines of differing lengths, and the rows are joined in reading
  // order: lines "0.1 0.2" and "1" give 0.1, 0.2, 1.
  for (const ColumnRow& row : read_columns_file(file, role, 0, "periods (s), numbers > 0")) {
    for (double t : row.values) {
      if (!(t > 0))
        stop_program(" The " + role + " \"" + file + "\", line " + std::to_string(row.line) +
                     ": periods must be > 0 s, not " + fmt(t) + "; QUITTING");
      out.push_back(t);
    }
  }
  // Reached with an empty list when the file has only comments, blank lines or a header.
  if (out.empty()) stop_program(" The " + role + " \"" + file + "\" holds no period; QUITTING");
  return out;
}

// The fields are written in the order of the header, so a column added or moved must change in
// both. A quantity that does not apply keeps its comma and is left empty; a PGV row starts like
// "PGV,,,12.3,,,,3.1", without period, damping, psa_g, psv or sd.
void write_csv(std::ostream& o, const std::vector<rvt::RvValue>& values) {
  o << "motion,period_s,damping,value,psa_g,psv_cm_s,sd_cm,peak_factor,rms,rms_duration_s,"
       "n_zero,n_extrema,bandwidth,m0,m1,m2,m4,status\n";
  for (const rvt::RvValue& v : values) {
    const bool osc = v.motion == rvt::Motion::psa, ok = v.status != rvt::Status::no_table_value;
    o << (v.motion == rvt::Motion::pga ? "PGA" : v.motion == rvt::Motion::pgv ? "PGV" : "PSA");
    o << ',' << (osc ? fmt(v.period_s) : "") << ',' << (osc ? fmt(v.damping) : "");
    // Leaves the field empty if the column does not suit the motion or the table gave no value.
    // The moments below bypass it and are written for every row.
    auto put = [&](bool have, double x) { o << ',' << (have && ok ? fmt(x) : ""); };
    put(true, v.value);
    put(v.motion != rvt::Motion::pgv, v.psa_g);
    put(osc, v.psv);
    put(osc, v.sd);
    put(true, v.peak_factor);
    put(true, v.rms);
    put(true, v.rms_duration);
    put(true, v.n_zero);
    put(true, v.n_extrema);
    put(true, v.bandwidth);
    o << ',' << fmt(v.moments.m0) << ',' << fmt(v.moments.m1) << ',' << fmt(v.moments.m2) << ','
      << fmt(v.moments.m4) << ',' << rvt::name_of(v.status) << '\n';
  }
}

// Gathers the rows with status `s` into a single line, for instance "PGA, PGV, T = 0.2 s", and
// writes nothing when there are none.
void warn_rows(std::ostream& err, const std::vector<rvt::RvValue>& values, rvt::Status s,
               const std::string& what) {
  std::string list;
  for (const rvt::RvValue& v : values) {
    if (v.status != s) continue;
    list += list.empty() ? "" : ", ";
    list += v.motion == rvt::Motion::pga ? "PGA" : v.motion == rvt::Motion::pgv ? "PGV"
                                                                                 : "T = " + fmt(v.period_s) + " s";
  }
  if (!list.empty()) err << "tremo-rvt: warning: " << what << ": " << list << '\n';
}

// The peak-factor method and correction of the command line (the Trms4osc tables read and
// adapted here, kept alive by the object).
struct Settings {
  // Null unless the trms4osc correction is chosen; run() uses that to decide whether the table
  // warning can apply.
  std::unique_ptr<Trms4oscTables> table;
  // The correction is built from the address of the table above, so a Settings object must outlive
  // the calculations that use rv. Declared after `table`, it is also destroyed before it.
  rvt::RvSettings rv;

  // Expects options that passed parse(): the method names are known, and with trms4osc the
  // magnitude and distance are present.
  explicit Settings(const RvtOptions& o) {
    rv.peak_factor = &rvt::peak_factor_method(o.peak_factor);
    if (o.osc_correction == "trms4osc") {
      table = std::make_unique<Trms4oscTables>(o.trms4osc_files, *o.magnitude, *o.distance_km);
      rv.correction = rvt::oscillator_correction("table", &table->table());
    } else {
      rv.correction = rvt::oscillator_correction(o.osc_correction);
    }
  }
};

// Writes `text` to the file `name` (its role naming it in messages), or to `out` when name is
// empty.
template <class Write>
void write_output(const std::string& name, const std::string& role, std::ostream& out,
                  Write&& write) {
  if (name.empty()) {
    write(out);
    return;
  }
  OutputFile file;
  if (!file.open(name, role)) stop_program(" Cannot create the " + role + " \"" + name + "\"; QUITTING");
  write(file);
  // Reached only when write has returned; an exception thrown while writing skips it.
  file.finish();
}

// Checks every target row, solves, writes the spectrum and the optional fit, then reports the
// misfit on `err`.
void run_inverse(const RvtOptions& o, std::ostream& out, std::ostream& err) {
  const std::string role = "target spectrum file";
  const auto rows = read_columns_file(o.inverse_target, role, 2,
                                      o.units_g ? "two numbers, period (s) and PSA (g)"
                                                : "two numbers, period (s) and PSA (cm/s^2)");
  std::vector<double> periods, psa;
  for (const ColumnRow& row : rows) {
    auto bad = [&](const std::string& what) {
      stop_program(" The " + role + " \"" + o.inverse_target + "\", line " +
                   std::to_string(row.line) + ": " + what + "; QUITTING");
    };
    if (!(row.values[0] > 0)) bad("the period must be > 0 s, not " + fmt(row.values[0]));
    if (!(row.values[1] > 0)) bad("the PSA must be > 0, not " + fmt(row.values[1]));
    // Compares with all earlier periods, not just the last, because the target's rows need not be
    // sorted. Only exactly equal values count as a repeat.
    for (std::size_t i = 0; i < periods.size(); ++i)
      if (periods[i] == row.values[0]) bad("the period " + fmt(row.values[0]) + " s is given twice");
    periods.push_back(row.values[0]);
    // From here on the target is in cm/s^2, whichever unit the file used; the fit file's headings
    // and the warning text depend on that.
    psa.push_back(o.units_g ? row.values[1] * rvt::kGravity : row.values[1]);
  }
  if (periods.size() < 2)
    stop_program(" The " + role + " \"" + o.inverse_target + "\" holds " +
                 std::to_string(periods.size()) + " periods; at least two are needed; QUITTING");
  const Settings settings(o);
  rvt::InverseSettings s;
  s.damping = o.damping;
  s.peak_factor = settings.rv.peak_factor;
  s.correction = settings.rv.correction;
  s.tolerance = o.tolerance;
  // `settings` has to stay in scope during this call, as the correction may rest on the table it
  // owns.
  const rvt::InverseResult r = rvt::inverse_rvt(periods, psa, *o.duration, s);
  write_output(o.output, "output file", out, [&](std::ostream& f) {
    f << "frequency_hz,fas_cm_s\n";
    for (std::size_t i = 0; i < r.freqs.size(); ++i) f << fmt(r.freqs[i]) << ',' << fmt(r.fas[i]) << '\n';
  });
  if (!o.fit_file.empty())
    write_output(o.fit_file, "fit file", out, [&](std::ostream& f) {
      f << "period_s,target_cm_s2,achieved_cm_s2,misfit\n";
      // The result's target, achieved and misfit are read with the index of `periods`, so the fit
      // lists the periods in the order of the target file.
      for (std::size_t i = 0; i < periods.size(); ++i)
        f << fmt(periods[i]) << ',' << fmt(r.target[i]) << ',' << fmt(r.achieved[i]) << ','
          << fmt(r.misfit[i]) << '\n';
    });
  // Compares magnitudes but keeps the sign for the message: misfits of 0.0004 and -0.0009 report
  // -0.09 %. Starting at 0 is valid because at least two periods are present, and a tie keeps the
  // earlier one.
  std::size_t worst = 0;
  for (std::size_t i = 0; i < periods.size(); ++i)
    if (std::abs(r.misfit[i]) > std::abs(r.misfit[worst])) worst = i;
  err << "tremo-rvt: inverse of " << periods.size() << " periods in " << r.iterations
      << " iterations; largest misfit " << short_fmt(100 * r.misfit[worst]) << " % at T = "
      << fmt(periods[worst]) << " s\n";
  // Failing to converge is only a warning: the files are already written and the exit status stays
  // 0.
  if (!r.converged) {
    err << "tremo-rvt: warning: no spectrum found meets the target within " << short_fmt(100 * o.tolerance)
        << " % at " << r.unmet.size() << " of the periods (the best fit is written):";
    // r.unmet holds indices into `periods`. Comparing with its last entry puts a semicolon after
    // each period but the last.
    for (std::size_t i : r.unmet)
      err << " T = " << fmt(periods[i]) << " s (achieved " << short_fmt(r.achieved[i]) << ", target "
          << short_fmt(r.target[i]) << " cm/s^2: misfit " << short_fmt(100 * r.misfit[i]) << " %)"
          << (i == r.unmet.back() ? "" : ";");
    err << '\n';
  }
}

void run(const RvtOptions& o, std::ostream& out, std::ostream& err) {
  if (!o.inverse_target.empty()) {
    run_inverse(o, out, err);
    return;
  }
  const rvt::SampledSpectrum fas = read_spectrum(o.fas_file);
  // Periods of the command line come first, then those of the file, and the PSA rows keep that
  // order.
  std::vector<double> periods = o.periods;
  if (!o.periods_file.empty())
    for (double t : read_periods(o.periods_file)) periods.push_back(t);
  const Settings settings(o);
  const rvt::RvSettings& s = settings.rv;
  std::vector<rvt::RvValue> values;
  // PGA and PGV lead the list, so they form the first two rows of the CSV whatever periods were
  // asked for.
  values.push_back(rvt::rv_value(fas, *o.duration, rvt::Response::pga(), s));
  values.push_back(rvt::rv_value(fas, *o.duration, rvt::Response::pgv(), s));
  // rv_psa fills this vector in place, so it is given one element per period beforehand.
  std::vector<rvt::RvValue> psa(periods.size());
  rvt::rv_psa(fas, *o.duration, periods, o.damping, s, psa);
  values.insert(values.end(), psa.begin(), psa.end());

  write_output(o.output, "output file", out, [&](std::ostream& f) { write_csv(f, values); });
  warn_rows(err, values, rvt::Status::zero_spectrum,
            "the spectrum's moments vanish (values 0, status \"zero spectrum\")");
  if (settings.table) {
    std::ostringstream where;
    where << "no Trms4osc table value at magnitude " << fmt(*o.magnitude) << " and distance "
          << fmt(*o.distance_km) << " km (values empty, status \"no table value\")";
    warn_rows(err, values, rvt::Status::no_table_value, where.str());
  }
}

}  // namespace

// Only parse() and its helpers throw BadUsage, so the first try block alone handles it. The second
// covers the calculation, where a ProgramStop brings its own exit status.
int rvt_main(int argc, char** argv, std::ostream& out, std::ostream& err) {
  std::optional<RvtOptions> options;
  try {
    options = parse(argc, argv, out);
  } catch (const BadUsage& bad) {
    err << "tremo-rvt: " << bad.text << " (try --help)\n";
    return kBadCommandLine;
  }
  // No options and no error means that the help or the version was written, which counts as
  // success.
  if (!options) return 0;
  try {
    run(*options, out, err);
    // Pushes buffered output through before success is returned.
    out.flush();
    return 0;
  } catch (const ProgramStop& stop) {
    err << stop.text() << '\n';
    return stop.exit_code();
  } catch (const rvt::ArgumentError& e) {
    // Adds the leading blank and the "QUITTING" that the program's stop messages already contain,
    // so that both kinds look alike.
    err << " " << e.what() << " QUITTING\n";
    return 1;
  }
}

}  // namespace tremo
