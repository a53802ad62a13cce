#include "app/zapline_app.h"

#include <string>

#include "platform/format.h"
#include "platform/message.h"
#include "platform/os.h"
#include "redrat2/send_via_redrat2.h"
#include "redrat3/send_via_redrat3.h"
#include "settings/settings_path.h"

namespace {

// The box's timer takes at most 0x7FFFFFFF ms (24 days); 0 or less waits.
DWORD TimeoutMilliseconds(int seconds) {
  const int kLongest = 0x7FFFFFFF / 1000;
  if (seconds <= 0) return 0;
  return static_cast<DWORD>(seconds < kLongest ? seconds : kLongest) * 1000u;
}

// One line in the log file: local date and time, the program's name and
// the text (whose line breaks the platform blanks as it writes the line).
std::string LogLine(const zapline::LocalTime& t, const std::string& name,
                    const std::string& text) {
  return zapline::Format("%04d-%02d-%02d %02d:%02d:%02d %s: %s", t.year,
                         t.month, t.day, t.hour, t.minute, t.second,
                         name.c_str(), text.c_str());
}

}  // namespace

BOOL CZaplineApp::InitInstance() {
  CoInitialize(nullptr);  // its result is not examined: a failure shows later
  SendButtons();
  CoUninitialize();
  return FALSE;
}

void CZaplineApp::SendButtons() {
  SetProfileName(SettingsFilePath());

  CCommandLineInfo command_line;
  ParseCommandLine(command_line);
  std::string buttons = command_line.m_strFileName;
  if (buttons.empty()) {
    // A start without a list reads no settings, so the usage box is the
    // framework's own: never logged, never closed by a timeout. Where no
    // one can see it, it still goes to the event log.
    CWinApp::DoMessageBox("Usage: Zapline ButtonsToSend", MB_OK, 0);
    return;
  }

  const std::string redrat3_name =
      GetProfileString("General", "RedRat3Name", "");
  if (!redrat3_name.empty()) {
    SendViaRedRat3(*this, buttons, redrat3_name);
  } else {
    SendViaRedRat2(*this, buttons);
  }
}

int CZaplineApp::DoMessageBox(const std::string& text, UINT type, UINT) {
  const std::string log_file = GetProfileString("General", "LogFile", "");
  const int timeout =
      static_cast<int>(GetProfileInt("General", "MessageTimeout", 0));
  std::string shown = text;
  if (!log_file.empty()) {
    zapline::Os& os = zapline::CurrentOs();
    const std::string path = zapline::PathBeside(ProfileName(), log_file);
    // An unwritable log changes nothing but the message, which says so.
    if (!os.AppendLine(path, LogLine(os.Now(), AfxMessageTitle(), text)))
      shown += zapline::Format(
          " This message could not be added to the log file \"%s\".",
          path.c_str());
  }
  return AfxShowMessageBox(shown, type, TimeoutMilliseconds(timeout));
}
