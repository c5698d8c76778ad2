#pragma once
// Reading the params file (the seismological model of a run) into the Model, with the
// values that follow from it, and the two Trms4osc coefficient files of the RV programs.
#include <string>
#include <string_view>

#include <ostream>

#include "model/model.h"
#include "textio/records.h"

namespace tremo {

// The version date every params file must carry on its first data line.
inline constexpr std::string_view kParamsFileDate = "02/25/21";

// Fills every params-file field of `model` from the file named by `params_file_name` (a blank-padded
// buffer or a plain name; it is trimmed before use) and derives the values that follow from them
// (stress scaling copies, mag4eps1, the finite-fault hinge and transition cubic, xi_gsprd,
// norder). `td_flag` is true only in the time-domain program: it then reads the window and timing
// lines at the end of the file and never opens the Trms4osc files; otherwise, for osc_crrctn 3, 4
// or 5, it reads the WNA and ENA Trms4osc files into kw12wna_pars and kw12ena_pars.
// Notices (nslope adjusted) go to `notices`; bad input stops the program (ProgramStop). The model
// is complete when it returns: nothing afterwards changes it.
void get_params(Model& model, const std::string& params_file_name, bool td_flag,
                std::ostream& notices);

// The same from a params file already open (or text in memory), named by the reader.
void read_params(Model& model, RecordReader& reader, bool td_flag, std::ostream& notices);

// The values the reader derives from the fields it has just read, each recomputed from the fields
// as they stand. The reader calls them at their places in the file; a model derived from another
// with some fields changed calls those whose inputs changed.
//
// istress_model 1: stressc, stress_slope, amagc and fbdfa are scoeff01..scoeff04 (other models
// leave them as they are).
void derive_stress_scaling(Model& ps);
// numsource 12: mag4eps1 from c1_eps and c2_eps (-9.9 when c2_eps is 0); numsource 3..10:
// stressc and stress_slope 0 (those source models take no stress parameter).
void derive_source_model_values(Model& ps);
// The hinge magnitude, the transition magnitudes and the transition cubic of the finite-fault
// factor for nlines_f_ff 0, 1, 2, 3, 999 and 1000; false for any other nlines_f_ff.
bool derive_finite_fault(FffParams& f);
// True when DeltaM (dm_f_ff) suits the single-equation form of nlines_f_ff 999, which divides by
// log10(DeltaM): above 0 and not 1.
bool finite_fault_delta_m_usable(const FffParams& f);
// Spreading option 6: xi_gsprd from g1_gsprd, g2_gsprd and grat_gsprd.
void derive_xi_gsprd(StaffordGsprdParams& s);

// Reads one Trms4osc coefficient file into `pars`: two header lines, the numbers of magnitudes and
// distances, a heading line, then one line "M, R, c1..c9" per table point, magnitude index
// fastest; stores log10 of each R. `region` ("WNA" or "ENA") names the table in the message given
// when the file does not exist.
void read_trms4osc_file(std::string_view region, const std::string& file_name,
                        Kw12OscPars& pars);

}  // namespace tremo
