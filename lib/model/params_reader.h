#pragma once
// Reading the params file (the seismological model of a run) into the parameter set, with the
// values that follow from it, and the two Trms4osc coefficient files of the RV programs.
#include <string>
#include <string_view>

#include "model/parameter_set.h"
#include "util/records.h"

namespace tremo {

// The version date every params file must carry on its first data line.
inline constexpr std::string_view kParamsFileDate = "02/25/21";

// Fills every params-file field of `ps` from the file named by `params_file_name` (a blank-padded
// buffer or a plain name; it is trimmed before use) and derives the values that follow from them
// (stress scaling copies, mag4eps1, the finite-fault hinge and transition cubic, xi_gsprd,
// norder). `td_flag` is true only in the time-domain program: it then reads the window and timing
// lines at the end of the file and never opens the Trms4osc files; otherwise, for osc_crrctn 3, 4
// or 5, it reads the WNA and ENA Trms4osc files into kw12wna_pars and kw12ena_pars.
// Notices (nslope adjusted) go to *ps.out; bad input stops the program (ProgramStop).
void get_params(ParameterSet& ps, const std::string& params_file_name, bool td_flag);

// The same from a params file already open (or text in memory), named by the reader.
void read_params(ParameterSet& ps, RecordReader& reader, bool td_flag);

// Reads one Trms4osc coefficient file into `pars`: two header lines, the numbers of magnitudes and
// distances, a heading line, then one line "M, R, c1..c9" per table point, magnitude index
// fastest; stores log10 of each R. `region` ("WNA" or "ENA") names the table in the message given
// when the file does not exist.
void read_trms4osc_file(std::string_view region, const std::string& file_name,
                        Kw12OscPars& pars);

}  // namespace tremo
