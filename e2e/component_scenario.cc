/*
 * Reads the scenario file beside the DLL into flags, lists and maps, and answers the components'
 * questions from them. Current makes the one shared object and has Read fill it line by line; a
 * file changed later is not read again while the DLL stays loaded. The queries look up what was
 * stored and fall back to a default where a keyword was absent. NextCall is different: it counts,
 * so it must be asked exactly once for each call being simulated.
 */
#include "e2e/component_scenario.h"

#include <cstdlib>
#include <sstream>

#include "e2e/component_log.h"

namespace e2e {

namespace {

std::string ReadWholeFile(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A missing file gives an empty text, which Read takes as a scenario without settings.
  if (file == INVALID_HANDLE_VALUE) return std::string();
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
    text.append(buffer, got);
  CloseHandle(file);
  return text;
}

std::string Trim(const std::string& text) {
  // The carriage return is among the blanks because the file is read as raw bytes and split at
  // line feeds only.
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool ParseHresult(const std::string& text, HRESULT* hr) {
  char* end = nullptr;
  // Unsigned parsing, since a failure such as 80070057 is above the largest 32-bit signed value.
  // Anything left after the digits makes the word unreadable.
  const unsigned long value = std::strtoul(text.c_str(), &end, 16);
  if (text.empty() || *end != '\0') return false;
  *hr = static_cast<HRESULT>(static_cast<ULONG>(value));
  return true;
}

bool ParseLong(const std::string& text, LONG* number) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0') return false;
  *number = static_cast<LONG>(value);
  return true;
}

}  // namespace

Scenario& Scenario::Current() {
  static Scenario* scenario = [] {
    auto* s = new Scenario;  // lives until the process ends
    s->Read(ReadWholeFile(FileBesideModule(L".scenario")));
    return s;
  }();
  return *scenario;
}

void Scenario::Read(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    // Counted before blank lines and comments are skipped, so that an error names the line as an
    // editor shows it.
    ++number;
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;

    std::istringstream words(line);
    std::string keyword;
    words >> keyword;
    bool ok = true;
    if (keyword == "register") {
      // The flag tells "register" without names, which registers no class, from an absent line,
      // which registers all of them.
      register_given_ = true;
      std::string name;
      while (words >> name) registered_.insert(name);
    } else if (keyword == "ports") {
      std::string word;
      while (ok && words >> word) {
        LONG port = 0;
        ok = ParseLong(word, &port);
        ports_.push_back(port);
      }
    } else if (keyword == "count") {
      std::string word;
      ok = static_cast<bool>(words >> word) && ParseLong(word, &count_);
      count_given_ = true;
    } else if (keyword == "devices") {
      devices_given_ = true;
      std::string rest;
      // The rest of the line is split at '|' and not at blanks, so "devices Living Room | Den"
      // gives "Living Room" and "Den".
      std::getline(words, rest);
      std::istringstream names(rest);
      std::string name;
      while (std::getline(names, name, '|')) {
        name = Trim(name);
        if (!name.empty()) devices_.push_back(Wide(name));
      }
    } else if (keyword == "fail") {
      Failure failure;
      std::string call, hr;
      ok = static_cast<bool>(words >> failure.operation >> call >> hr) &&
           ParseHresult(hr, &failure.hr);
      // For "*" the call number stays 0, which NextCall takes as every call; a written number must
      // therefore be 1 or more.
      if (ok && call != "*") {
        LONG n = 0;
        ok = ParseLong(call, &n) && n > 0;
        failure.call = static_cast<int>(n);
      }
      // "fail RedRat2Port.SendSignal 2 80004005 Port is gone" gives call 2, E_FAIL and the
      // description "Port is gone".
      std::string description;
      std::getline(words, description);
      description = Trim(description);
      failure.has_info = description != "-";
      if (failure.has_info) failure.description = Wide(description);
      failures_.push_back(failure);
    } else if (keyword == "null") {
      std::string operation;
      ok = static_cast<bool>(words >> operation);
      nulls_.insert(operation);
    } else if (keyword == "noinfo") {
      std::string type;
      ok = static_cast<bool>(words >> type);
      noinfo_.insert(type);
    } else if (keyword == "run") {
      std::string type, hr;
      HRESULT result = S_OK;
      ok = static_cast<bool>(words >> type >> hr) && ParseHresult(hr, &result);
      runnable_[type] = result;
    } else {
      ok = false;
    }
    // A line that cannot be read is reported and reading goes on, so one run shows all such lines.
    if (!ok) {
      Log("error scenario line " + std::to_string(number) + ": " + line);
    }
  }
}

bool Scenario::Registers(const std::string& class_name) const {
  return !register_given_ || registered_.count(class_name) > 0;
}

LONG Scenario::Count() const {
  return count_given_ ? count_ : static_cast<LONG>(ports_.size());
}

bool Scenario::KnowsDevice(const std::wstring& name) const {
  if (!devices_given_) return true;
  for (const std::wstring& device : devices_) {
    if (device == name) return true;
  }
  return false;
}

bool Scenario::Null(const std::string& operation) const {
  return nulls_.count(operation) > 0;
}

bool Scenario::NoInfo(const std::string& type) const {
  return noinfo_.count(type) > 0;
}

bool Scenario::Runnable(const std::string& type, HRESULT* run_result) const {
  const auto it = runnable_.find(type);
  if (it == runnable_.end()) return false;
  *run_result = it->second;
  return true;
}

const Failure* Scenario::NextCall(const std::string& operation) {
  // Counted whether or not a failure matches. Of several that match, the first in the file wins: a
  // line for call 2 has to stand before a "*" line of the same operation to have effect. The
  // pointer stays valid because the list no longer changes after Read.
  const int call = ++calls_[operation];
  for (const Failure& failure : failures_) {
    if (failure.operation == operation &&
        (failure.call == 0 || failure.call == call))
      return &failure;
  }
  return nullptr;
}

}  // namespace e2e
