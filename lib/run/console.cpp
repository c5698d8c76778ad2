#include "run/console.h"

#include <exception>

#include "run/stop.h"

namespace tremo {

std::string read_console_line(Console& con) {
  std::string line;
  if (!std::getline(con.in, line)) {
    stop_program(" End of input at the console; QUITTING");
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

int run_program(Console& con, const std::function<void(Console&)>& body) {
  int exit_code = 0;
  try {
    body(con);
  } catch (const ProgramStop& stop) {
    con.out << stop.text() << '\n';
    exit_code = stop.exit_code();
  } catch (const std::exception& error) {
    // Whatever else ends the run (no memory for a table, a size beyond the library's limits)
    // is a stop too, with its own words.
    con.out << " The run cannot go on: " << error.what() << "; QUITTING\n";
    exit_code = 1;
  }
  con.out.flush();
  if (!con.out && exit_code == 0) {
    con.err << " Cannot write the console output; QUITTING\n";
    con.err.flush();
    exit_code = 1;
  }
  return exit_code;
}

}  // namespace tremo
