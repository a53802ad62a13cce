// Signal definition texts (Pronto hex, raw timing in ir-ctl's forms,
// scancodes): any text either parses into a signal the transmitters can
// send, which reads back unchanged from its FormatDefinition text, or is
// refused with a DefinitionError that says why; as a run's first press and
// as one with the toggle flipped.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/signal_check.h"
#include "ir/definition.h"
#include "ir/protocols/scancode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (bool toggle : {false, true}) {
    try {
      CheckSignal(zapline::ir::protocols::ParseDefinition(text, toggle));
    } catch (const zapline::ir::DefinitionError& error) {
      if (std::string(error.what()).empty()) std::abort();
    }
  }
  return 0;
}
