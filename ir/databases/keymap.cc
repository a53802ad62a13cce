#include "ir/databases/keymap.h"

#include <algorithm>
#include <cstring>
#include <cctype>
#include <optional>
#include <utility>

#include <toml++/toml.h>

#include "ir/c_number.h"
#include "ir/databases/files.h"
#include "ir/databases/missing_name.h"
#include "ir/definition.h"
#include "ir/protocols/parametric_protocols.h"
#include "ir/protocols/protocols.h"
#include "ir/lines.h"
#include "text/escape.h"

namespace zapline::ir::databases {

using text::Quoted;

namespace {

// The Xbox DVD remote's timings, as ir-ctl sends them (the kernel has no
// encoder for it).
const std::map<std::string, int64_t> kXboxDvd = {
    {"header_pulse", 4000}, {"header_space", 3900}, {"bit_pulse", 550},
    {"bit_0_space", 900},   {"bit_1_space", 1900},  {"trailer_pulse", 550},
    {"bits", 24},           {"carrier", 38000}};

int LineOf(const toml::source_region& region) {
  return static_cast<int>(region.begin.line);
}

// Why a table of protocol `protocol` (and `variant`) cannot be sent.
std::string Unsendable(const std::string& protocol,
                       const std::string& variant) {
  const std::string loose = protocols::FoldedProtocolName(protocol);
  const std::string what =
      "protocol " + Quoted(protocol) +
      (variant.empty() ? std::string() : " variant " + Quoted(variant));
  if (loose == "unknown" || loose == "other")
    return what + " does not say how the keys are sent: give the remote's "
                  "protocol (ir-keytable -t shows it when the remote is "
                  "pressed)";
  if (variant.empty() && (loose == "sony" || loose == "rc6" || loose == "rcmm"))
    return what + " needs a variant: " +
           (loose == "sony"  ? "sony12, sony15 or sony20"
            : loose == "rc6" ? "rc6_0, rc6_6a_20, rc6_6a_24, rc6_6a_32 or "
                               "rc6_mce"
                             : "rc_mm_12, rc_mm_24 or rc_mm_32");
  return what + " cannot be sent by Zapline; it sends " +
         protocols::ScancodeProtocolNames() +
         ", xbox_dvd, raw, pulse_distance, pulse_length and manchester";
}

// Reads one [[protocols]] table.
class TableReader {
 public:
  TableReader(const std::string& file, const toml::table& source,
              Keymap::Table* table)
      : file_(file), source_(source), table_(table) {}

  void Read() {
    table_->line = LineOf(source_.source());
    table_->name = String("name", false);
    const std::string protocol = String("protocol", true);
    const std::string variant = String("variant", false);
    protocol_line_ = Line("protocol");
    ReadParameters();

    const toml::node* scancodes = source_.get("scancodes");
    const toml::node* raw = source_.get("raw");
    if (scancodes && !scancodes->is_table())
      throw Fail(LineOf(scancodes->source()),
                 "\"scancodes\" must be a table of scancode = \"KEY_NAME\" "
                 "lines, as under [protocols.scancodes]");
    if (raw && !raw->is_array_of_tables())
      throw Fail(LineOf(raw->source()),
                 "\"raw\" must be [[protocols.raw]] entries, each with "
                 "keycode = \"KEY_NAME\" and raw = \"+9000 -4500 ...\"");

    if (protocol == "raw") {
      if (scancodes)
        throw Fail(LineOf(scancodes->source()),
                   "a table of protocol \"raw\" has [[protocols.raw]] "
                   "entries, not scancodes");
      if (raw) ReadRaw(*raw->as_array());
      return;
    }
    if (raw)
      throw Fail(LineOf(raw->source()),
                 "[[protocols.raw]] entries belong in a table of protocol "
                 "\"raw\", not " + Quoted(protocol));

    const std::string chosen = variant.empty() ? protocol : variant;
    if (const char* named = protocols::KernelProtocolName(chosen)) {
      if (scancodes) ReadScancodes(*scancodes->as_table(), named);
    } else if (protocols::ParametricProtocol::Names(protocol)) {
      ReadParametric(protocol, parameters_, scancodes, false);
    } else if (protocols::FoldedProtocolName(chosen) == "xboxdvd") {
      ReadParametric("pulse_distance", kXboxDvd, scancodes, true);
    } else {
      table_->refusal = FileLine(file_, protocol_line_) + ": table " +
                        Quoted(table_->name) + ": " +
                        Unsendable(protocol, variant);
      // Its scancodes are still read, so that a broken line is reported
      // whichever table is chosen.
      if (scancodes) ReadScancodes(*scancodes->as_table(), nullptr);
    }
  }

 private:
  DatabaseError Fail(int line, const std::string& what) const {
    return LineError(file_, line,
                     (table_->name.empty()
                          ? std::string()
                          : "table " + Quoted(table_->name) + ": ") +
                         what);
  }

  int Line(const std::string& key) const {
    const toml::node* node = source_.get(key);
    return node ? LineOf(node->source()) : table_->line;
  }

  std::string String(const std::string& key, bool required) const {
    const toml::node* node = source_.get(key);
    if (!node) {
      if (required)
        throw Fail(table_->line,
                   "a [[protocols]] table needs protocol = \"...\" (nec, "
                   "rc5, raw, pulse_distance, ...)");
      return std::string();
    }
    if (!node->is_string())
      throw Fail(LineOf(node->source()),
                 Quoted(key) + " must be a quoted text");
    return std::string(node->as_string()->get());
  }

  // Every whole number of the table is a parameter of its protocol, as the
  // kernel's decoders take them.
  void ReadParameters() {
    for (auto&& [key, value] : source_) {
      if (!value.is_integer()) continue;
      parameters_[std::string(key.str())] = value.as_integer()->get();
      parameter_lines_[std::string(key.str())] = LineOf(key.source());
    }
  }

  void Add(const std::string& name, Keymap::Key key) {
    // The first definition of a name is the one sent.
    table_->keys.emplace(name, std::move(key));
  }
  void Add(const std::string& name, std::string definition, int line) {
    Keymap::Key key;
    key.definition = std::move(definition);
    key.line = line;
    Add(name, std::move(key));
  }

  // The scancode = "KEY_NAME" lines in file order.
  struct ScancodeLine {
    int line, column;
    uint64_t scancode;
    std::string name;
  };
  std::vector<ScancodeLine> Scancodes(const toml::table& scancodes) const {
    std::vector<ScancodeLine> lines;
    for (auto&& [key, value] : scancodes) {
      const std::string text(key.str());
      ScancodeLine entry;
      entry.line = LineOf(key.source());
      entry.column = static_cast<int>(key.source().begin.column);
      if (!ParseCNumber(text, 0xffffffffu, &entry.scancode))
        throw Fail(entry.line,
                   "scancode " + Quoted(text) +
                       " is not a number of at most 32 bits: write it in "
                       "hexadecimal (0x800f0401), octal (0123) or decimal");
      if (!value.is_string())
        throw Fail(entry.line, "scancode " + text +
                                   " must be given a key name in quotes, as "
                                   "in " + text + " = \"KEY_NUMERIC_1\"");
      entry.name = std::string(value.as_string()->get());
      lines.push_back(std::move(entry));
    }
    std::sort(lines.begin(), lines.end(),
              [](const ScancodeLine& a, const ScancodeLine& b) {
                return std::make_pair(a.line, a.column) <
                       std::make_pair(b.line, b.column);
              });
    return lines;
  }

  // `protocol` (the kernel's name) null reads the lines of a table that
  // cannot be sent.
  void ReadScancodes(const toml::table& scancodes, const char* protocol) {
    const std::string table_protocol = protocol ? protocol : "";
    const uint32_t table_mask =
        protocol ? protocols::ScancodeMask(protocol) : 0;
    for (const ScancodeLine& entry : Scancodes(scancodes)) {
      if (!protocol) {
        Add(entry.name, std::string(), entry.line);
        continue;
      }
      Keymap::Key key;
      key.line = entry.line;
      key.protocol = protocol;
      uint32_t mask = table_mask;
      // A NEC remote's codes all go into a "nec" table: a longer code is
      // one the kernel reads as NEC-X or 32-bit NEC.
      if ((table_protocol == "nec" && entry.scancode > 0xffff) ||
          (table_protocol == "necx" && entry.scancode > 0xffffff)) {
        key.protocol = entry.scancode > 0xffffff ? "nec32" : "necx";
        mask = protocols::ScancodeMask(key.protocol);
      }
      // Bits the protocol does not carry are dropped, as ir-ctl -K does
      // (rc6_mce carries all 32, so its toggle, bit 15, is sent as given).
      // A known protocol encodes every scancode within its mask, so the
      // key is not encoded here, only when it is pressed.
      key.scancode = static_cast<uint32_t>(entry.scancode) & mask;
      Add(entry.name, std::move(key));
    }
  }

  // `xbox_dvd`: the Xbox DVD remote's protocol, a pulse distance one with
  // 12 scancode bits sent inverted and then as they are.
  void ReadParametric(const std::string& protocol,
                      const std::map<std::string, int64_t>& parameters,
                      const toml::node* scancodes, bool xbox_dvd) {
    std::optional<protocols::ParametricProtocol> encoder;
    try {
      encoder.emplace(protocol, parameters);
    } catch (const protocols::ParameterError& error) {
      auto line = parameter_lines_.find(error.Parameter());
      throw Fail(line == parameter_lines_.end() ? protocol_line_
                                                : line->second,
                 error.what());
    }
    if (!scancodes) return;
    for (const ScancodeLine& entry : Scancodes(*scancodes->as_table())) {
      try {
        uint64_t bits = entry.scancode;
        if (xbox_dvd) {
          // Only 12 bits are carried; the others are dropped as ir-ctl
          // drops them.
          bits &= 0xfff;
          bits = (~bits & 0xfff) << 12 | bits;
        }
        // Encode and FormatDefinition hold the signal to CheckSignal, and
        // the text reads back to it unchanged.
        Add(entry.name, FormatDefinition(encoder->Encode(bits)), entry.line);
      } catch (const DefinitionError& error) {
        throw Fail(entry.line,
                   "key " + Quoted(entry.name) + ": " + error.what());
      }
    }
  }

  // [[protocols.raw]] entries: keycode = "KEY_X", raw = "+9000 -4500 ...",
  // lengths in microseconds, the signs optional, blanks or commas between.
  void ReadRaw(const toml::array& entries) {
    const int64_t carrier = parameters_.count("carrier")
                                ? parameters_.at("carrier")
                                : kDefaultCarrierHz;
    for (const toml::node& node : entries) {
      const toml::table& entry = *node.as_table();
      const int line = LineOf(entry.source());
      const toml::node* keycode = entry.get("keycode");
      const toml::node* raw = entry.get("raw");
      if (!keycode || !keycode->is_string() || !raw || !raw->is_string())
        throw Fail(line,
                   "a [[protocols.raw]] entry needs keycode = \"KEY_NAME\" "
                   "and raw = \"+9000 -4500 ...\", both in quotes");
      const std::string name(keycode->as_string()->get());
      const std::string values(raw->as_string()->get());
      const int raw_line = LineOf(raw->source());

      // Numbers only, as the kernel's keymaps hold them: the keywords and
      // comments of ir-ctl's own files are not a keymap's.
      if (values.find_first_not_of("0123456789+-, \t\r\n") !=
          std::string::npos)
        throw Fail(raw_line, "key " + Quoted(name) + ": raw " +
                                 Quoted(values) +
                                 " holds more than pulse and space lengths "
                                 "in microseconds, such as \"+9000 -4500 "
                                 "+560\"");
      // The values as they are, after the table's carrier: raw timing
      // reads them so (unsigned ones take the sign of their place, blanks
      // or commas between).
      std::string text = "carrier " + std::to_string(carrier) + " " + values;
      try {
        ParseRawTiming(text);
      } catch (const DefinitionError& error) {
        throw Fail(raw_line, "key " + Quoted(name) + ": " + error.what());
      }
      Add(name, std::move(text), raw_line);
    }
  }

  const std::string& file_;
  const toml::table& source_;
  Keymap::Table* table_;
  int protocol_line_ = 0;
  std::map<std::string, int64_t> parameters_;
  std::map<std::string, int> parameter_lines_;
};

// Where the first character beyond ASCII outside a comment stands, if
// any. A keymap's names and codes are plain ASCII (every keymap Debian
// ships is ASCII throughout); other characters may stand only in a
// comment, taken here as what follows a blank after a '#' that has no
// quote before it on its line, when no """ or ''' came before it in the
// text. That holds for every text, which imitating toml++'s states cannot:
// toml++ 3.3 reaches undefined behaviour when it asks whether such a
// character is a blank, and it never asks inside a comment. Only a triple
// quote opens a quoted text that runs on past its line, so without one
// every line begins outside quotes; on it, a '#' with no quote before it
// then either begins a comment or is where toml++ stops with an error.
// The blank: a date followed by a blank, a digit and a '#' makes toml++
// scan on past the '#' to the next blank ("1979-05-27 1#word", against
// an assertion of its own), asking of each character whether it is one.
struct Place {
  int line = 0;
  int column = 0;  // in bytes, from 1
};
std::optional<Place> StrayNonAscii(const std::string& text) {
  Place place{1, 1};
  bool quoted = false, comment = false, triple_quoted = false;
  bool blank_in_comment = false;
  for (size_t i = 0; i < text.size(); ++i, ++place.column) {
    const char c = text[i];
    if (c == '\n') {
      ++place.line;
      place.column = 0;
      quoted = comment = blank_in_comment = false;
    } else if (blank_in_comment) {
      continue;
    } else if (comment && (c == ' ' || c == '\t')) {
      blank_in_comment = true;
    } else if (comment && static_cast<unsigned char>(c) < 0x80) {
      continue;
    } else if (c == '"' || c == '\'') {
      quoted = true;
      if (i + 2 < text.size() && text[i + 1] == c && text[i + 2] == c)
        triple_quoted = true;
    } else if (c == '#' && !quoted && !triple_quoted) {
      comment = true;
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      return place;
    }
  }
  return std::nullopt;
}

}  // namespace

Keymap Keymap::Parse(const std::string& text, const std::string& file) {
  Keymap keymap;
  keymap.file_ = file;
  if (const std::optional<Place> stray = StrayNonAscii(text))
    throw LineError(file, stray->line,
                    "not a keymap: a character beyond ASCII outside a "
                    "comment (column " + std::to_string(stray->column) +
                        "): a keymap is plain ASCII, with other characters "
                        "only in a # comment that has no quote before it "
                        "on its line, after a blank");
  toml::table document;
  try {
    document = toml::parse(text, file);
  } catch (const toml::parse_error& error) {
    throw LineError(file, static_cast<int>(error.source().begin.line),
                    "not a keymap: " + std::string(error.description()) +
                        " (column " +
                        std::to_string(error.source().begin.column) + ")");
  }
  const toml::node* protocols = document.get("protocols");
  if (!protocols || !protocols->is_array_of_tables() ||
      protocols->as_array()->empty())
    throw LineError(
        file, protocols ? LineOf(protocols->source()) : 1,
        "not a keymap: it needs [[protocols]] tables, each with name = "
        "\"...\", protocol = \"...\" and [protocols.scancodes]");
  for (const toml::node& node : *protocols->as_array()) {
    Table table;
    TableReader(file, *node.as_table(), &table).Read();
    // The first table of a name is the one chosen.
    if (!table.name.empty())
      keymap.table_index_.emplace(table.name, keymap.tables_.size());
    keymap.tables_.push_back(std::move(table));
  }
  return keymap;
}

Keymap Keymap::Load(const std::string& path, Files& files) {
  return Parse(ReadWholeFile(path, "keymap", files), path);
}

std::string Keymap::Key::Definition() const {
  if (!protocol) return definition;
  return std::string(protocol) + ":" + Hex(scancode);
}

const Keymap::Key& Keymap::Find(const std::string& device,
                                const std::string& key) const {
  const auto chosen = table_index_.find(device);
  if (chosen == table_index_.end()) {
    std::string names;
    for (const Table& table : tables_)
      if (!table.name.empty())
        names += (names.empty() ? "" : ", ") + Quoted(table.name);
    throw DatabaseError("no table named " + Quoted(device) + " in keymap " +
                        file_ +
                        (names.empty() ? std::string(": it has no named table")
                                       : ": its tables are " + names) +
                        " (DeviceName is the name = of a [[protocols]] table)");
  }
  const Table& table = tables_[chosen->second];
  if (!table.refusal.empty()) throw DatabaseError(table.refusal);
  auto found = table.keys.find(key);
  if (found == table.keys.end()) {
    std::vector<std::string> names;
    names.reserve(table.keys.size());
    for (const auto& [name, ignored] : table.keys) names.push_back(name);
    throw LineError(file_, table.line,
                    "key " + Quoted(key) + " not found in table " +
                        Quoted(device) +
                        " (key names are as in the keymap, e.g. "
                        "KEY_NUMERIC_1)" +
                        MissingNameHint(key, names, "key"));
  }
  return found->second;
}

}  // namespace zapline::ir::databases
