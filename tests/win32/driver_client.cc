/*
 * Runs the Windows driver under Wine and turns its line-by-line answer into a `DriverResult`.
 * `RunDriver` encodes the request as driver arguments, runs them in the shared `WineSession` and
 * hands standard output to `ParseDriverOutput`. A malformed box, probe or foreign line, or an
 * unknown one, ends parsing early: entries read so far stay, but `complete` remains false, so
 * check it first.
 */
#include "win32/driver_client.h"

#include <sstream>

#include "win32/hex_text.h"
#include "win32/wine_session.h"

namespace namescore::testing_support {

DriverResult ParseDriverOutput(const std::string& output) {
  DriverResult result;
  result.output = output;
  std::istringstream lines(output);
  std::string line;
  bool started = false;
  bool ended = false;
  while (std::getline(lines, line)) {
    // Text-mode output on Windows ends lines in CR LF, and getline removes only the LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "started") {
      started = static_cast<bool>(words >> result.start_error);
    } else if (key == "exception") {
      std::string code, first;
      words >> code >> first;
      result.exceptions.push_back(code + " " + first);
    } else if (key == "box") {
      DriverBox box;
      std::string title, text;
      int ok = 0, alive = 0;
      // An empty title or text arrives as "-", so it still counts as one word and the later fields
      // keep their places.
      if (!(words >> title >> text >> box.icon >> box.buttons >> ok >> alive >>
            box.others) ||
          !FromHex(title, &box.title) || !FromHex(text, &box.text)) {
        return result;
      }
      box.ok = ok == 1;
      box.alive = alive == 1;
      result.boxes.push_back(box);
    } else if (key == "probe") {
      DriverProbe probe;
      std::string path;
      if (!(words >> path >> probe.read_error >> probe.write_error) ||
          !FromHex(path, &probe.path)) {
        return result;
      }
      result.probes.push_back(probe);
    } else if (key == "stray") {
      words >> result.strays;
    } else if (key == "exit") {
      ended = static_cast<bool>(words >> result.exit_code);
    } else if (key == "foreign") {
      std::string hex, title;
      if (!(words >> hex) || !FromHex(hex, &title)) return result;
      result.foreign_windows.push_back(title);
    } else if (key == "killed") {
      words >> result.killed;
      ended = true;
    } else {
      return result;
    }
  }
  // After a failed start the driver prints nothing more, so "started 2" alone is complete, while
  // "started 0" also needs an exit or killed line.
  result.complete = started && (ended || result.start_error != 0);
  return result;
}

DriverResult RunDriver(const DriverRequest& request) {
  const WineSession& session = WineSession::Get();
  std::vector<std::string> argv = {
      NAMESCORE_WINE, session.driver(),
      ToHex(WineSession::WindowsPath(session.program())),
      ToHex(request.command_line)};
  for (const DriverHold& hold : request.holds) {
    argv.insert(argv.end(), {"hold", hold.mode, ToHex(hold.path)});
  }
  for (const std::string& probe : request.probes) {
    argv.insert(argv.end(), {"probe", ToHex(probe)});
  }
  if (request.debug) argv.push_back("debug");
  const ProgramResult run = session.Run(argv);
  DriverResult result = ParseDriverOutput(run.standard_output);
  if (run.exit_code != 0) result.complete = false;
  // Added only after parsing, since a line from standard error would stop the parser as an unknown
  // key.
  result.output += run.standard_error;
  return result;
}

}  // namespace namescore::testing_support
