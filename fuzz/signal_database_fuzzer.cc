// Signal database texts: any text either reads into devices whose every
// signal can be found by name and sent, or is refused, when read or when a
// signal is pressed, with a DatabaseError naming the file.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/signal_check.h"
#include "ir/databases/signal_database.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using zapline::ir::databases::DatabaseError;
  using zapline::ir::databases::SignalDatabase;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string file = "/fuzz/signals.txt";
  try {
    const SignalDatabase database = SignalDatabase::Parse(text, file);
    for (const std::string& device : database.DeviceNames()) {
      for (const std::string& name : database.SignalNames(device)) {
        try {
          const SignalDatabase::Signal& signal = database.Find(device, name);
          CheckSignal(signal.signal);
          if (&database.Find(device, name) != &signal) std::abort();
        } catch (const DatabaseError& error) {
          if (std::string(error.what()).rfind(file + ":", 0) != 0)
            std::abort();
        }
      }
    }
  } catch (const DatabaseError& error) {
    // "FILE:LINE: what", or "FILE holds no signals ..." for a whole file.
    if (std::string(error.what()).rfind(file, 0) != 0) std::abort();
  }
  return 0;
}
