#include "tremo_rvt/columns_file.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "run/stop.h"

namespace tremo {

std::vector<std::string> split_fields(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : line) {
    if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

bool parse_number(const std::string& field, double& value) {
  if (field.empty()) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtod(field.c_str(), &end);
  // A value too small for a normal double (strtod reports the underflow) is still the number
  // written, to the precision a double holds; one too large is infinite and refused.
  return end == field.c_str() + field.size() && std::isfinite(value);
}

std::vector<ColumnRow> read_columns_file(const std::string& file_name, const std::string& role,
                                         std::size_t columns, const std::string& what) {
  std::ifstream in(file_name);
  if (!in)
    stop_program(" Cannot open the " + role + " \"" + file_name + "\" (" + std::strerror(errno) +
                 "); QUITTING");
  std::vector<ColumnRow> rows;
  std::string line;
  int number = 0;
  bool first = true;
  while (std::getline(in, line)) {
    ++number;
    const std::size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') continue;
    const std::vector<std::string> fields = split_fields(line);
    ColumnRow row;
    row.line = number;
    bool all_words = true, all_numbers = true;
    for (const std::string& f : fields) {
      double v = 0;
      if (parse_number(f, v)) {
        row.values.push_back(v);
        all_words = false;
      } else {
        all_numbers = false;
        // a word starts with a letter or an underscore: "1.0e" or "inf" still count as bad numbers
        if (!(std::isalpha(static_cast<unsigned char>(f[0])) || f[0] == '_') || f == "inf" ||
            f == "nan" || f == "NaN" || f == "Inf")
          all_words = false;
      }
    }
    if (first && all_words) {
      first = false;
      continue;
    }
    first = false;
    if (!all_numbers || (columns != 0 && row.values.size() != columns) || row.values.empty())
      stop_program(" The " + role + " \"" + file_name + "\", line " + std::to_string(number) +
                   ": expected " + what + ", found \"" + line.substr(start) + "\"; QUITTING");
    rows.push_back(std::move(row));
  }
  if (in.bad())
    stop_program(" Cannot read the " + role + " \"" + file_name + "\"; QUITTING");
  return rows;
}

}  // namespace tremo
