/*
 * Turns the text of a capture file into the totals a run needs to append to it, and refuses text
 * that ir-ctl could not send whole. Reading is bounded first; the text then goes through a strict
 * line scan, and only what passes reaches ParseRawTiming. The scan comes first because it can name
 * the foreign line, and because it tells a file that holds no values yet from one of another kind.
 */
#include "ir/transmitters/capture_file.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "ir/definition.h"
#include "ir/duration_text.h"
#include "ir/ir_signal.h"
#include "ir/lines.h"
#include "ir/transmitters/capture_folder.h"
#include "ir/transmitters/lirc_writes.h"

namespace zapline::ir::transmitters {

namespace {

// What a look through the lines of an ir-ctl file finds.
struct LineScan {
  // The first line (1-based) that is not one ir-ctl --send takes: blank,
  // a comment, or "carrier", "pulse", "space" or "timeout" and a number,
  // in lower case, one a line, a comment after it allowed. 0 when all are.
  size_t foreign_line = 0;
  std::string foreign_text;
  bool holds_value = false;    // a line other than blank or a comment
  bool names_carrier = false;  // a "carrier N" line
};

LineScan ScanLines(const std::string& text) {
  LineScan scan;
  size_t at = 0;
  for (size_t number = 1; at < text.size(); ++number) {
    const size_t end = LineEnd(text, at);
    std::string line = text.substr(at, end - at);
    at = end + 1;
    // A '\r' left here would not count as blank, so "pulse 560\r" would fail the digit check
    // below.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Both searches give npos when they find nothing, so the smaller is the earlier comment mark,
    // or the whole line is kept: "pulse 560 # mark" leaves "pulse 560 ".
    std::string kept =
        line.substr(0, std::min(line.find('#'), line.find("//")));
    std::vector<std::string> words;
    size_t from = kept.find_first_not_of(" \t\f\v");
    while (from != std::string::npos) {
      const size_t to = kept.find_first_of(" \t\f\v", from);
      words.push_back(kept.substr(from, to - from));
      from =
          to == std::string::npos ? to : kept.find_first_not_of(" \t\f\v", to);
    }
    if (words.empty()) continue;
    // Set before the line is checked, so that a file whose first line is foreign is not taken for
    // an empty one.
    scan.holds_value = true;
    const bool keyword = words[0] == "carrier" || words[0] == "pulse" ||
                         words[0] == "space" || words[0] == "timeout";
    // Nine digits at most keep a value below 1,000,000,000, which fits uint32_t; a sign or a
    // fraction is refused too.
    if (words.size() != 2 || !keyword || words[1].size() > 9 ||
        words[1].find_first_not_of("0123456789") != std::string::npos) {
      scan.foreign_line = number;
      scan.foreign_text = line;
      return scan;
    }
    if (words[0] == "carrier") scan.names_carrier = true;
  }
  return scan;
}

}  // namespace

CaptureFile ParseCaptureFile(const std::string& path, const std::string& text) {
  CaptureFile file;
  file.path = path;
  if (text.find("\r\n") != std::string::npos) file.newline = "\r\n";
  file.open_line = !text.empty() && text.back() != '\n';
  const LineScan scan = ScanLines(text);
  // Blank lines and comments alone count as an empty file: values stays 0, but newline and
  // open_line are already set for whoever appends.
  if (!scan.holds_value) return file;
  const std::string foreign =
      "the capture file " + path + " is not one Zapline wrote (";
  const std::string advice = "): name a new file, or remove this one";
  if (scan.foreign_line != 0)
    throw TransmitError(
        path + ":" + std::to_string(scan.foreign_line) + ": \"" +
        scan.foreign_text +
        "\" is not a line ir-ctl --send reads (\"carrier N\", \"pulse N\", "
        "\"space N\", \"timeout N\" or a # comment), so this is not a "
        "capture file Zapline wrote: name a new file, or remove this one");
  if (!scan.names_carrier)
    throw TransmitError(foreign + "it names no carrier, \"carrier N\"" +
                        advice);
  IrSignal signal;
  try {
    signal = ParseRawTiming(text, &file.ends_on_pulse);
  } catch (const DefinitionError& error) {
    throw TransmitError(foreign + error.what() + advice);
  }
  file.carrier = signal.carrier_hz;
  file.values = signal.durations.size();
  for (uint32_t value : signal.durations) file.micros += value;
  file.last_space = signal.durations.back();
  // What ir-ctl sends of it: all but the last space, in one write.
  const size_t values = file.values - 1;
  // A file of 9000, 4500, 560 and 200000 has 4 values lasting 214060 us, so 3 values and 14060 us
  // are checked. Exactly reaching a limit is accepted.
  const uint64_t micros = file.micros - file.last_space;
  if (values > kMaxValuesPerWrite || micros > kMaxWriteMicros)
    throw TransmitError(
        "the capture file " + path + " holds " + std::to_string(values) +
        " values lasting " + MillisText(micros) +
        " before its last space, "
        "more than ir-ctl sends from one file (" +
        std::to_string(kMaxValuesPerWrite) +
        " values, 500 ms): an older "
        "Zapline or someone else wrote it; remove it, or name a new file");
  return file;
}

CaptureFile ReadCaptureFile(int fd, const std::string& path) {
  std::string text;
  if (!ReadAtMost(fd, "the capture file " + path, kMaxCaptureFileBytes, &text))
    throw TransmitError("the capture file " + path + " holds more than " +
                        std::to_string(kMaxCaptureFileBytes >> 20) +
                        " MiB, far more than ir-ctl sends from one file: "
                        "name a new file, or remove this one");
  return ParseCaptureFile(path, text);
}

}  // namespace zapline::ir::transmitters
