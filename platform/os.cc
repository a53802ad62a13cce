#include "platform/os.h"

#include "platform/message.h"

namespace zapline {

namespace {
// Not owned: whoever sets it keeps the object alive until it is replaced.
Os* g_replacement = nullptr;
}  // namespace

bool Os::AppendLine(const std::string& path, const std::string& line) {
  return AppendToFile(path, LogFileLine(line));
}

bool Os::AppendToFile(const std::string& path, const std::string& bytes) {
  return AppendBytesToFile(path, bytes);
}

LocalTime Os::Now() { return LocalTimeNow(); }

Os& CurrentOs() { return g_replacement ? *g_replacement : SystemOs(); }

Os* ReplaceOs(Os* os) {
  Os* previous = g_replacement;
  g_replacement = os;
  return previous;
}

std::string BaseNameWithoutExtension(const std::string& path) {
  const std::string::size_type slash = path.find_last_of("\\/");
  std::string name =
      slash == std::string::npos ? path : path.substr(slash + 1);
  // Searched only after the folders are cut off: "C:\v1.2\tool" gives "tool", and "a.tar.gz" gives
  // "a.tar".
  const std::string::size_type dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

}  // namespace zapline
