#ifndef ZAPLINE_PLATFORM_WINAPP_H_
#define ZAPLINE_PLATFORM_WINAPP_H_

// The platform layer, the thin layer below the program: the application
// framework (this header), messages (message.h), the operating system's
// services (os.h), settings lookups (profile.h), the module path and the
// COM surface (com.h). One file per variant, NAME-posix.cc or
// NAME-win32.cc. It uses our COM runtime (libzaplinecom/) where it stands
// in for COM, and the message texts of text/; nothing of the program, the
// IR library or the components.
//
// The application framework the program is written against: one
// application object whose start-up hook does the work, its settings
// lookups, command-line parsing and message boxes.

#include <memory>
#include <string>

#include "platform/com.h"
#include "platform/profile.h"

class CCommandLineInfo {
 public:
  CCommandLineInfo() = default;
  virtual ~CCommandLineInfo() = default;
  // Called for each argument; a switch (beginning with / or -) arrives
  // without its first character and with `flag` set.
  virtual void ParseParam(const char* param, BOOL flag, BOOL last);

  // The first argument that is not a switch; empty when there is none.
  std::string m_strFileName;
};

class CWinApp {
 public:
  // A null name gives the executable's base name.
  explicit CWinApp(const char* app_name = nullptr);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  virtual BOOL InitInstance();
  // The process exit status: 0 when the run showed no message, else 1.
  virtual int ExitInstance();

  void ParseCommandLine(CCommandLineInfo& info);

  // Lookups in the settings file named by the profile name.
  std::string GetProfileString(const char* section, const char* entry,
                               const char* default_value = nullptr);
  UINT GetProfileInt(const char* section, const char* entry,
                     int default_value);

  // The full path of the settings file every lookup reads.
  const std::string& ProfileName() const { return profile_name_; }
  void SetProfileName(const std::string& path);

  const std::string& AppName() const { return app_name_; }

  // Where AfxMessageBox sends each message. The application may override
  // it to do more around the box; the framework's own shows the box.
  virtual int DoMessageBox(const std::string& text, UINT type,
                           UINT help_context);

  // How many message boxes were shown while this was the application.
  int MessageBoxesShown() const { return messages_shown_; }

 private:
  friend int AfxShowMessageBox(const std::string&, UINT, DWORD);
  zapline::Profile& OpenedProfile();

  std::string app_name_;
  std::string profile_name_;
  std::unique_ptr<zapline::Profile> profile_;
  int messages_shown_ = 0;
};

// The one application object: the last one constructed, until it ends.
CWinApp* AfxGetApp();

// A message for the user, through the application's DoMessageBox.
// Returns IDOK.
int AfxMessageBox(const std::string& text, UINT type = MB_OK,
                  UINT help_context = 0);

// The box itself: the application's name (the program's without one) as
// its title; the type gets the warning icon when it names none, as the
// framework does. It closes by itself after `timeout_ms` as if OK was
// pressed; 0 waits for OK. Returns IDOK.
int AfxShowMessageBox(const std::string& text, UINT type,
                      DWORD timeout_ms = 0);

// The name a message is signed with: the application's, or the program's.
std::string AfxMessageTitle();

// The framework's start: runs the application object's start-up hook and
// returns the process exit status.
int AfxWinMain();

#endif  // ZAPLINE_PLATFORM_WINAPP_H_
