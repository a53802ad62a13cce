#include "platform/winapp.h"

#include "platform/os.h"

namespace {

CWinApp* g_app = nullptr;

}  // namespace

void CCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL) {
  if (!flag && m_strFileName.empty()) m_strFileName = param;
}

CWinApp::CWinApp(const char* app_name) {
  if (app_name) app_name_ = app_name;
  g_app = this;
}

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

// A script calling the program can tell a failure: every failure shows
// exactly one message, and success shows none.
int CWinApp::ExitInstance() { return messages_shown_ > 0 ? 1 : 0; }

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
  const std::vector<std::string> args = zapline::CurrentOs().Arguments();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool flag = !arg.empty() && (arg[0] == '/' || arg[0] == '-');
    info.ParseParam(flag ? arg.c_str() + 1 : arg.c_str(), flag ? TRUE : FALSE,
                    i + 1 == args.size() ? TRUE : FALSE);
  }
}

void CWinApp::SetProfileName(const std::string& path) {
  profile_name_ = path;
  profile_.reset();
}

zapline::Profile& CWinApp::OpenedProfile() {
  if (!profile_) profile_ = zapline::CurrentOs().OpenSettings(profile_name_);
  return *profile_;
}

std::string CWinApp::GetProfileString(const char* section, const char* entry,
                                      const char* default_value) {
  return OpenedProfile().GetString(section, entry, default_value);
}

UINT CWinApp::GetProfileInt(const char* section, const char* entry,
                            int default_value) {
  return OpenedProfile().GetInt(section, entry, default_value);
}

CWinApp* AfxGetApp() { return g_app; }

int CWinApp::DoMessageBox(const std::string& text, UINT type, UINT) {
  return AfxShowMessageBox(text, type);
}

int AfxMessageBox(const std::string& text, UINT type, UINT help_context) {
  if (!g_app) return AfxShowMessageBox(text, type);
  return g_app->DoMessageBox(text, type, help_context);
}

std::string AfxMessageTitle() {
  if (g_app && !g_app->AppName().empty()) return g_app->AppName();
  return zapline::BaseNameWithoutExtension(
      zapline::CurrentOs().ModuleFileName());
}

int AfxShowMessageBox(const std::string& text, UINT type, DWORD timeout_ms) {
  // As the framework: an OK or OK/Cancel box that names no icon gets the
  // warning icon.
  if ((type & 0xF0u) == 0 && (type & 0x0Fu) <= 1u) type |= MB_ICONEXCLAMATION;
  // Counted where it is shown, whichever way it came.
  if (g_app) ++g_app->messages_shown_;
  zapline::CurrentOs().ShowMessage(AfxMessageTitle(), text, type, timeout_ms);
  return IDOK;
}

int AfxWinMain() {
  CWinApp* app = AfxGetApp();
  if (!app) return 1;
  // The program never asks for a message loop: whatever the hook answers,
  // the process ends as the framework ends it after one.
  app->InitInstance();
  // A stop that came once every button was out (in a pause at the end of
  // the list, or while the last press's hold was waited out) ends the run
  // as a failed run too; had it come earlier, the run's one message has
  // already said so.
  const std::string stop = zapline::CurrentOs().StopRequest();
  if (!stop.empty() && app->MessageBoxesShown() == 0)
    AfxMessageBox("the run was stopped by " + stop +
                      " after every button of its list was sent",
                  MB_OK, 0);
  return app->ExitInstance();
}
