// The Linux settings reader on any file: the input is the file. Looked up
// are the program's own keys and every name the file itself seems to
// hold, with and without defaults; reading the same file twice must give
// the same answers.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/profile.h"

namespace {

std::string g_folder;
std::string g_file;

void RemoveFolder() {
  std::remove(g_file.c_str());
  rmdir(g_folder.c_str());
}

void PrepareFolder() {
  char folder[] = "/tmp/zapline-fuzz-profile-XXXXXX";
  if (!mkdtemp(folder)) std::abort();
  g_folder = folder;
  g_file = g_folder + "/zapline.ini";
  std::atexit(RemoveFolder);
}

// Section and key names as the file seems to write them (up to a few
// dozen): text between [ and ], and text before = on a line.
std::vector<std::pair<std::string, std::string>> NamesIn(
    const std::string& text) {
  std::vector<std::pair<std::string, std::string>> names;
  std::string section;
  size_t at = 0;
  while (at < text.size() && names.size() < 40) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const size_t open = line.find('[');
    const size_t close = line.rfind(']');
    if (open != std::string::npos && close != std::string::npos &&
        close > open) {
      section = line.substr(open + 1, close - open - 1);
      continue;
    }
    names.emplace_back(section, line.substr(0, line.find('=')));
  }
  return names;
}

struct Answers {
  std::vector<std::string> strings;
  std::vector<UINT> numbers;
  bool operator==(const Answers& other) const {
    return strings == other.strings && numbers == other.numbers;
  }
};

Answers Ask(const std::vector<std::pair<std::string, std::string>>& names) {
  const std::unique_ptr<zapline::Profile> profile = zapline::OpenProfile(g_file);
  Answers answers;
  for (const auto& name : names) {
    const char* section = name.first.c_str();
    const char* key = name.second.c_str();
    answers.strings.push_back(profile->GetString(section, key, nullptr));
    answers.strings.push_back(profile->GetString(section, key, " 'dflt' "));
    answers.numbers.push_back(profile->GetInt(section, key, 1));
    answers.numbers.push_back(profile->GetInt(section, key, -7));
  }
  return answers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_folder.empty()) PrepareFolder();
  const std::string text(reinterpret_cast<const char*>(data), size);
  FILE* file = std::fopen(g_file.c_str(), "wb");
  if (!file) std::abort();
  if (size != 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  if (std::fclose(file) != 0) std::abort();

  std::vector<std::pair<std::string, std::string>> names = {
      {"General", "RedRat3Name"}, {"General", "Port"},
      {"General", "SignalDatabase"}, {"General", "DeviceName"},
      {"Buttons", "1"}, {"Buttons", ""}, {"", ""}};
  const auto found = NamesIn(text);
  names.insert(names.end(), found.begin(), found.end());

  if (!(Ask(names) == Ask(names))) std::abort();
  return 0;
}
