// What a LIRC daemon sends in answer to a command, as it arrives in pieces:
// any bytes either make the reply (the same however they are cut into
// pieces) or are refused with a TransmitError naming the daemon and the
// command, in one line without control characters; what is kept stays
// within the bound on a reply.
//
// Input: a byte choosing the command, a byte choosing the size of the
// pieces, then what the daemon sends.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ir/ir_signal.h"
#include "ir/transmitters/lircd_reply.h"

namespace {

namespace transmitters = zapline::ir::transmitters;

const char kDaemon[] = "lircd at /fuzz/lircd";
const char* const kCommands[] = {"LIST", "LIST box", "SEND_ONCE box KEY_1"};

struct Outcome {
  bool complete = false;
  bool success = false;
  std::vector<std::string> data;
  std::string rest;
  std::string error;
};

Outcome Read(const char* command, std::string_view bytes, size_t piece) {
  Outcome outcome;
  transmitters::LircdReplyReader reader(kDaemon, command);
  try {
    for (size_t at = 0; at < bytes.size(); at += piece) {
      if (reader.AddBytes(bytes.substr(at, piece))) {
        outcome.complete = true;
        outcome.success = reader.Reply().success;
        outcome.data = reader.Reply().data.ToVector();
        // What came after the reply, and the rest of the piece it ended in.
        outcome.rest =
            reader.BytesAfterReply() +
            std::string(bytes.substr(at + piece < bytes.size() ? at + piece
                                                               : bytes.size()));
        break;
      }
    }
  } catch (const zapline::ir::TransmitError& error) {
    outcome.error = error.what();
  }
  return outcome;
}

void CheckMessage(const std::string& message, const char* command) {
  if (message.rfind(std::string(kDaemon) + " ", 0) != 0) std::abort();
  if (message.find("\"" + std::string(command) + "\"") == std::string::npos)
    std::abort();
  for (const char c : message) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) std::abort();
  }
  if (message.size() > 1000) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const char* command = kCommands[data[0] % 3];
  const size_t piece = 1 + data[1];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2,
                               size - 2);
  const Outcome whole = Read(command, bytes, bytes.size() + 1);
  const Outcome pieces = Read(command, bytes, piece);
  if (!whole.error.empty()) CheckMessage(whole.error, command);
  if (!pieces.error.empty()) CheckMessage(pieces.error, command);
  // A line too long or a reply too big may be seen at another piece, but
  // what is refused is refused whatever the pieces.
  if (whole.complete != pieces.complete) std::abort();
  if (whole.error.empty() != pieces.error.empty()) std::abort();
  if (whole.complete) {
    if (whole.success != pieces.success || whole.data != pieces.data ||
        whole.rest != pieces.rest)
      std::abort();
    size_t kept = 0;
    for (const std::string& line : whole.data) {
      if (line.find('\n') != std::string::npos) std::abort();
      kept += line.size() + 1;
    }
    if (kept > transmitters::kLircdMaxReplyBytes) std::abort();
  }
  return 0;
}
