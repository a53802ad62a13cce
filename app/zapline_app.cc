#include "app/zapline_app.h"

#include <string>

#include "redrat2/send_via_redrat2.h"
#include "redrat3/send_via_redrat3.h"
#include "settings/settings_path.h"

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
    AfxMessageBox("Usage: Zapline ButtonsToSend", MB_OK, 0);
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
