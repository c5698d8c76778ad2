#pragma once
// Column layouts as tables. A layout is an array of Column rows, one per column in the order of
// the file; each row holds everything about its column: the blanks before its label in the head,
// the label, whether the label carries the run's column tag, the edit descriptors of its value and
// the getter of the value from the result of the line (of type R). The head and the lines of a
// layout are both made from its table, so a label cannot drift from its value.
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/model_math.h"  // kOneOverG
#include "textio/fortran_format.h"

namespace tremo {

// The layouts a column belongs to: a program with a short layout writes a subset of its long
// columns, and may write a few of its own in their place.
enum class InLayout { both, long_only, short_only };

template <class R>
struct Column {
  int blanks;                    // blanks before the label in the head
  std::string_view label;
  bool tagged;                   // the four characters of the column tag follow the label
  std::string_view descriptors;  // of the value, blanks in front included
  FmtValue (*value)(const R&);   // the value of the column in the line of a result
  InLayout in = InLayout::both;
  // Used in place of `descriptors` on a narrow line (a period or frequency field that must hold a
  // minus sign); empty for columns written the same on every line.
  std::string_view narrow_descriptors = {};
};

template <class R>
bool in_layout(const Column<R>& c, bool short_col) {
  return c.in == InLayout::both || (c.in == InLayout::short_only) == short_col;
}

// The head of a layout: each label preceded by its blanks and followed by the tag when its row
// says so. No line end.
template <class R>
std::string column_labels(std::span<const Column<R>> table, bool short_col,
                          std::string_view col_tag) {
  std::string head;
  for (const Column<R>& c : table) {
    if (!in_layout(c, short_col)) continue;
    head.append(static_cast<std::size_t>(c.blanks), ' ');
    head += c.label;
    if (c.tagged) head += col_tag;
  }
  return head;
}

// Descriptors and values of one column line, built column by column and written as one
// formatted write.
class ColumnLine {
 public:
  void clear() {
    descriptors_.clear();
    values_.clear();
  }
  void add(std::string_view descriptors, FmtValue v) {
    if (!descriptors_.empty()) descriptors_ += ',';
    descriptors_ += descriptors;
    values_.push_back(v);
  }
  void add(std::string_view descriptors, int v) { add(descriptors, fmt_detail::to_value(v)); }
  void add(std::string_view descriptors, float v) { add(descriptors, fmt_detail::to_value(v)); }
  // Appends the columns of `table` in the layout for the result r; `narrow` selects the narrow
  // descriptors of the rows that have them.
  template <class R>
  void add(std::span<const Column<R>> table, const R& r, bool short_col, bool narrow = false) {
    for (const Column<R>& c : table) {
      if (!in_layout(c, short_col)) continue;
      add(narrow && !c.narrow_descriptors.empty() ? c.narrow_descriptors : c.descriptors,
          c.value(r));
    }
  }
  void write(std::ostream& out) const {
    const std::string text = format_fmt(descriptors_, values_);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }

 private:
  std::string descriptors_;
  std::vector<FmtValue> values_;
};

}  // namespace tremo
