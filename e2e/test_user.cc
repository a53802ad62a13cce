// ZaplineTestUser.exe: the end-to-end suite's hands and eyes inside the
// Wine session. It starts a program the way Windows starts one (a command
// line as typed, a current directory), watches for the windows the
// program shows, and reads each message box as its user would see it:
// title, text, icon and buttons with their places on the screen. It
// does not press anything itself: the suite clicks OK through the X
// server, as a user's mouse would.
//
//   ZaplineTestUser run HEX_COMMAND_LINE CURRENT_DIRECTORY LOG
//     HEX_COMMAND_LINE  the command line, UTF-8 in hexadecimal (so that
//                       no quoting on the way changes a character of it)
//     LOG               file to which "box TITLE TEXT" is appended when a
//                       box appears (the components' log, so that the box
//                       takes its place among the calls), or -
//   Prints, one per line: "started", "box JSON" for each window that
//   appears, "exit STATUS" when the program ends; "error TEXT" when it
//   cannot go on (the program is then ended).
//
//   ZaplineTestUser run-unseen HEX_COMMAND_LINE CURRENT_DIRECTORY LOG
//   The same, with the program on a desktop of a window station that is
//   not visible, as a service or a task run without a logged-on user
//   gets one: no one could press OK there. Its windows are still found
//   and reported.
//
//   ZaplineTestUser version FILE
//   Prints a JSON object: the version resource's fixed versions and
//   strings, the resource types the file carries and its manifest.
//
//   ZaplineTestUser short PATH
//   Prints the short (8.3) form of PATH, UTF-8, as the system gives it.
//
//   ZaplineTestUser read PATH
//   Prints the bytes of the file PATH in hexadecimal, as a user who opens
//   the path a message quotes gets them; "error TEXT" when it does not open.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e/component_log.h"
#include "platform/com.h"
// After com.h, which fixes the macros every file sees.
#include <winver.h>

namespace {

using e2e::Utf8;
using e2e::Wide;

void Print(const std::string& line) {
  const std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(),
            static_cast<DWORD>(text.size()), &written, nullptr);
}

std::string Json(const std::string& utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escaped[8];
      snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string Json(const std::wstring& text) { return Json(Utf8(text)); }

// WM_GETTEXT across processes, with a time limit: a hung program must not
// hang the suite.
std::wstring WindowText(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG,
                           2000, &length))
    return std::wstring();
  std::vector<wchar_t> buffer(length + 1);
  DWORD_PTR got = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, buffer.size(),
                           reinterpret_cast<LPARAM>(buffer.data()),
                           SMTO_ABORTIFHUNG, 2000, &got))
    return std::wstring();
  return std::wstring(buffer.data(), got);
}

std::wstring ClassName(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

// A button's text as shown: the & marking the access key is not drawn.
std::wstring Shown(const std::wstring& text) {
  std::wstring shown;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

// Whether the box shows an icon (the static control stc1, 0x440, which a
// message box hides when its type names no icon). Which icon it is cannot
// be told from another process: icon handles are the process's own.
std::string IconShown(HWND box) {
  const HWND control = GetDlgItem(box, 0x440);
  return control && IsWindowVisible(control) ? "shown" : "none";
}

struct Button {
  std::wstring text;
  int id;
  POINT centre;
};

BOOL CALLBACK CollectButton(HWND child, LPARAM param) {
  auto* buttons = reinterpret_cast<std::vector<Button>*>(param);
  if (_wcsicmp(ClassName(child).c_str(), L"Button") != 0) return TRUE;
  if (!IsWindowVisible(child)) return TRUE;
  RECT r = {};
  GetWindowRect(child, &r);
  buttons->push_back({Shown(WindowText(child)), GetDlgCtrlID(child),
                      {(r.left + r.right) / 2, (r.top + r.bottom) / 2}});
  return TRUE;
}

// Everything the user sees of a top-level window, as one JSON object,
// and the box's title and text for the log.
std::string Describe(HWND window, std::wstring* title, std::wstring* text) {
  *title = WindowText(window);
  const std::wstring class_name = ClassName(window);
  // The text of a message box is the static control with id 0xFFFF.
  const HWND label = GetDlgItem(window, 0xFFFF);
  *text = label ? WindowText(label) : std::wstring();
  std::vector<Button> buttons;
  EnumChildWindows(window, CollectButton, reinterpret_cast<LPARAM>(&buttons));
  RECT r = {};
  GetWindowRect(window, &r);

  std::string json = "{\"class\": " + Json(class_name) +
                     ", \"title\": " + Json(*title) +
                     ", \"text\": " + Json(*text) +
                     ", \"icon\": " + Json(IconShown(window)) +
                     ", \"rect\": [" + std::to_string(r.left) + ", " +
                     std::to_string(r.top) + ", " + std::to_string(r.right) +
                     ", " + std::to_string(r.bottom) + "], \"buttons\": [";
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (i) json += ", ";
    json += "{\"text\": " + Json(buttons[i].text) +
            ", \"id\": " + std::to_string(buttons[i].id) +
            ", \"x\": " + std::to_string(buttons[i].centre.x) +
            ", \"y\": " + std::to_string(buttons[i].centre.y) + "}";
  }
  return json + "]}";
}

struct Search {
  DWORD process;
  std::vector<HWND> found;
};

// A window station of our own, which is not visible (only the
// interactive one, WinSta0, is), with one desktop in it.
class UnseenDesktop {
 public:
  UnseenDesktop() {
    name_ = L"ZaplineUnseen" + std::to_wstring(GetCurrentProcessId());
    station_ = CreateWindowStationW(name_.c_str(), 0, WINSTA_ALL_ACCESS,
                                    nullptr);
    if (!station_) return;
    // A desktop is made in the caller's own window station.
    const HWINSTA own = GetProcessWindowStation();
    if (!SetProcessWindowStation(station_)) return;
    desktop_ = CreateDesktopW(L"Default", nullptr, nullptr, 0, GENERIC_ALL,
                              nullptr);
    SetProcessWindowStation(own);
    name_ += L"\\Default";
  }
  ~UnseenDesktop() {
    if (desktop_) CloseDesktop(desktop_);
    if (station_) CloseWindowStation(station_);
  }
  UnseenDesktop(const UnseenDesktop&) = delete;
  UnseenDesktop& operator=(const UnseenDesktop&) = delete;

  // Whether it was made, and is not visible.
  bool Ready() const {
    USEROBJECTFLAGS flags = {};
    DWORD needed = 0;
    return desktop_ &&
           GetUserObjectInformationW(station_, UOI_FLAGS, &flags,
                                     sizeof flags, &needed) &&
           !(flags.dwFlags & WSF_VISIBLE);
  }
  // For STARTUPINFO.lpDesktop: STATION\DESKTOP.
  wchar_t* Name() { return &name_[0]; }
  HDESK desktop() const { return desktop_; }

 private:
  std::wstring name_;
  HWINSTA station_ = nullptr;
  HDESK desktop_ = nullptr;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == search->process && IsWindowVisible(window))
    search->found.push_back(window);
  return TRUE;
}

// On our own desktop, or on `desktop`.
std::vector<HWND> VisibleWindowsOf(DWORD process, HDESK desktop) {
  Search search{process, {}};
  if (desktop) {
    EnumDesktopWindows(desktop, CollectWindow,
                       reinterpret_cast<LPARAM>(&search));
  } else {
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
  }
  return search.found;
}

std::wstring FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return Wide(bytes);
}

int Run(const std::wstring& command_line, const std::wstring& directory,
        const std::wstring& log, bool unseen) {
  std::vector<wchar_t> line(command_line.begin(), command_line.end());
  line.push_back(L'\0');
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  UnseenDesktop desktop;
  HDESK watched = nullptr;
  if (unseen) {
    if (!desktop.Ready()) {
      Print("error no window station that is not visible: " +
            std::to_string(GetLastError()));
      return 2;
    }
    startup.lpDesktop = desktop.Name();
    watched = desktop.desktop();
  }
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, directory.c_str(), &startup, &process)) {
    Print("error CreateProcess failed: " + std::to_string(GetLastError()));
    return 2;
  }
  Print("started");

  const DWORD kRunLimit = 60000;     // the whole run, boxes included
  const DWORD kBoxLimit = 20000;     // one box left open
  const DWORD start = GetTickCount();
  std::map<HWND, DWORD> shown;       // open boxes and when they appeared
  int status = 0;
  for (;;) {
    const bool ended = WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0;
    const std::vector<HWND> windows =
        VisibleWindowsOf(process.dwProcessId, watched);
    const std::set<HWND> now(windows.begin(), windows.end());
    for (auto it = shown.begin(); it != shown.end();) {
      it = now.count(it->first) ? std::next(it) : shown.erase(it);
    }
    for (const HWND window : windows) {
      if (shown.count(window)) {
        if (GetTickCount() - shown[window] > kBoxLimit) {
          Print("error a window stayed open");
          TerminateProcess(process.hProcess, 3);
        }
        continue;
      }
      // Read it once it has settled: text set, moved to its place.
      std::wstring title, text, previous_title, previous_text;
      std::string description, previous;
      for (int tries = 0; tries < 50; ++tries) {
        Sleep(50);
        description = Describe(window, &title, &text);
        if (description == previous) break;
        previous = description;
      }
      shown[window] = GetTickCount();
      if (log != L"-")
        e2e::AppendLine(log, "box " + e2e::Quote(title) + " " + e2e::Quote(text));
      Print("box " + description);
    }
    if (ended) break;
    if (GetTickCount() - start > kRunLimit) {
      Print("error the program did not end");
      TerminateProcess(process.hProcess, 4);
      status = 2;
    }
  }
  DWORD exit_code = 0;
  GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  Print("exit " + std::to_string(exit_code));
  return status;
}

std::string Query(const std::vector<BYTE>& data, const std::wstring& path) {
  void* value = nullptr;
  UINT size = 0;
  if (!VerQueryValueW(data.data(), path.c_str(), &value, &size) || !value)
    return "null";
  return Json(std::wstring(static_cast<wchar_t*>(value)));
}

std::string Version(DWORD high, DWORD low) {
  return "\"" + std::to_string(HIWORD(high)) + "." +
         std::to_string(LOWORD(high)) + "." + std::to_string(HIWORD(low)) +
         "." + std::to_string(LOWORD(low)) + "\"";
}

BOOL CALLBACK CollectType(HMODULE, LPWSTR type, LONG_PTR param) {
  auto* types = reinterpret_cast<std::vector<std::string>*>(param);
  if (IS_INTRESOURCE(type)) {
    types->push_back(std::to_string(reinterpret_cast<ULONG_PTR>(type)));
  } else {
    types->push_back(Json(std::wstring(type)));
  }
  return TRUE;
}

int ShowVersion(const std::wstring& file) {
  std::string json = "{";
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  std::vector<BYTE> data(size);
  if (size && GetFileVersionInfoW(file.c_str(), 0, size, data.data())) {
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed),
                       &length) &&
        fixed) {
      json += "\"file_version\": " +
              Version(fixed->dwFileVersionMS, fixed->dwFileVersionLS) +
              ", \"product_version\": " +
              Version(fixed->dwProductVersionMS, fixed->dwProductVersionLS) +
              ", \"file_type\": " + std::to_string(fixed->dwFileType) + ", ";
    }
    struct Translation {
      WORD language, code_page;
    }* translation = nullptr;
    if (VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                       reinterpret_cast<void**>(&translation), &length) &&
        translation && length >= sizeof *translation) {
      wchar_t block[64];
      swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\",
               translation->language, translation->code_page);
      json += "\"translation\": " + Json(std::wstring(block + 16, 8)) +
              ", \"strings\": {";
      const wchar_t* names[] = {L"CompanyName",     L"FileDescription",
                                L"FileVersion",     L"InternalName",
                                L"LegalCopyright",  L"OriginalFilename",
                                L"ProductName",     L"ProductVersion"};
      for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
        if (i) json += ", ";
        json += Json(std::wstring(names[i])) + ": " +
                Query(data, std::wstring(block) + names[i]);
      }
      json += "}, ";
    }
  }
  const HMODULE module = LoadLibraryExW(
      file.c_str(), nullptr,
      LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  std::vector<std::string> types;
  std::string manifest = "null";
  if (module) {
    EnumResourceTypesW(module, CollectType, reinterpret_cast<LONG_PTR>(&types));
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1),
                                     MAKEINTRESOURCEW(24));  // RT_MANIFEST;
    if (found) {
      const HGLOBAL loaded = LoadResource(module, found);
      const char* bytes = static_cast<const char*>(LockResource(loaded));
      if (bytes) manifest = Json(std::string(bytes, SizeofResource(module, found)));
    }
    FreeLibrary(module);
  }
  json += "\"resource_types\": [";
  for (size_t i = 0; i < types.size(); ++i)
    json += (i ? ", " : "") + types[i];
  json += "], \"manifest\": " + manifest + "}";
  Print(json);
  return 0;
}

int ShowShortPath(const std::wstring& path) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD length = GetShortPathNameW(path.c_str(), buffer.data(), size);
    if (length == 0) {
      Print("error GetShortPathName failed: " + std::to_string(GetLastError()));
      return 2;
    }
    if (length < size) {
      Print(Utf8(std::wstring(buffer.data(), length)));
      return 0;
    }
    buffer.resize(length);
  }
}

int ShowFile(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    Print("error cannot open the file: " + std::to_string(GetLastError()));
    return 2;
  }
  std::string hex;
  unsigned char chunk[4096];
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got) {
    for (DWORD i = 0; i < got; ++i) {
      char digits[3];
      snprintf(digits, sizeof digits, "%02x", chunk[i]);
      hex += digits;
    }
  }
  CloseHandle(file);
  Print(hex);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if ((mode == L"run" || mode == L"run-unseen") && argc == 5)
    return Run(FromHex(Utf8(argv[2])), argv[3], argv[4], mode != L"run");
  if (mode == L"version" && argc == 3) return ShowVersion(argv[2]);
  if (mode == L"short" && argc == 3) return ShowShortPath(argv[2]);
  if (mode == L"read" && argc == 3) return ShowFile(argv[2]);
  Print("error usage: ZaplineTestUser run|run-unseen HEX_COMMAND_LINE "
        "DIRECTORY LOG | version FILE | short PATH | read PATH");
  return 2;
}
