#ifndef ZAPLINE_IR_TRANSMITTERS_CAPTURE_FILE_H_
#define ZAPLINE_IR_TRANSMITTERS_CAPTURE_FILE_H_

// One file of a capture as ir-ctl --send reads it, and what a run needs
// to know of it to go on appending presses: its carrier, how many values
// it holds and how long they last, and the silence it ends on.

#include <cstddef>
#include <cstdint>
#include <string>

namespace zapline::ir::transmitters {

// The most a capture file is read to: far more than one ir-ctl write
// holds, with comments, and little enough to read at once.
inline constexpr size_t kMaxCaptureFileBytes = 1 << 20;

struct CaptureFile {
  std::string path;
  uint32_t carrier = 0;
  // Its values, pulse first and a space last (0: it holds nothing
  // yet), their sum, and the last space, the silence after the file.
  size_t values = 0;
  uint64_t micros = 0;
  uint32_t last_space = 0;
  std::string newline = "\n";  // a file someone saved with CRLF keeps it
  bool open_line = false;      // its last line has no line end
  bool ends_on_pulse = false;
};

// What `text`, the content of the capture file `path`, holds. Refuses,
// with the file and line, a file that is not one an ir-ctl write could
// send whole, so that a mistyped name cannot damage another file. Throws
// TransmitError.
CaptureFile ParseCaptureFile(const std::string& path, const std::string& text);

// Reads the capture file `path`, open as `fd`, from its start (at most
// kMaxCaptureFileBytes) and parses it. Throws TransmitError.
CaptureFile ReadCaptureFile(int fd, const std::string& path);

}  // namespace zapline::ir::transmitters

#endif  // ZAPLINE_IR_TRANSMITTERS_CAPTURE_FILE_H_
