#include "td/gm_td.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "model/model_math.h"
#include "td/measures.h"
#include "td/oscillator.h"
#include "textio/fortran_format.h"
#include "parallel/ordered_runner.h"
#include "run/output_file.h"
#include "numerics/stats.h"
#include "run/stop.h"

namespace tremo {

namespace {

// The progress line of simulation isim of nsims: it starts with a carriage return, so that it
// overwrites the one before.
std::string progress_line(int isim, int nsims, int nper) {
  std::string text = format_text("3(A,I4),A", "+ Compute accelerogram # ", isim, " of ", nsims,
                                 " and rs at ", nper, " periods.");
  text.front() = '\r';
  return text;
}

// Values per line of "SD_sims.out": every period of a simulation stays on its one line.
std::string sd_sims_layout(const char* head, const char* group, int nper) {
  return std::string(head) + "," + std::to_string(std::max(410, nper)) + "(" + group + ")";
}

}  // namespace

std::string sd_sims_label(float per) {
  std::string label = "SD_______";
  if (per < 10.0f) {
    label.replace(4, 5, format_text("F5.3", per));
  } else if (per < 100.0f) {
    label.replace(3, 6, format_text("F6.3", per));
  } else {
    label.replace(2, 7, format_text("F7.3", per));
  }
  return label;
}

TdResults gm_td(const Model& model, const PreparedCase& p, const TdLayout& layout,
                RunState& run, TdScratch& scratch, std::span<const float> per, int nper,
                char sd_sims_flag, const std::string& sd_sims_path, int threads) {
  TdResults results;
  results.dur_source = layout.dur_source;
  results.dur_path = layout.dur_path;
  results.durex = layout.durex;
  const bool with_oscillators = std::toupper(static_cast<unsigned char>(sd_sims_flag)) == 'Y';
  const int nper_used = with_oscillators ? nper : 0;
  const TdsimParams& td = model.tdsim_params;
  const int nsims = td.nsims;
  const int npw2 = layout.npw2;
  const float dt = td.dt;
  const float damp = p.c.damp;
  std::ostream& console = scratch.sink.notices();

  OutputFile sd_sims;
  const bool sd_sims_file = with_oscillators && !sd_sims_path.empty();
  if (sd_sims_file) {
    if (!sd_sims.open(sd_sims_path, "spectral-displacement file")) {
      stop_program(" Cannot open " + sd_sims_path + " for writing; QUITTING");
    }
    std::vector<FmtValue> head{std::string_view("isim")};
    std::vector<std::string> labels;
    labels.reserve(static_cast<std::size_t>(nper_used));
    for (int j = 0; j < nper_used; ++j) labels.push_back(sd_sims_label(per[j]));
    for (const std::string& label : labels) head.emplace_back(std::string_view(label));
    sd_sims << format_fmt(sd_sims_layout("1X,A4", "4X,A9", nper_used), head);
  }

  const auto n_sims = static_cast<std::size_t>(std::max(nsims, 0));
  std::vector<float> pga4avg(n_sims), pgv4avg(n_sims), asqint4avg(n_sims);
  std::vector<float> dur75_5array(n_sims), dur95_5array(n_sims);
  // psv4avg[isim + nsims*j]: the simulation index varies fastest.
  std::vector<float> psv4avg(n_sims * static_cast<std::size_t>(nper_used));

  run.iseed = static_cast<int>(-std::fabs(td.seed));

  const auto n_series = static_cast<std::size_t>(npw2);
  std::vector<float> acc(n_series), vel(n_series), sq_int(n_series);
  ShapingTables& shaping = scratch.shaping;
  prepare_shaping(model, p, layout, shaping, &console);

  std::vector<float> omega(static_cast<std::size_t>(nper_used));
  for (int j = 0; j < nper_used; ++j) {
    omega[static_cast<std::size_t>(j)] = static_cast<float>(kTwoPi / per[j]);
  }
  std::vector<float> sd(static_cast<std::size_t>(nper_used));
  const std::string row_layout = sd_sims_layout("1X,I4", "1X,ES12.5", nper_used);
  std::vector<FmtValue> row;
  row.reserve(static_cast<std::size_t>(nper_used) + 1);

  const bool gaussian = td.iran_type == 0;
  const auto nnoise = static_cast<std::size_t>(layout.nstop - layout.nstart + 1);
  console << '\n';
  if (threads > 1 && nsims > 1) {
    // One simulation per slot: its series (the noise, then the accelerogram), its measures and
    // its row of the file.
    struct Simulation {
      int isim = 0;
      GaussianDraw gauss;  // Gaussian noise: the deviates drawn, the series made by a worker
      std::vector<float> acc, sd;
      float pga = 0, pgv = 0, asqint = 0, dur75 = 0, dur95 = 0;
      std::vector<FmtValue> row;
      std::string row_text;
    };
    // The velocity and squared-acceleration integral of each thread.
    struct Work {
      std::vector<float> vel, sq_int;
    };
    std::vector<Work> work(static_cast<std::size_t>(threads));
    int next = 1;
    run_in_order<Simulation>(
        threads, default_window(threads),
        [&](Simulation& s) {
          if (next > nsims) return false;
          s.isim = next++;
          s.acc.resize(n_series);
          if (gaussian) {
            s.gauss.draw(run.iseed, run.random, nnoise);
          } else {
            draw_noise(model, run, s.acc.data(), layout, shaping);
          }
          return true;
        },
        [&](Simulation& s, int w) {
          Work& t = work[static_cast<std::size_t>(w)];
          t.vel.resize(n_series);
          t.sq_int.resize(n_series);
          float* a = s.acc.data();
          if (gaussian) windowed_noise(s.gauss, a, layout, shaping);
          shape_noise(a, layout, shaping, dt);
          acc2vd(a, npw2, dt, 0.0f, t.vel.data());
          accsqint(a, npw2, dt, t.sq_int.data());
          const SignificantDurations d = significant_durations(t.sq_int.data(), npw2, dt);
          s.dur75 = d.dur_75_05;
          s.dur95 = d.dur_95_05;
          float lo = 0.0f, hi = 0.0f;
          mnmax(a, 1, npw2, 1, lo, hi);
          s.pga = std::max(std::fabs(lo), std::fabs(hi));
          mnmax(t.vel.data(), 1, npw2, 1, lo, hi);
          s.pgv = std::max(std::fabs(lo), std::fabs(hi));
          s.asqint = t.sq_int[n_series - 1];
          if (with_oscillators) {
            s.sd.resize(static_cast<std::size_t>(nper_used));
            rs_calc_many(a, npw2, omega.data(), nper_used, damp, dt, s.sd.data());
            s.row.clear();
            s.row.emplace_back(s.isim);
            for (float v : s.sd) s.row.emplace_back(v);
            s.row_text = format_fmt(row_layout, s.row);
          }
        },
        [&](Simulation& s) {
          console << progress_line(s.isim, nsims, nper) << std::flush;
          const auto k = static_cast<std::size_t>(s.isim - 1);
          dur75_5array[k] = s.dur75;
          dur95_5array[k] = s.dur95;
          pga4avg[k] = s.pga;
          pgv4avg[k] = s.pgv;
          asqint4avg[k] = s.asqint;
          if (with_oscillators) {
            for (int j = 0; j < nper_used; ++j) {
              const auto jj = static_cast<std::size_t>(j);
              psv4avg[k + n_sims * jj] =
                  static_cast<float>(static_cast<double>(s.sd[jj]) * omega[jj]);
            }
            if (sd_sims_file) sd_sims << s.row_text;
          }
          if (scratch.observer != nullptr) {
            scratch.observer->simulation(s.isim, std::span<const float>(s.acc), dt,
                                         std::span<const float>(s.sd));
          }
        });
  } else {
    GaussianDraw gauss;  // the Gaussian noise of a simulation, drawn in bulk
    for (int isim = 1; isim <= nsims; ++isim) {
      console << progress_line(isim, nsims, nper) << std::flush;

      if (gaussian) {
        gauss.draw(run.iseed, run.random, nnoise);
        windowed_noise(gauss, acc.data(), layout, shaping);
        shape_noise(acc.data(), layout, shaping, dt);
      } else {
        acc_ts(model, run, acc.data(), layout, shaping);
      }
      acc2vd(acc.data(), npw2, dt, 0.0f, vel.data());
      accsqint(acc.data(), npw2, dt, sq_int.data());

      const auto k = static_cast<std::size_t>(isim - 1);
      const SignificantDurations dur = significant_durations(sq_int.data(), npw2, dt);
      dur75_5array[k] = dur.dur_75_05;
      dur95_5array[k] = dur.dur_95_05;
      float vmin = 0.0f, vmax = 0.0f;
      mnmax(acc.data(), 1, npw2, 1, vmin, vmax);
      pga4avg[k] = std::max(std::fabs(vmin), std::fabs(vmax));
      mnmax(vel.data(), 1, npw2, 1, vmin, vmax);
      pgv4avg[k] = std::max(std::fabs(vmin), std::fabs(vmax));
      asqint4avg[k] = sq_int[n_series - 1];

      if (with_oscillators) {
        rs_calc_many(acc.data(), npw2, omega.data(), nper_used, damp, dt, sd.data());
        row.clear();
        row.emplace_back(isim);
        for (int j = 0; j < nper_used; ++j) {
          const auto jj = static_cast<std::size_t>(j);
          psv4avg[k + n_sims * jj] = static_cast<float>(static_cast<double>(sd[jj]) * omega[jj]);
          row.emplace_back(sd[jj]);
        }
        if (sd_sims_file) sd_sims << format_fmt(row_layout, row);
      }
      if (scratch.observer != nullptr) {
        scratch.observer->simulation(isim, std::span<const float>(acc), dt,
                                     std::span<const float>(sd));
      }
    }
  }
  console << '\n';
  if (sd_sims_file) sd_sims.finish();

  float sdev = 0.0f;
  avg_std(pga4avg.data(), nsims, results.pga_am, sdev, 1);
  avg_std(pgv4avg.data(), nsims, results.pgv_am, sdev, 1);
  float asqint_am = 0.0f, asqint_gm = 0.0f;
  avg_std(asqint4avg.data(), nsims, asqint_am, sdev, 1);
  avg_std(dur75_5array.data(), nsims, results.dur_75_05_am, sdev, 1);
  avg_std(dur95_5array.data(), nsims, results.dur_95_05_am, sdev, 1);
  avg_std(pga4avg.data(), nsims, results.pga_gm, sdev, 2);
  avg_std(pgv4avg.data(), nsims, results.pgv_gm, sdev, 2);
  avg_std(asqint4avg.data(), nsims, asqint_gm, sdev, 2);
  avg_std(dur75_5array.data(), nsims, results.dur_75_05_gm, sdev, 2);
  avg_std(dur95_5array.data(), nsims, results.dur_95_05_gm, sdev, 2);
  if (with_oscillators) {
    const auto np = static_cast<std::size_t>(nper_used);
    results.psv_am.resize(np);
    results.psv_am_sdev.resize(np);
    results.psv_gm.resize(np);
    results.psv_gm_fctr.resize(np);
    for (std::size_t j = 0; j < np; ++j) {
      const float* column = psv4avg.data() + n_sims * j;
      avg_std(column, nsims, results.psv_am[j], results.psv_am_sdev[j], 1);
      avg_std(column, nsims, results.psv_gm[j], results.psv_gm_fctr[j], 2);
    }
  }
  results.arias_am = arias_intensity(asqint_am, kPi);
  results.arias_gm = arias_intensity(asqint_gm, kPi);
  carry_forward(model, p, run);
  return results;
}

}  // namespace tremo
