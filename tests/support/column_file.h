#pragma once
// A column file as the program tests read it: the labels of its head line and its data lines
// split into tokens, each token looked up by the label of its column ("DurEx:", "Q") rather
// than by a bare index.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tremo::testing {

// The blank-separated tokens of a line.
inline std::vector<std::string> tokens(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string t; in >> t;) out.push_back(t);
  return out;
}

class ColumnFile {
 public:
  // `lines`: the file's lines; line `head` holds the labels, the data lines follow it.
  ColumnFile(const std::vector<std::string>& lines, std::size_t head)
      : labels_(std::make_shared<const std::vector<std::string>>(
            head < lines.size() ? tokens(lines[head]) : std::vector<std::string>{})) {
    for (std::size_t i = head + 1; i < lines.size(); ++i) {
      rows_.push_back(Row{labels_, tokens(lines[i])});
    }
  }

  // One data line. A label ending in a colon names the column whose label starts with it (the
  // column tag follows in the file); any other label names its column exactly.
  struct Row {
    std::shared_ptr<const std::vector<std::string>> labels;
    std::vector<std::string> tokens;

    const std::string& operator[](std::string_view label) const {
      static const std::string missing = "(no such column)";
      const std::size_t k = column_index(*labels, label);
      return k < tokens.size() ? tokens[k] : missing;
    }
    double num(std::string_view label) const { return std::stod((*this)[label]); }
    std::size_t size() const { return tokens.size(); }
  };

  // 0-based position of the column of `label`; a failure of the test when there is none.
  static std::size_t column_index(const std::vector<std::string>& labels, std::string_view label) {
    const bool tagged = !label.empty() && label.back() == ':';
    for (std::size_t k = 0; k < labels.size(); ++k) {
      const std::string& l = labels[k];
      if (tagged ? l.compare(0, label.size(), label) == 0 : l == label) return k;
    }
    ADD_FAILURE() << "no column labelled " << label;
    return labels.size();
  }
  std::size_t index(std::string_view label) const { return column_index(*labels_, label); }

  const std::vector<std::string>& labels() const { return *labels_; }
  const std::vector<Row>& rows() const { return rows_; }
  std::size_t size() const { return rows_.size(); }
  const Row& operator[](std::size_t i) const { return rows_[i]; }
  std::vector<Row>::const_iterator begin() const { return rows_.begin(); }
  std::vector<Row>::const_iterator end() const { return rows_.end(); }

 private:
  std::shared_ptr<const std::vector<std::string>> labels_;
  std::vector<Row> rows_;
};

// Half a unit of the last printed digit of a field (ES or F), relative to its value.
inline double print_resolution(const std::string& field) {
  const std::size_t e = field.find_first_of("Ee");
  const std::string mantissa = field.substr(0, e);
  const std::size_t dot = mantissa.find('.');
  const int digits = dot == std::string::npos ? 0 : static_cast<int>(mantissa.size() - dot - 1);
  return 0.5 * std::pow(10.0, -digits) / std::fabs(std::stod(mantissa));
}

}  // namespace tremo::testing

namespace tremo::testing::case_col {

// Labels of the case columns that begin the RV and TD column files, without the column tag.
inline constexpr const char* damp = "damp";
inline constexpr const char* T = "T:";
inline constexpr const char* F = "F:";
inline constexpr const char* M = "M";
inline constexpr const char* Rjb = "Rjb";
inline constexpr const char* h = "h";
inline constexpr const char* Rrup = "Rrup";
inline constexpr const char* F_FF = "F_FF";
inline constexpr const char* Rps = "Rps";
inline constexpr const char* k0 = "k0";
inline constexpr const char* numsource = "numsource";
inline constexpr const char* S = "S:";

}  // namespace tremo::testing::case_col

namespace tremo::testing::rv_col {

// Labels of the RV column files (peaksweep, peakpairs, peaksweep_qdraw), without the column tag.
using namespace case_col;
inline constexpr const char* psa_cgs = "psa(cgs)_V76(useDK80eq2)";
inline constexpr const char* psa_g = "psa(g)_V76(useDK80eq2)";
inline constexpr const char* psv_cgs = "psv(cgs)_V76(useDK80eq2)";
inline constexpr const char* sd_cgs = "sd(cgs)_V76(useDK80eq2)";
inline constexpr const char* gmim_g = "gmim_V76(useDK80eq2)(g)";
inline constexpr const char* gmim_cgs = "gmim_V76(useDK80eq2)(cgs)";
inline constexpr const char* fa = "fa:";
inline constexpr const char* fb = "fb:";
inline constexpr const char* dur_source = "DurSource:";
inline constexpr const char* dur_path = "DurPath:";
inline constexpr const char* durex = "DurEx:";
inline constexpr const char* durrms = "DurRMS:";
inline constexpr const char* durrms_by_durex = "DurRMS/DurEx";
inline constexpr const char* t_by_durex = "T/DurEx";
inline constexpr const char* durosc = "DurOsc";
inline constexpr const char* durosc_by_durex = "DurOsc/DurEx";
inline constexpr const char* avib_used = "avib_used";
inline constexpr const char* avib_qv84 = "avib_qv84";
inline constexpr const char* avib_lp99 = "avib_lp99";
inline constexpr const char* y_rms = "y_rms";
inline constexpr const char* log_psa_cgs = "log(psa_V76(useDK80eq2)(cgs))";
inline constexpr const char* log_psa_g = "log(psa_V76(useDK80eq2)(g))";
inline constexpr const char* na = "na_V76(useDK80eq2)";
inline constexpr const char* anz = "anz";
inline constexpr const char* amom0 = "amom0";
inline constexpr const char* amom1 = "amom1";
inline constexpr const char* amom2 = "amom2";
inline constexpr const char* amom4 = "amom4";
inline constexpr const char* dk_delta = "dk-delta";
inline constexpr const char* pf_v76 = "R2PF:V76(useDK80eq2)";
inline constexpr const char* gsprd_slope = "slope(power_of_rps_in_gsprd)";
inline constexpr const char* gsprd = "gsprd";
inline constexpr const char* pf_cl68 =
    "R2PF:CL_eq68_(special_purpose,_to_compare_with_R2PF:DKeq02)";
inline constexpr const char* Q = "Q";

}  // namespace tremo::testing::rv_col

namespace tremo::testing::td_col {

// Labels of the tracesweep column files, without the column tag.
using namespace case_col;
inline constexpr const char* psa_cgs = "psa(cgs):";
inline constexpr const char* psa_g = "psa(g):";
inline constexpr const char* psv_cgs = "psv(cgs):";
inline constexpr const char* sd_cgs = "sd(cgs):";
inline constexpr const char* fa = "fa:";
inline constexpr const char* fb = "fb:";
inline constexpr const char* arias = "Arias(cgs):";
inline constexpr const char* dur_75_05 = "dur_75_05:";
inline constexpr const char* dur_95_05 = "dur_95_05:";
inline constexpr const char* psagm_cgs = "psagm(cgs):";
inline constexpr const char* psagm_g = "psagm(g):";
inline constexpr const char* psvgm_cgs = "psvgm(cgs):";
inline constexpr const char* sdgm_cgs = "sdgm(cgs):";
inline constexpr const char* ariasgm = "Ariasgm(cgs):";
inline constexpr const char* dur_75_05gm = "dur_75_05gm:";
inline constexpr const char* dur_95_05gm = "dur_95_05gm:";
inline constexpr const char* sd_am_sdev = "sd_am_sdev:";
inline constexpr const char* sd_gm_fctr = "sd_gm_fctr:";
inline constexpr const char* log_psa_cgs = "log(psa(cgs))";
inline constexpr const char* log_psa_g = "log(psa(g))";
inline constexpr const char* dur_source = "DurSource";
inline constexpr const char* dur_path = "DurPath";
inline constexpr const char* durex = "DurEx";
inline constexpr const char* gmim_g = "gmim(g)";
inline constexpr const char* gmim_cgs = "gmim(cgs)";
inline constexpr const char* Q = "Q";

}  // namespace tremo::testing::td_col
