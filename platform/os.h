#ifndef ZAPLINE_PLATFORM_OS_H_
#define ZAPLINE_PLATFORM_OS_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/com.h"
#include "platform/local_time.h"
#include "platform/profile.h"

namespace zapline {

// The few operating-system services the program's own logic reaches. The
// system's implementation is chosen by the build; tests put an in-memory
// one in its place.
class Os {
 public:
  virtual ~Os() = default;
  // Full path of the running executable, however long; on Linux the name
  // it was started by (a link or copy keeps its own) when that leads to it.
  virtual std::string ModuleFileName() = 0;
  // The command-line arguments after the program name, as the C runtime
  // split them.
  virtual std::vector<std::string> Arguments() = 0;
  // Tells the user `text`: a modal box titled `title` that returns when
  // the user has closed it, or by itself after `timeout_ms` as if OK was
  // pressed (0: it waits for OK). Where nobody can see a box, the system's
  // own record of such messages takes it instead (one message per call).
  virtual void ShowMessage(const std::string& title, const std::string& text,
                           UINT type, DWORD timeout_ms) = 0;
  // A plain blocking pause of the calling thread.
  virtual void Sleep(DWORD milliseconds) = 0;
  // The signal that asked the run to stop ("SIGTERM"), where the system
  // has such signals and one is pending; empty otherwise.
  virtual std::string StopRequest() { return std::string(); }
  // The settings file at `path`, for lookups.
  virtual std::unique_ptr<Profile> OpenSettings(const std::string& path) {
    return OpenProfile(path);
  }
  // Appends `line` and a line end to the file at `path`, which is made
  // when missing; false when the line could not be written whole. The
  // line is made one line first (no line break of its own stays in it),
  // and written through AppendToFile.
  virtual bool AppendLine(const std::string& path, const std::string& line);
  // Adds `bytes` at the end of the file at `path`, which is made when
  // missing, in one write; false unless every byte was written.
  virtual bool AppendToFile(const std::string& path, const std::string& bytes);
  virtual LocalTime Now();
};

// The system's own services (one implementation per platform).
Os& SystemOs();

// What the program uses: the system's, unless a test replaced it.
Os& CurrentOs();

// Replaces the services the program uses; nullptr goes back to the
// system's. Returns the previous replacement (or nullptr).
Os* ReplaceOs(Os* os);

// The base name of a path without its extension ("C:\Tools\Zapline.exe"
// gives "Zapline"); both separators count on every platform.
std::string BaseNameWithoutExtension(const std::string& path);

}  // namespace zapline

#endif  // ZAPLINE_PLATFORM_OS_H_
