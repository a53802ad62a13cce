/*
 * Tries each format's content test in turn and hands the text to the matching parser, so callers
 * get a ready Database without knowing its kind.
 */
#include "ir/databases/load_database.h"

#include "ir/databases/keymap.h"
#include "ir/databases/lircd_conf.h"
#include "ir/databases/signal_database.h"

namespace zapline::ir::databases {

std::unique_ptr<Database> ParseDatabase(const std::string& text,
                                        const std::string& file) {
  if (LooksLikeKeymap(text))
    return std::make_unique<Keymap>(Keymap::Parse(text, file));
  if (IsLircRemoteFile(text))
    return std::make_unique<LircdConf>(LircdConf::Parse(text, file));
  // The fallback: text that neither test recognises is parsed, and its mistakes reported, as our
  // own format.
  return std::make_unique<SignalDatabase>(SignalDatabase::Parse(text, file));
}

std::unique_ptr<Database> LoadDatabase(const std::string& path) {
  return ParseDatabase(ReadWholeFile(path, "signal database"), path);
}

}  // namespace zapline::ir::databases
