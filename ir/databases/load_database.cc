#include "ir/databases/load_database.h"

#include "ir/databases/keymap.h"
#include "ir/databases/lircd_conf.h"
#include "ir/databases/signal_database.h"
#include "ir/lines.h"

namespace zapline::ir::databases {

namespace {

LineStarts LookAtLineStarts(std::string_view text) {
  LineStarts starts;
  size_t start = 0;
  while (start < text.size() && !starts.keymap) {
    const size_t end = LineEnd(text, start);
    starts.Look(text.substr(start, end - start));
    start = end + 1;
  }
  return starts;
}

}  // namespace

std::unique_ptr<Database> ParseDatabase(std::string text,
                                        const std::string& file) {
  return ParseDatabase(OwnedText(std::move(text)), file);
}

std::unique_ptr<Database> ParseDatabase(FileText text,
                                        const std::string& file) {
  // Most likely our own format, read in the same pass that tells whether
  // a line is another format's; a text it refuses may be another's.
  try {
    LineStarts starts;
    auto own = std::make_unique<SignalDatabase>(
        SignalDatabase::Parse(text, file, &starts));
    if (!starts.keymap && !starts.maybe_lirc) return own;
  } catch (const DatabaseError&) {
  }
  const LineStarts starts = LookAtLineStarts(text.text);
  if (starts.keymap)
    return std::make_unique<Keymap>(
        Keymap::Parse(std::string(text.text), file));
  if (starts.maybe_lirc) {
    const std::string whole(text.text);
    if (IsLircRemoteFile(whole))
      return std::make_unique<LircdConf>(LircdConf::Parse(whole, file));
  }
  return std::make_unique<SignalDatabase>(
      SignalDatabase::Parse(std::move(text), file));
}

std::unique_ptr<Database> LoadDatabase(const std::string& path) {
  return ParseDatabase(MapWholeFile(path, "signal database"), path);
}

}  // namespace zapline::ir::databases
