#ifndef ZAPLINE_IR_DATABASES_SIGNAL_DATABASE_H_
#define ZAPLINE_IR_DATABASES_SIGNAL_DATABASE_H_

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ir/databases/database.h"
#include "ir/databases/database_format.h"
#include "ir/databases/files.h"
#include "ir/databases/name_index.h"
#include "ir/ir_signal.h"

namespace zapline::ir::databases {

// The signal database, a text format of our own (docs/signal-database.md):
//   # comment            ; comment too, // too
//   [SkyBox]             a device
//   1 = 0000 006D ...    a signal of it: name = definition
//       0015 0040 ...    a line without "=" continues the definition
// A definition's lines may end on a comment (# or //), and a line that
// holds only a comment is passed over (JoinDefinitionLines).
// Reading the file checks its lines' layout and finds where each signal
// is; a definition is decoded when its signal is first asked for, so a run
// pays for what it presses, and a bad definition, or a name given twice,
// is reported with its file and line when that signal is pressed.
class SignalDatabase : public Database {
 public:
  struct Signal {
    std::string definition;
    IrSignal signal;
    int line = 0;
  };

  // Reads `text`, which it keeps; `file` names it in messages. Throws
  // DatabaseError. `clues`, when given, is told of every line (the same
  // pass serves telling the format).
  static SignalDatabase Parse(std::shared_ptr<const std::string> text,
                              const std::string& file,
                              FormatClues* clues = nullptr);
  static SignalDatabase Parse(std::string text, const std::string& file) {
    return Parse(std::make_shared<const std::string>(std::move(text)), file);
  }
  // Reads the file at `path` whole. Throws DatabaseError.
  static SignalDatabase Load(const std::string& path,
                             Files& files = Files::System());

  // The signal, decoded on first asking, or a DatabaseError that says what
  // is missing or wrong where:
  // signal "MENU" not found for device "SkyBox" in /path/db.txt; the
  // nearest of its 12 signals: ...
  const Signal& Find(const std::string& device,
                     const std::string& signal) const;

  std::string PressDefinition(const std::string& device,
                              const std::string& button) override {
    return Find(device, button).definition;
  }
  const std::string& File() const override { return file_; }
  // The devices in the order of the file, and the names of one's signals.
  std::vector<std::string> DeviceNames() const;
  std::vector<std::string> SignalNames(const std::string& device) const;

 private:
  // A signal's place in the text: its name, and its definition from
  // after "=" to the end of its last line.
  struct Entry {
    size_t name_at = 0, name_size = 0;
    size_t definition_at = 0, definition_end = 0;
    int line = 0;
  };
  struct Device {
    std::string name;
    int line = 0;
    size_t first = 0, end = 0;  // its entries
    // Finds its signals by name.
    mutable NameIndex signals;
  };

  const Device* FindDevice(const std::string& name) const;
  std::string_view NameOf(const Entry& entry) const {
    return std::string_view(*text_).substr(entry.name_at, entry.name_size);
  }

  std::string file_;
  std::shared_ptr<const std::string> text_;
  std::vector<Device> devices_;
  std::unordered_map<std::string, size_t> device_index_;  // by name
  std::vector<Entry> entries_;
  mutable std::map<size_t, Signal> decoded_;  // by entry
};

}  // namespace zapline::ir::databases

#endif  // ZAPLINE_IR_DATABASES_SIGNAL_DATABASE_H_
