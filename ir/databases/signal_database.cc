#include "ir/databases/signal_database.h"

#include <algorithm>
#include <strings.h>

#include <cstring>
#include <utility>

#include "ir/databases/keymap.h"
#include "ir/protocols/scancode.h"
#include "ir/lines.h"
#include "text/escape.h"

namespace zapline::ir::databases {

using text::Quoted;

namespace {

bool Blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' ||
         c == '\v';
}

// The text [at, end) of `text` without its blanks on either side.
void TrimRange(std::string_view text, size_t* at, size_t* end) {
  while (*at < *end && Blank(text[*at])) ++*at;
  while (*end > *at && Blank(text[*end - 1])) --*end;
}

std::string Trim(std::string_view text) {
  size_t at = 0, end = text.size();
  TrimRange(text, &at, &end);
  return std::string(text.substr(at, end - at));
}

// The lines of a text, as getline splits them, each trimmed.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  // The next line's trimmed text [*at, *end), where its raw text began
  // and where it ends; false at the end of the text.
  bool Next(size_t* at, size_t* end, size_t* raw_at, size_t* raw_end) {
    if (next_ >= text_.size()) return false;
    *raw_at = next_;
    *raw_end = LineEnd(text_, next_);
    *at = next_;
    *end = *raw_end;
    next_ = *raw_end + 1;
    TrimRange(text_, at, end);
    return true;
  }
  size_t Position() const { return next_; }

 private:
  std::string_view text_;
  size_t next_ = 0;
};

// Comment lines and blank ones, which neither begin nor end a signal.
bool Skipped(std::string_view text, size_t at, size_t end) {
  return at == end || text[at] == '#' || text[at] == ';';
}

}  // namespace

void LineStarts::Look(std::string_view line) {
  size_t first = 0;
  while (first < line.size() && (line[first] == ' ' || line[first] == '\t'))
    ++first;
  line.remove_prefix(first);
  if (line.size() >= 5 && strncasecmp(line.data(), "begin", 5) == 0 &&
      (line.size() == 5 || line[5] == ' ' || line[5] == '\t'))
    maybe_lirc = true;
  if (!line.empty() && line[0] == '[' && LooksLikeKeymap(line)) keymap = true;
}

SignalDatabase SignalDatabase::Parse(FileText text, const std::string& file,
                                     LineStarts* starts) {
  SignalDatabase database;
  database.file_ = file;
  database.text_ = std::move(text);
  const std::string_view t = database.text_.text;
  // One pass over the lines: their layout is checked and the signals'
  // places noted, nothing decoded.
  std::map<std::string, int> device_lines;
  // The signal whose definition may go on, by its place in entries_.
  constexpr size_t kNone = static_cast<size_t>(-1);
  size_t open_entry = kNone;
  // Most signals take a line or two: room enough for most files, and
  // memory untouched is not taken.
  database.entries_.reserve(t.size() / 64 + 16);
  Lines lines(t);
  size_t at, end, raw_at, raw_end;
  int number = 0;
  while (lines.Next(&at, &end, &raw_at, &raw_end)) {
    ++number;
    if (starts) starts->Look(t.substr(raw_at, raw_end - raw_at));
    if (Skipped(t, at, end)) continue;

    if (t[at] == '[') {
      open_entry = kNone;
      if (t[end - 1] != ']')
        throw LineError(file, number,
                        "a device line must end with \"]\", as in "
                        "[SkyBox]");
      // "[" alone ends on "[", so a heading holds both brackets.
      std::string name = Trim(t.substr(at + 1, end - at - 2));
      if (name.empty())
        throw LineError(file, number,
                        "a device needs a name between the brackets");
      const auto [it, added] = device_lines.emplace(name, number);
      if (!added)
        throw LineError(file, number,
                        "device " + Quoted(name) +
                            " appears twice (first at line " +
                            std::to_string(it->second) +
                            "): give all its signals under one heading");
      if (!database.devices_.empty())
        database.devices_.back().end = database.entries_.size();
      Device device;
      device.name = std::move(name);
      device.line = number;
      device.first = device.end = database.entries_.size();
      database.devices_.push_back(std::move(device));
      continue;
    }

    const void* found = std::memchr(t.data() + at, '=', end - at);
    if (!found) {
      if (open_entry == kNone)
        throw LineError(file, number,
                        Quoted(std::string(t.substr(at, end - at))) +
                            " is neither a device ([Name]) nor a signal "
                            "(name = definition)");
      database.entries_[open_entry].definition_end = end;
      continue;
    }
    const size_t equals =
        static_cast<size_t>(static_cast<const char*>(found) - t.data());
    size_t name_at = at, name_end = equals;
    TrimRange(t, &name_at, &name_end);
    const std::string_view name = t.substr(name_at, name_end - name_at);
    if (database.devices_.empty())
      throw LineError(file, number,
                      "signal " + Quoted(std::string(name)) +
                          " comes before any device: put a line such as "
                          "[SkyBox] above it");
    if (name.empty())
      throw LineError(file, number, "a signal needs a name before \"=\"");
    if (name.find(',') != std::string_view::npos)
      throw LineError(file, number,
                      "signal " + Quoted(std::string(name)) +
                          " has a comma in its name, which the button "
                          "list cannot give");
    Entry entry;
    entry.name_at = name_at;
    entry.name_size = name_end - name_at;
    entry.definition_at = equals + 1;
    entry.definition_end = end;
    entry.line = number;
    database.entries_.push_back(entry);
    open_entry = database.entries_.size() - 1;
  }
  if (!database.devices_.empty())
    database.devices_.back().end = database.entries_.size();

  if (database.entries_.empty())
    throw DatabaseError(file +
                        " holds no signals: see docs/signal-database.md for "
                        "the format ([Device] lines, then name = definition)");
  return database;
}

SignalDatabase SignalDatabase::Load(const std::string& path) {
  return Parse(MapWholeFile(path, "signal database"), path);
}

std::string SignalDatabase::DefinitionText(const Entry& entry) const {
  const std::string_view text = text_.text;
  // Its first line after "=", then each line that goes on with it, one
  // blank between them.
  size_t end = LineEnd(text, entry.definition_at, entry.definition_end);
  size_t at = entry.definition_at;
  TrimRange(text, &at, &end);
  std::string definition(text.substr(at, end - at));
  size_t next = end;
  while (next < entry.definition_end) {
    const size_t line_end = LineEnd(text, next, entry.definition_end);
    if (line_end == entry.definition_end) break;
    at = line_end + 1;
    end = LineEnd(text, at);
    next = end;
    TrimRange(text, &at, &end);
    if (Skipped(text, at, end)) continue;
    definition += ' ';
    definition.append(text, at, end - at);
  }
  return Trim(definition);
}

const SignalDatabase::Device* SignalDatabase::FindDevice(
    const std::string& name) const {
  for (const Device& device : devices_)
    if (device.name == name) return &device;
  return nullptr;
}

const SignalDatabase::Signal& SignalDatabase::Find(
    const std::string& device, const std::string& signal) const {
  const Device* found = FindDevice(device);
  if (!found) {
    std::vector<std::string> names = DeviceNames();
    std::sort(names.begin(), names.end());
    std::string known;
    for (const std::string& name : names)
      known += (known.empty() ? "" : ", ") + Quoted(name);
    throw DatabaseError("device " + Quoted(device) + " not found in " + file_ +
                        ", which has " + known);
  }
  const std::string_view text = text_.text;
  size_t index = found->end;
  for (size_t i = found->first; i < found->end; ++i) {
    const Entry& entry = entries_[i];
    // The last characters first: names of one remote tend to begin alike.
    if (entry.name_size == signal.size() &&
        text[entry.name_at + entry.name_size - 1] == signal.back() &&
        text.compare(entry.name_at, entry.name_size, signal) == 0) {
      index = i;
      break;
    }
  }
  if (index == found->end)
    throw DatabaseError("signal " + Quoted(signal) + " not found for device " +
                        Quoted(device) + " in " + file_);
  const auto cached = decoded_.find(index);
  if (cached != decoded_.end()) return cached->second;

  const Entry& entry = entries_[index];
  Signal decoded;
  decoded.definition = DefinitionText(entry);
  decoded.line = entry.line;
  try {
    decoded.signal = protocols::ParseDefinition(decoded.definition);
  } catch (const DefinitionError& error) {
    throw LineError(file_, entry.line,
                    "signal " + Quoted(signal) + " of device " +
                        Quoted(device) + ": " + error.what());
  }
  for (size_t i = index + 1; i < found->end; ++i) {
    const Entry& twin = entries_[i];
    if (twin.name_size == signal.size() &&
        text[twin.name_at + twin.name_size - 1] == signal.back() &&
        text.compare(twin.name_at, twin.name_size, signal) == 0)
      throw LineError(file_, twin.line,
                      "signal " + Quoted(signal) + " of device " +
                          Quoted(device) + " appears twice (first at line " +
                          std::to_string(entry.line) + ")");
  }
  return decoded_.emplace(index, std::move(decoded)).first->second;
}

std::vector<std::string> SignalDatabase::DeviceNames() const {
  std::vector<std::string> names;
  for (const Device& device : devices_) names.push_back(device.name);
  return names;
}

std::vector<std::string> SignalDatabase::SignalNames(
    const std::string& device) const {
  std::vector<std::string> names;
  if (const Device* found = FindDevice(device))
    for (size_t i = found->first; i < found->end; ++i)
      names.emplace_back(
          text_.text.substr(entries_[i].name_at, entries_[i].name_size));
  return names;
}

}  // namespace zapline::ir::databases
