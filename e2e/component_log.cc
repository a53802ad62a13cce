/*
 * Appends lines to a log file named after the DLL and turns wide texts, BSTRs, result codes and
 * interface identifiers into the UTF-8 text those lines carry. Log works out its path through
 * FileBesideModule, which uses the handle given to SetModule. SetModule therefore has to run
 * before the first Log: the path is worked out once and kept, and with a null handle it would be
 * that of the process's executable. Quote escapes the bytes Utf8 gives it, and QuoteBstr and
 * InterfaceName build on these two.
 */
#include "e2e/component_log.h"

#include <cstdio>
#include <cwchar>
#include <vector>

#include "redrat2/redrat2_interfaces.h"
#include "redrat3/redrat3_interfaces.h"

namespace e2e {

namespace {

HINSTANCE g_module = nullptr;

}  // namespace

void SetModule(HINSTANCE module) { g_module = module; }

std::wstring FileBesideModule(const wchar_t* extension) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    // A result equal to the buffer's size means the path was cut short, so the loop doubles the
    // buffer and asks again. Only a smaller result is a whole path.
    const DWORD length = GetModuleFileNameW(g_module, buffer.data(), size);
    if (length == 0) return std::wstring();
    if (length < size) {
      std::wstring path(buffer.data(), length);
      // A dot counts as the extension's only after the last slash: "C:\a.b\Comp" keeps its folder
      // whole, while "C:\a.b\Comp.dll" loses ".dll".
      const size_t dot = path.find_last_of(L'.');
      const size_t slash = path.find_last_of(L"\\/");
      if (dot != std::wstring::npos &&
          (slash == std::wstring::npos || dot > slash))
        path.erase(dot);
      return path + extension;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Opened for each line and closed again: the log is complete whenever the
// program stops, and the suite's box reader appends to the same file while
// the program waits in its message box.
void AppendLine(const std::wstring& path, const std::string& line) {
  // Append access alone puts each write at the current end of the file, so two writers do not
  // overwrite each other's lines. The sharing flags let the other one have it open at the same
  // time.
  const HANDLE file =
      CreateFileW(path.c_str(), FILE_APPEND_DATA,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A log that cannot be opened loses the line without a word; the caller's own work goes on.
  if (file == INVALID_HANDLE_VALUE) return;
  // The text and its line end go out in one write, so another writer's line cannot come between
  // them.
  const std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written,
            nullptr);
  CloseHandle(file);
}

void Log(const std::string& line) {
  static const std::wstring path = FileBesideModule(L".log");
  AppendLine(path, line);
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  // The first call only measures. As the length is passed explicitly, the size has no terminator
  // in it and embedded nulls are converted too.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(),
                                       static_cast<int>(text.size()), nullptr,
                                       0, nullptr, nullptr);
  std::string result(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                      result.data(), size, nullptr, nullptr);
  return result;
}

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(),
                                       static_cast<int>(utf8.size()), nullptr,
                                       0);
  std::wstring result(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                      result.data(), size);
  return result;
}

std::string Quote(const std::wstring& text) {
  std::string quoted = "\"";
  for (const char c : Utf8(text)) {
    // Unsigned, because the bytes of a character outside ASCII (C3 A9 for an e with acute) would
    // be negative as a signed char and be escaped as control characters.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"') {
      quoted += "\\\"";
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (u < 0x20 || u == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string QuoteBstr(BSTR text) {
  if (!text) return "null";
  // The two lengths differ when the text holds an embedded null: a prefix of 7 with a null after
  // "abc" is logged as "abc" with the note of length prefix 7.
  const size_t prefixed = SysStringLen(text);
  const size_t terminated = std::wcslen(text);
  std::string quoted = Quote(std::wstring(text, terminated));
  if (prefixed != terminated)
    quoted += " (not a BSTR: length prefix " + std::to_string(prefixed) + ")";
  return quoted;
}

std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "%lx",
                static_cast<unsigned long>(static_cast<ULONG>(hr)));
  return text;
}

std::wstring GuidText(REFGUID guid) {
  // The registry form takes 38 characters with its braces, and 39 with the terminator.
  wchar_t text[40] = {};
  StringFromGUID2(guid, text, 40);
  return text;
}

std::string InterfaceName(REFIID iid) {
  struct Known {
    const IID* iid;
    const char* name;
  };
  static const Known known[] = {
      {&IID_IUnknown, "IUnknown"},
      {&IID_IClassFactory, "IClassFactory"},
      {&IID_IRunnableObject, "IRunnableObject"},
      {&IID_ISupportErrorInfo, "ISupportErrorInfo"},
      {&IID_IErrorInfo, "IErrorInfo"},
      {&IID_IMarshal, "IMarshal"},
      {&IID_IDispatch, "IDispatch"},
      {&IRedRat2Connections::kIid, "IRedRat2Connections"},
      {&IRedRat2PortFactory::kIid, "IRedRat2PortFactory"},
      {&IRedRat2Port::kIid, "IRedRat2Port"},
      {&IRedRat3Connections::kIid, "IRedRat3Connections"},
      {&IRedRat3Device::kIid, "IRedRat3Device"},
      {&ISignalDatabase::kIid, "ISignalDatabase"},
  };
  for (const Known& k : known) {
    if (IsEqualIID(iid, *k.iid)) return k.name;
  }
  return Utf8(GuidText(iid));
}

}  // namespace e2e
