#include "ir/databases/load_database.h"

#include "ir/databases/keymap.h"
#include "ir/databases/lircd_conf.h"
#include "ir/databases/signal_database.h"

#include <cstring>
#include <strings.h>

namespace zapline::ir::databases {

namespace {

// Whether `word` is in `text` in any case: a LIRC remote file has "begin"
// on one of its lines, and a text without it need not be read as one,
// which matters for a large database of our own format (hexadecimal
// digits, never an "n").
bool HoldsWordInAnyCase(const std::string& text, const char* word) {
  const size_t size = std::strlen(word);
  const char last[] = {word[size - 1],
                       static_cast<char>(word[size - 1] - 'a' + 'A')};
  for (char c : last) {
    for (size_t at = size - 1; at < text.size(); ++at) {
      const void* found =
          std::memchr(text.data() + at, c, text.size() - at);
      if (!found) break;
      at = static_cast<size_t>(static_cast<const char*>(found) - text.data());
      if (at + 1 >= size &&
          strncasecmp(text.data() + at + 1 - size, word, size) == 0)
        return true;
    }
  }
  return false;
}

}  // namespace

std::unique_ptr<Database> ParseDatabase(std::string text,
                                        const std::string& file) {
  if (LooksLikeKeymap(text))
    return std::make_unique<Keymap>(Keymap::Parse(text, file));
  if (HoldsWordInAnyCase(text, "begin") && IsLircRemoteFile(text))
    return std::make_unique<LircdConf>(LircdConf::Parse(text, file));
  return std::make_unique<SignalDatabase>(
      SignalDatabase::Parse(std::move(text), file));
}

std::unique_ptr<Database> LoadDatabase(const std::string& path) {
  return ParseDatabase(ReadWholeFile(path, "signal database"), path);
}

}  // namespace zapline::ir::databases
