/*
 * Lays out the table of spectral displacements as fixed-width text. The constructor makes the head
 * line and the row layout once; each case then calls begin_case, writes its rows and calls
 * end_case. row reads the layout and changes nothing in the writer, so lines can be made apart
 * from the writing.
 */
#include "tracesweep/sd_sims.h"

#include <algorithm>

#include "textio/fortran_format.h"
#include "run/stop.h"

namespace tremo {
namespace {

// Values per line: every period of a simulation stays on its one line.
std::string sd_sims_layout(const char* head, const char* group, std::size_t nper) {
  // A repeat count below the number of values would break the line: 500 periods give
  // 500(1X,ES12.5), 3 periods give 410(1X,ES12.5).
  return std::string(head) + "," + std::to_string(std::max<std::size_t>(410, nper)) + "(" +
         group + ")";
}

}  // namespace

std::string sd_sims_label(float per) {
  // Start and width add up to 9 in each branch, so the label keeps its length.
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

SdSimsWriter::SdSimsWriter(std::string path, std::span<const float> periods)
    : path_(std::move(path)), row_layout_(sd_sims_layout("1X,I4", "1X,ES12.5", periods.size())) {
  std::vector<std::string> labels;
  labels.reserve(periods.size());
  for (float per : periods) labels.push_back(sd_sims_label(per));
  // These views point into labels, which must be complete by now and outlive format_fmt.
  std::vector<FmtValue> head{std::string_view("isim")};
  for (const std::string& label : labels) head.emplace_back(std::string_view(label));
  head_ = format_fmt(sd_sims_layout("1X,A4", "4X,A9", periods.size()), head);
}

void SdSimsWriter::begin_case() {
  if (!file_.open(path_, "spectral-displacement file")) {
    stop_program(" Cannot open " + path_ + " for writing; QUITTING");
  }
  file_ << head_;
}

std::string SdSimsWriter::row(int isim, std::span<const float> sd) const {
  std::vector<FmtValue> values;
  values.reserve(sd.size() + 1);
  values.emplace_back(isim);
  for (float v : sd) values.emplace_back(v);
  return format_fmt(row_layout_, values);
}

void SdSimsWriter::end_case() { file_.finish(); }

}  // namespace tremo
