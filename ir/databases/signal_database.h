#ifndef ZAPLINE_IR_DATABASES_SIGNAL_DATABASE_H_
#define ZAPLINE_IR_DATABASES_SIGNAL_DATABASE_H_

#include <map>
#include <string>

#include "ir/databases/database.h"
#include "ir/ir_signal.h"

namespace zapline::ir::databases {

// The signal database, a text format of our own (docs/signal-database.md):
//   # comment            ; comment too
//   [SkyBox]             a device
//   1 = 0000 006D ...    a signal of it: name = definition
//       0015 0040 ...    a line without "=" continues the definition
// Every definition is checked when the file is read, so a bad one is
// reported with its file and line before anything is sent.
class SignalDatabase : public Database {
 public:
  struct Signal {
    std::string definition;
    IrSignal signal;
    int line = 0;
  };
  struct Device {
    std::map<std::string, Signal> signals;
    int line = 0;
  };

  // Reads `text`; `file` names it in messages. Throws DatabaseError.
  static SignalDatabase Parse(const std::string& text, const std::string& file);
  // Reads the file at `path`. Throws DatabaseError.
  static SignalDatabase Load(const std::string& path);

  // The signal, or a DatabaseError that says what is missing where:
  // signal "MENU" not found for device "SkyBox" in /path/db.txt
  const Signal& Find(const std::string& device,
                     const std::string& signal) const;

  std::string PressDefinition(const std::string& device,
                              const std::string& button) override {
    return Find(device, button).definition;
  }
  const std::string& File() const override { return file_; }
  const std::map<std::string, Device>& Devices() const { return devices_; }

 private:
  std::string file_;
  std::map<std::string, Device> devices_;
};

}  // namespace zapline::ir::databases

#endif  // ZAPLINE_IR_DATABASES_SIGNAL_DATABASE_H_
