/*
 * Reads console lines and runs a program body, turning a ProgramStop that leaves it into printed
 * text and an exit code.
 */
#include "util/console.h"

#include "util/stop.h"

namespace tremo {

std::string read_console_line(Console& con) {
  std::string line;
  if (!std::getline(con.in, line)) {
    stop_program(" End of input at the console; QUITTING");
  }
  // getline keeps the CR of a CRLF line end.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

int run_program(Console& con, const std::function<void(Console&)>& body) {
  try {
    body(con);
  } catch (const ProgramStop& stop) {
    con.out << stop.text() << '\n';
    con.out.flush();
    return stop.exit_code();
  }
  con.out.flush();
  return 0;
}

}  // namespace tremo
