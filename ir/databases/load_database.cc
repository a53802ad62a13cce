#include "ir/databases/load_database.h"

#include "ir/databases/database_format.h"
#include "ir/databases/keymap.h"
#include "ir/databases/lircd_conf.h"
#include "ir/databases/signal_database.h"

namespace zapline::ir::databases {

std::unique_ptr<Database> ParseDatabase(std::string text,
                                        const std::string& file) {
  const auto whole = std::make_shared<const std::string>(std::move(text));
  // Most likely our own format, read in the same pass that tells whether
  // a line is another format's; a text it refuses may be another's.
  try {
    FormatClues clues;
    auto own =
        std::make_unique<SignalDatabase>(SignalDatabase::Parse(whole, file,
                                                               &clues));
    if (!clues.keymap_heading && !clues.begin_line) return own;
  } catch (const DatabaseError&) {
  }
  const FormatClues clues = CluesOf(*whole);
  if (clues.keymap_heading)
    return std::make_unique<Keymap>(Keymap::Parse(*whole, file));
  if (clues.begin_line && IsLircRemoteFile(*whole))
    return std::make_unique<LircdConf>(LircdConf::Parse(*whole, file));
  return std::make_unique<SignalDatabase>(SignalDatabase::Parse(whole, file));
}

std::unique_ptr<Database> LoadDatabase(const std::string& path,
                                       Files& files) {
  // Read whole at once: what the run sends is what the file held then,
  // whatever becomes of the file while the run goes on.
  return ParseDatabase(ReadWholeFile(path, "signal database", files), path);
}

}  // namespace zapline::ir::databases
