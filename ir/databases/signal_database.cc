/*
 * Turns a signal text into a table of offsets and decodes a signal from it when it is asked for.
 * Parse walks the lines once and notes where each name and definition lies; a device's signals are
 * one unbroken range of entries_, marked by its first and end. Find goes from the device's name
 * through device_index_ to that range, then through the device's NameIndex to an entry, and keeps
 * what it decodes in decoded_. The offsets stay good because text_ is not changed after Parse,
 * which is also the one place where entries_ and devices_ grow.
 */
#include "ir/databases/signal_database.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "ir/databases/definition_lines.h"
#include "ir/databases/missing_name.h"
#include "ir/protocols/scancode.h"
#include "ir/c_number.h"
#include "ir/lines.h"
#include "text/escape.h"

namespace zapline::ir::databases {

using text::Quoted;

namespace {

// The text [at, end) of `text` without its blanks on either side.
void TrimRange(std::string_view text, size_t* at, size_t* end) {
  while (*at < *end && IsBlank(text[*at])) ++*at;
  while (*end > *at && IsBlank(text[*end - 1])) --*end;
}

std::string Trim(std::string_view text) {
  size_t at = 0, end = text.size();
  TrimRange(text, &at, &end);
  return std::string(text.substr(at, end - at));
}

}  // namespace

SignalDatabase SignalDatabase::Parse(std::shared_ptr<const std::string> text,
                                     const std::string& file,
                                     FormatClues* clues) {
  SignalDatabase database;
  database.file_ = file;
  database.text_ = std::move(text);
  const std::string_view t = *database.text_;
  // One pass over the lines: their layout is checked and the signals'
  // places noted, nothing decoded.
  // The signal whose definition may go on, by its place in entries_.
  constexpr size_t kNone = static_cast<size_t>(-1);
  size_t open_entry = kNone;
  // Most signals take a line or two: room enough for most files, and
  // memory untouched is not taken.
  database.entries_.reserve(t.size() / 64 + 16);
  int number = 0;
  for (size_t next = 0; next < t.size();) {
    const size_t raw_at = next, raw_end = LineEnd(t, next);
    next = raw_end + 1;
    ++number;
    size_t at = raw_at, end = raw_end;
    TrimRange(t, &at, &end);
    // The line is noted untrimmed, before blank and comment lines are passed over and before a
    // check can throw. After a throw the clues cover only the lines up to the refused one, so
    // ParseDatabase then asks CluesOf for the whole text.
    if (clues) clues->NoteLine(t.substr(raw_at, raw_end - raw_at));
    // `at == end` is tested first, so t[at] and t[end - 1] below lie within the line. open_entry
    // is left as it is: a definition may go on after a blank or comment line.
    if (at == end || IsCommentLine(t.substr(at, end - at))) continue;

    if (t[at] == '[') {
      // A heading ends the definition above it.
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
      // The value is the place the device is about to take in devices_: 0 for the first heading, 1
      // for the second. A place survives the vector's growth, which a pointer would not.
      const auto [it, added] =
          database.device_index_.emplace(name, database.devices_.size());
      if (!added)
        throw LineError(file, number,
                        "device " + Quoted(name) +
                            " appears twice (first at line " +
                            std::to_string(database.devices_[it->second].line) +
                            "): give all its signals under one heading");
      // The device above ends where this one begins. With three signals under [SkyBox] and one
      // under [Amp], the ranges are [0, 3) and [3, 4); a heading with nothing under it keeps first
      // == end.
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
    // An "=" in a comment at the line's end does not make it a signal.
    // Only the text before it is looked at, which for a signal is a name.
    if (found) {
      const size_t before = static_cast<size_t>(
          static_cast<const char*>(found) - (t.data() + at));
      if (CommentStart(t.substr(at, before)) < before) found = nullptr;
    }
    if (!found) {
      if (open_entry == kNone)
        throw LineError(file, number,
                        Quoted(std::string(t.substr(at, end - at))) +
                            " is neither a device ([Name]) nor a signal "
                            "(name = definition)");
      // Only the end moves, so comment lines in between stay inside the range; JoinDefinitionLines
      // drops them when the signal is decoded.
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
    // `end` is at least equals + 1, so the range cannot be reversed. For "1 =" both offsets are
    // equal: the empty definition passes here and is refused when the signal is pressed.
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

SignalDatabase SignalDatabase::Load(const std::string& path, Files& files) {
  return Parse(std::make_shared<const std::string>(
                   ReadWholeFile(path, "signal database", files)),
               path);
}

const SignalDatabase::Device* SignalDatabase::FindDevice(
    const std::string& name) const {
  const auto found = device_index_.find(name);
  return found == device_index_.end() ? nullptr : &devices_[found->second];
}

// An entry reaches decoded_ only after its definition has parsed and its name has proved unique in
// the device, so a cached signal needs neither check again. A failure is not kept: pressing the
// same bad signal again decodes it again and throws the same message. When the first of two equal
// names also has a bad definition, the definition is what gets reported.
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
  // Places count from the device's first entry, so found->first is added to reach entries_. The
  // NameIndex builds its index once, on the second look-up, and relies on the range and names
  // being the same at every call.
  const NameIndex::Places places =
      found->signals.Find(signal, found->end - found->first, [&](size_t i) {
        return NameOf(entries_[found->first + i]);
      });
  if (places.first == NameIndex::kNone)
    throw DatabaseError("signal " + Quoted(signal) + " not found for device " +
                        Quoted(device) + " in " + file_ +
                        MissingNameHint(signal, SignalNames(device),
                                        "signal"));
  const size_t index = found->first + places.first;
  const auto cached = decoded_.find(index);
  if (cached != decoded_.end()) return cached->second;

  const Entry& entry = entries_[index];
  Signal decoded;
  decoded.definition = JoinDefinitionLines(std::string_view(*text_).substr(
      entry.definition_at, entry.definition_end - entry.definition_at));
  decoded.line = entry.line;
  try {
    decoded.signal = protocols::ParseDefinition(decoded.definition);
  } catch (const DefinitionError& error) {
    throw LineError(file_, entry.line,
                    "signal " + Quoted(signal) + " of device " +
                        Quoted(device) + ": " + error.what());
  }
  if (places.second != NameIndex::kNone)
    throw LineError(file_, entries_[found->first + places.second].line,
                    "signal " + Quoted(signal) + " of device " +
                        Quoted(device) + " appears twice (first at line " +
                        std::to_string(entry.line) + ")");
  // A std::map does not move its elements when others are added, so the reference returned here
  // stays good through later presses, as long as the database lives.
  return decoded_.emplace(index, std::move(decoded)).first->second;
}

std::vector<std::string> SignalDatabase::DeviceNames() const {
  std::vector<std::string> names;
  for (const Device& device : devices_) names.push_back(device.name);
  return names;
}

// An unknown device gives an empty list, not an error, and a name given twice is listed twice.
std::vector<std::string> SignalDatabase::SignalNames(
    const std::string& device) const {
  std::vector<std::string> names;
  if (const Device* found = FindDevice(device))
    for (size_t i = found->first; i < found->end; ++i)
      names.emplace_back(NameOf(entries_[i]));
  return names;
}

}  // namespace zapline::ir::databases
