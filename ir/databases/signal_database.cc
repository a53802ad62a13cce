/*
 * Reads the text line by line, one signal at a time, and turns a definition into an IrSignal once
 * the next signal, the next heading or the end of the text shows that it is complete. Load reads a
 * file and passes it to Parse, which fills the device map and throws on the first mistake; Find
 * then looks names up in the finished map. Parse keeps its state in a few locals, of which
 * signal_line doubles as the sign that a signal is still open.
 */
#include "ir/databases/signal_database.h"

#include <sstream>

#include "ir/protocols/scancode.h"
#include "ir/text.h"

namespace zapline::ir::databases {

namespace {

std::string Trim(const std::string& text) {
  // The \r lets files with CRLF line ends parse, as getline takes off only the \n.
  const char* blanks = " \t\r\n\f\v";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

}  // namespace

SignalDatabase SignalDatabase::Parse(const std::string& text,
                                     const std::string& file) {
  SignalDatabase database;
  database.file_ = file;
  // Points into devices_, a std::map, whose elements stay where they are when others are added.
  Device* device = nullptr;
  std::string device_name;
  // The signal being read: its name and where it began; its definition
  // may go on over the following lines.
  std::string signal_name;
  std::string definition;
  int signal_line = 0;
  // Stores the open signal, or does nothing when signal_line is 0, since real line numbers start
  // at 1. It must run before device, device_name or signal_name changes, because it files the
  // signal and words its errors by them.
  auto finish_signal = [&]() {
    if (signal_line == 0) return;
    Signal entry;
    entry.definition = Trim(definition);
    entry.line = signal_line;
    try {
      entry.signal = protocols::ParseDefinition(entry.definition);
    } catch (const DefinitionError& error) {
      throw LineError(file, signal_line,
                      "signal " + Quoted(signal_name) + " of device " +
                          Quoted(device_name) + ": " + error.what());
    }
    device->signals.emplace(signal_name, std::move(entry));
    signal_line = 0;
  };

  std::istringstream lines(text);
  std::string raw;
  int number = 0;
  while (std::getline(lines, raw)) {
    ++number;
    const std::string line = Trim(raw);
    // Skipped lines leave the signal open, so a definition may go on after a blank or comment
    // line.
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;

    // Tested before the search for "=", so [A=B] is a heading and not a signal.
    if (line[0] == '[') {
      finish_signal();
      // A lone "[" fails here too, so the substr below has at least two characters to work on.
      if (line.back() != ']')
        throw LineError(file, number,
                        "a device line must end with \"]\", as in "
                        "[SkyBox]");
      device_name = Trim(line.substr(1, line.size() - 2));
      if (device_name.empty())
        throw LineError(file, number,
                        "a device needs a name between the brackets");
      auto [it, added] = database.devices_.emplace(device_name, Device());
      if (!added)
        throw LineError(file, number,
                        "device " + Quoted(device_name) +
                            " appears twice (first at line " +
                            std::to_string(it->second.line) +
                            "): give all its signals under one heading");
      it->second.line = number;
      device = &it->second;
      continue;
    }

    const size_t equals = line.find('=');
    if (equals == std::string::npos) {
      if (signal_line == 0)
        throw LineError(file, number,
                        Quoted(line) +
                            " is neither a device ([Name]) nor a signal "
                            "(name = definition)");
      definition += ' ';
      definition += line;
      continue;
    }

    // Stores the previous signal before the lookup below, so that a name repeated on the very next
    // line is found as a duplicate.
    finish_signal();
    const std::string name = Trim(line.substr(0, equals));
    if (!device)
      throw LineError(file, number,
                      "signal " + Quoted(name) +
                          " comes before any device: put a line such as "
                          "[SkyBox] above it");
    if (name.empty())
      throw LineError(file, number, "a signal needs a name before \"=\"");
    if (name.find(',') != std::string::npos)
      throw LineError(file, number,
                      "signal " + Quoted(name) +
                          " has a comma in its name, which the button "
                          "list cannot give");
    const auto earlier = device->signals.find(name);
    if (earlier != device->signals.end())
      throw LineError(file, number,
                      "signal " + Quoted(name) + " of device " +
                          Quoted(device_name) +
                          " appears twice (first at line " +
                          std::to_string(earlier->second.line) + ")");
    signal_name = name;
    definition = line.substr(equals + 1);
    signal_line = number;
  }
  finish_signal();

  // Headings alone are not enough: [SkyBox] with nothing under it is refused. A parsed database
  // therefore has at least one device for Find to list in its message.
  size_t count = 0;
  for (const auto& entry : database.devices_)
    count += entry.second.signals.size();
  if (count == 0)
    throw DatabaseError(file +
                        " holds no signals: see docs/signal-database.md for "
                        "the format ([Device] lines, then name = definition)");
  return database;
}

SignalDatabase SignalDatabase::Load(const std::string& path) {
  return Parse(ReadWholeFile(path, "signal database"), path);
}

// The reference points into this database's map, so it must not outlive the database.
const SignalDatabase::Signal& SignalDatabase::Find(
    const std::string& device, const std::string& signal) const {
  const auto found = devices_.find(device);
  if (found == devices_.end()) {
    std::string known;
    for (const auto& entry : devices_)
      known += (known.empty() ? "" : ", ") + Quoted(entry.first);
    throw DatabaseError("device " + Quoted(device) + " not found in " + file_ +
                        ", which has " + known);
  }
  const auto entry = found->second.signals.find(signal);
  if (entry == found->second.signals.end())
    throw DatabaseError("signal " + Quoted(signal) + " not found for device " +
                        Quoted(device) + " in " + file_);
  return entry->second;
}

}  // namespace zapline::ir::databases
