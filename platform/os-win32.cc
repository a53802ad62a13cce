#include <stdlib.h>

#include <vector>

#include "platform/message.h"
#include "platform/module_path.h"
#include "platform/os.h"

namespace zapline {

namespace {

// The system's own answers: the ANSI code page of this process and the
// short names of its volumes.
class Win32PathSpelling : public PathSpelling {
 public:
  bool Exact(const std::wstring& text, std::string* ansi) override {
    return Convert(text, true, ansi);
  }

  std::string Replaced(const std::wstring& text) override {
    std::string ansi;
    Convert(text, false, &ansi);
    return ansi;
  }

  std::wstring ShortPath(const std::wstring& folder) override {
    // Past MAX_PATH the system finds a path only in its \\?\ form.
    std::wstring path = folder;
    std::wstring prefix;
    if (path.size() >= MAX_PATH && path.size() > 2 && path[1] == L':') {
      prefix = L"\\\\?\\";
    } else if (path.size() >= MAX_PATH &&
               path.compare(0, 2, L"\\\\") == 0 &&
               path.compare(0, 4, L"\\\\?\\") != 0) {
      prefix = L"\\\\?\\UNC\\";
      path.erase(0, 2);
    }
    path.insert(0, prefix);
    std::vector<wchar_t> buffer(path.size() + 1);
    for (;;) {
      const DWORD size = static_cast<DWORD>(buffer.size());
      const DWORD length = GetShortPathNameW(path.c_str(), buffer.data(), size);
      if (length == 0) return std::wstring();
      if (length < size) {
        std::wstring result(buffer.data(), length);
        if (!prefix.empty() && result.compare(0, prefix.size(), prefix) == 0) {
          result.erase(0, prefix.size());
          if (prefix.size() > 4) result.insert(0, L"\\\\");
        }
        return result;
      }
      buffer.resize(length);
    }
  }

 private:
  // `exact`: fail on a character the code page has no exact equivalent
  // for; otherwise write it as '?'. A UTF-8 code page spells everything
  // but a lone surrogate (written as U+FFFD), and takes neither the flag
  // nor the report.
  static bool Convert(const std::wstring& text, bool exact,
                      std::string* ansi) {
    ansi->clear();
    if (text.empty()) return true;
    const bool utf8 = GetACP() == CP_UTF8;
    const DWORD flags =
        utf8 ? (exact ? WC_ERR_INVALID_CHARS : 0) : WC_NO_BEST_FIT_CHARS;
    BOOL defaulted = FALSE;
    BOOL* report = utf8 ? nullptr : &defaulted;
    const char* replacement = utf8 ? nullptr : "?";
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_ACP, flags, text.data(), length,
                                         nullptr, 0, replacement, report);
    if (size <= 0) return false;
    ansi->resize(static_cast<size_t>(size));
    if (WideCharToMultiByte(CP_ACP, flags, text.data(), length, &(*ansi)[0],
                            size, replacement, report) != size) {
      ansi->clear();
      return false;
    }
    return !defaulted;
  }
};

class Win32Os : public Os {
 public:
  // GetModuleFileNameW truncates silently; grow until the path fits. The
  // wide path keeps every character, so that a folder the code page cannot
  // spell can still be reached through its short name.
  std::string ModuleFileName() override {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
      const DWORD size = static_cast<DWORD>(buffer.size());
      const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
      if (length == 0) return std::string();
      if (length < size) {
        Win32PathSpelling spelling;
        return AnsiModulePath(std::wstring(buffer.data(), length), spelling);
      }
      buffer.resize(buffer.size() * 2);
    }
  }

  std::vector<std::string> Arguments() override {
    std::vector<std::string> args;
    for (int i = 1; i < __argc; ++i) args.push_back(__argv[i]);
    return args;
  }

  void ShowMessage(const std::string& title, const std::string& text,
                   UINT type, DWORD timeout_ms) override {
    ShowSystemMessage(title, text, type, timeout_ms);
  }

  void Sleep(DWORD milliseconds) override { ::Sleep(milliseconds); }
};

}  // namespace

Os& SystemOs() {
  static Win32Os os;
  return os;
}

}  // namespace zapline
