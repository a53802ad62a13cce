#include <cwchar>
#include <string>

#include "platform/message.h"
#include "text/message_line.h"

namespace zapline {

namespace {

// Our events in the Application log: source Zapline, and one event for
// every message, whose text is its one insertion string.
const wchar_t kEventSource[] = L"Zapline";
const DWORD kMessageEvent = 1;
// The longest insertion string the event log accepts.
const size_t kLongestEventText = 31839;

std::wstring Wide(const std::string& ansi) {
  if (ansi.empty()) return std::wstring();
  const int length = static_cast<int>(ansi.size());
  const int size =
      MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, nullptr, 0);
  if (size <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, &wide[0], size);
  return wide;
}

// A service, session 0 or a task run without a logged-on user has a
// window station no one can see: a box there waits for ever for an OK
// that nobody can press, and the run never ends.
bool SomeoneCanSee() {
  const HWINSTA station = GetProcessWindowStation();  // not ours to close
  USEROBJECTFLAGS flags = {};
  DWORD needed = 0;
  if (!station || !GetUserObjectInformationW(station, UOI_FLAGS, &flags,
                                             sizeof flags, &needed))
    return true;  // nothing known: the box, as ever
  return (flags.dwFlags & WSF_VISIBLE) != 0;
}

void WriteEvent(const std::string& text) {
  std::wstring wide = Wide(text);
  if (wide.size() > kLongestEventText) {
    wide.resize(kLongestEventText);
    // Not half a character.
    if (wide.back() >= 0xD800 && wide.back() <= 0xDBFF) wide.pop_back();
  }
  const HANDLE source = RegisterEventSourceW(nullptr, kEventSource);
  // Without the log there is nowhere left to say it; the exit status and
  // the log file, if any, still tell.
  if (!source) return;
  const wchar_t* strings[] = {wide.c_str()};
  ReportEventW(source, EVENTLOG_ERROR_TYPE, 0, kMessageEvent, nullptr, 1, 0,
               strings, nullptr);
  DeregisterEventSource(source);
}

// The box is a dialog of the system's dialog class, the only window of
// this thread; its OK button is told it was pressed.
BOOL CALLBACK PressOk(HWND window, LPARAM) {
  wchar_t name[8] = {};
  if (GetClassNameW(window, name, 8) == 0 || std::wcscmp(name, L"#32770"))
    return TRUE;
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(window, IDOK)));
  return FALSE;
}

void CALLBACK OnTimeout(HWND, UINT, UINT_PTR, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), PressOk, 0);
}

// Past MAX_PATH the system opens a file only by its \\?\ form, which must
// be a full path that the system will not tidy up any more.
std::wstring Reachable(const std::wstring& path) {
  if (path.size() < MAX_PATH) return path;
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
  if (length == 0 || length >= size) return path;
  full.resize(length);
  if (full.compare(0, 4, L"\\\\?\\") == 0) return full;
  if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace

// The closing after a time is a thread timer that the box's own message
// loop dispatches, and that presses OK through the box's ordinary
// command. (MessageBoxTimeout would do the same, but the system does not
// document it.)
void ShowSystemMessage(const std::string& title, const std::string& text,
                       UINT type, DWORD timeout_ms) {
  if (!SomeoneCanSee()) {
    WriteEvent(text);
    return;
  }
  const UINT_PTR timer =
      timeout_ms ? SetTimer(nullptr, 0, timeout_ms, OnTimeout) : 0;
  MessageBoxA(nullptr, text.c_str(), title.c_str(), type);
  if (timer) KillTimer(nullptr, timer);
}

// The text keeps what the box shows, but not its line breaks: a CR or LF
// of its own would split the log's line.
std::string LogFileLine(const std::string& line) {
  return text::LineBreaksBlanked(line) + "\r\n";
}

bool AppendBytesToFile(const std::string& path, const std::string& bytes) {
  const std::wstring wide = Reachable(Wide(path));
  if (wide.empty()) return false;
  // Append access alone puts every write at the end; shared, so that runs
  // at the same time and a reader can all have it open.
  const HANDLE file = CreateFileW(
      wide.c_str(), FILE_APPEND_DATA,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL wrote = WriteFile(file, bytes.data(),
                               static_cast<DWORD>(bytes.size()), &written,
                               nullptr);
  const BOOL closed = CloseHandle(file);
  return wrote && closed && written == bytes.size();
}

LocalTime LocalTimeNow() {
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay,
          now.wHour, now.wMinute, now.wSecond};
}

std::string PathBeside(const std::string& beside, const std::string& path) {
  // A drive (C:\Logs, or C:Logs in that drive's current folder), a share
  // or the current drive's root is a place of its own.
  const bool rooted = !path.empty() && (path[0] == '\\' || path[0] == '/');
  if (rooted || (path.size() >= 2 && path[1] == ':')) return path;
  const std::string::size_type slash = beside.find_last_of("\\/");
  if (slash == std::string::npos) return path;
  return beside.substr(0, slash + 1) + path;
}

}  // namespace zapline
