// Kernel keymap texts: any text either reads into tables whose every key
// can be found by name and gives a definition that ParseDefinition reads
// into a signal the transmitters can send, or is refused with a
// DatabaseError naming the file and line.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "fuzz/signal_check.h"
#include "ir/databases/keymap.h"
#include "ir/protocols/scancode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zapline::ir;
  using namespace zapline::ir::databases;
  using zapline::ir::protocols::ParseDefinition;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string file = "/fuzz/remote.toml";
  Keymap keymap;
  try {
    keymap = Keymap::Parse(text, file);
  } catch (const DatabaseError& error) {
    if (!NamesFileAndLine(error.what(), file)) std::abort();
    return 0;
  }
  std::set<std::string> seen;
  for (const Keymap::Table& table : keymap.Tables()) {
    // Only the first table of a name can be chosen.
    if (table.name.empty() || !seen.insert(table.name).second) continue;
    for (const auto& [name, key] : table.keys) {
      try {
        const Keymap::Key& found = keymap.Find(table.name, name);
        if (!table.refusal.empty() || &found != &key) std::abort();
        CheckSignal(ParseDefinition(found.Definition()));
      } catch (const DatabaseError& error) {
        // Only a table that cannot be sent refuses its keys.
        if (table.refusal.empty() || error.what() != table.refusal ||
            !NamesFileAndLine(error.what(), file))
          std::abort();
      } catch (const DefinitionError&) {
        // Every key was checked when the file was read.
        std::abort();
      }
    }
  }
  return 0;
}
