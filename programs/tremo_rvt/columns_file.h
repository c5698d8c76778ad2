#pragma once
// The numeric column files tremo-rvt reads: a Fourier amplitude spectrum (frequency, amplitude),
// a target response spectrum (period, PSA), a list of periods. Numbers are separated by blanks,
// tabs or commas; lines starting with '#' (after blanks) and empty lines are skipped, and so is a
// first line whose fields are all words (a CSV header such as "frequency_hz,fas_cm_s"). A line
// with another count of numbers, or a field that is not a number, stops the program with a
// message naming the file and the line.
#include <cstddef>
#include <string>
#include <vector>

namespace tremo {

struct ColumnRow {
  std::vector<double> values;
  int line = 0;  // 1-based line number in the file
};

// Reads the rows of `file_name` (its `role`, e.g. "Fourier spectrum file", names it in messages);
// columns == 0 takes any count of numbers a line. `what` says what the line must hold, e.g.
// "two numbers, frequency (Hz) and Fourier amplitude (cm/s)".
std::vector<ColumnRow> read_columns_file(const std::string& file_name, const std::string& role,
                                         std::size_t columns, const std::string& what);

// Splits a line into fields at blanks, tabs and commas (empty fields dropped).
std::vector<std::string> split_fields(const std::string& line);

// The number in `field`, or false when the whole field is not one finite number.
bool parse_number(const std::string& field, double& value);

}  // namespace tremo
