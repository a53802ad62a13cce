#include "ir/databases/load_database.h"

#include "ir/databases/keymap.h"
#include "ir/databases/lircd_conf.h"
#include "ir/databases/signal_database.h"

#include <strings.h>

#include <cstring>

namespace zapline::ir::databases {

namespace {

// What the lines of a text may be, found in one pass over them, since a
// large database of our own format is read on every run: whether one is a
// keymap's [[protocols]] heading, and whether one begins with the word
// "begin" in any case, as a LIRC remote file's "begin remote" does.
struct LineStarts {
  bool keymap = false;
  bool maybe_lirc = false;
};

LineStarts LookAtLineStarts(std::string_view text) {
  LineStarts starts;
  size_t start = 0;
  while (start < text.size()) {
    const void* stop =
        std::memchr(text.data() + start, '\n', text.size() - start);
    const size_t end =
        stop ? static_cast<size_t>(static_cast<const char*>(stop) -
                                   text.data())
             : text.size();
    size_t first = start;
    while (first < end && (text[first] == ' ' || text[first] == '\t'))
      ++first;
    if (end - first >= 5 && strncasecmp(text.data() + first, "begin", 5) == 0 &&
        (end - first == 5 || text[first + 5] == ' ' ||
         text[first + 5] == '\t'))
      starts.maybe_lirc = true;
    if (first < end && text[first] == '[' &&
        LooksLikeKeymap(text.substr(first, end - first))) {
      starts.keymap = true;
      return starts;
    }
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
