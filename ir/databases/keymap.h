#ifndef ZAPLINE_IR_DATABASES_KEYMAP_H_
#define ZAPLINE_IR_DATABASES_KEYMAP_H_

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "ir/databases/database.h"
#include "ir/databases/files.h"

namespace zapline::ir::databases {

// A kernel keymap (rc_keymap(5), the TOML files of ir-keytable in
// /lib/udev/rc_keymaps) read as a database of remotes (docs/keymaps.md):
//   [[protocols]]                 a table: one remote
//   name = "tivo"                 the device name that chooses it
//   protocol = "nec"              how its keys are sent, with
//   variant = "nec32"             the variant when the protocol has several
//   [protocols.scancodes]
//   0x3085f009 = "KEY_NUMERIC_1"  a key: scancode = key name
// A table may instead be of protocol "raw", its keys [[protocols.raw]]
// entries { keycode = "KEY_X", raw = "+9000 -4500 ..." }, or of one of the
// parametric protocols (ir/protocols/parametric_protocols.h) with their timings
// as integer fields of the table. A key name given to several scancodes is sent
// with the first of them, as ir-ctl -K does.
//
// Every table is checked when the file is read, so a bad scancode, raw
// timing or parameter is reported with its file and line before anything
// is sent. A table in a protocol Zapline cannot send ("unknown", cec, ...)
// is kept, with the reason given when it is chosen.
class Keymap : public Database {
 public:
  struct Key {
    // A scancode key: its protocol (the kernel's name) and scancode; the
    // text is made only when the key is pressed, since a keymap's keys
    // are read on every run and mostly never pressed.
    const char* protocol = nullptr;
    uint32_t scancode = 0;
    // Any other key: the definition text, raw timing.
    std::string definition;
    int line = 0;

    // The definition text of a press, as ParseDefinition reads it: a
    // scancode ("necx:0x866b13") or raw timing.
    std::string Definition() const;
  };
  struct Table {
    std::string name;  // may be empty: such a table cannot be chosen
    int line = 0;
    // Why its keys cannot be sent, with its file and line; empty if they
    // can.
    std::string refusal;
    std::map<std::string, Key> keys;
  };

  // Reads `text`; `file` names it in messages. Throws DatabaseError whose
  // what() begins with "FILE:LINE: ".
  static Keymap Parse(const std::string& text, const std::string& file);
  // Reads the file at `path` whole. Throws DatabaseError.
  static Keymap Load(const std::string& path, Files& files = Files::System());

  // The key, or a DatabaseError saying what is missing or refused where.
  const Key& Find(const std::string& device, const std::string& key) const;

  std::string PressDefinition(const std::string& device,
                              const std::string& button) override {
    return Find(device, button).Definition();
  }
  const std::string& File() const override { return file_; }
  const std::vector<Table>& Tables() const { return tables_; }

 private:
  std::string file_;
  std::vector<Table> tables_;  // in file order
  std::unordered_map<std::string, size_t> table_index_;  // by name
};

}  // namespace zapline::ir::databases

#endif  // ZAPLINE_IR_DATABASES_KEYMAP_H_
