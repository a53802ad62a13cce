/*
 * Builds the short notes that tell a user which settings file and key a port number or device name
 * came from. PortChoice and RedRat3NameChoice open the settings afresh on each call, check through
 * Unread whether the file could be read at all, and return an empty string when the settings do
 * not account for the request. WithChoice then splices a note into an error text and lets an empty
 * one pass, so callers can chain the calls without testing the result.
 */
#include "components/program_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "components/run_buttons.h"
#include "platform/profile.h"
#include "platform/program_path.h"
#include "settings/settings_path.h"

namespace zapline::component {

namespace {

// Why the program could not have read the file at `path`, "" when it could:
// it then took every setting's default, as if the file were empty.
std::string Unread(const std::string& path) {
  int fd;
  do {
    // Opening a FIFO for reading would wait for a writer; O_NONBLOCK makes the open return, and
    // the S_ISREG test below then turns the FIFO away.
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) return "there is no settings file " + path;
    return "the settings file " + path + " cannot be read (" +
           std::strerror(error) + ")";
  }
  struct stat info;
  const bool plain = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  close(fd);
  return plain ? std::string() : path + " is not a plain file";
}

}  // namespace

std::string ProgramSettingsPath() {
  const std::vector<std::string> command = ProcessCommandLine();
  return SettingsFilePathFor(
      ProgramPathStartedAs(command.empty() ? std::string() : command[0]));
}

std::string PortChoice(LONG number, const std::string& settings) {
  const std::string unread = Unread(settings);
  const std::unique_ptr<Profile> profile = OpenProfile(settings);
  const std::string port = profile->GetString("General", "Port", nullptr);
  // Port is read as text to tell a missing value from a given one and to quote it as written, then
  // as a number to compare. With Port=2, number 2 gets this note and number 1 gets an empty
  // string, not the default's explanation.
  if (unread.empty() && !port.empty())
    return static_cast<LONG>(profile->GetInt("General", "Port", 1)) == number
               ? "Port=" + port + " in [General] of " + settings
               : std::string();
  if (number != 1) return std::string();
  std::string why = unread;
  if (why.empty()) {
    why = settings + " has no Port value and no RedRat3Name in [General]";
    // Keys only the RedRat3 family reads: RedRat3Name is what is missing.
    if (!profile->GetString("General", "SignalDatabase", nullptr).empty() ||
        !profile->GetString("General", "DeviceName", nullptr).empty())
      why += ", though it has the RedRat3 family's SignalDatabase or "
             "DeviceName: is RedRat3Name spelt so?";
  }
  return "Port 1, the default, as " + why;
}

std::string RedRat3NameChoice(const std::string& name,
                              const std::string& settings) {
  if (!Unread(settings).empty() ||
      OpenProfile(settings)->GetString("General", "RedRat3Name", nullptr) !=
          name)
    return std::string();
  return "RedRat3Name=" + name + " in [General] of " + settings;
}

std::string WithChoice(const std::string& description, const std::string& path,
                       const std::string& choice) {
  if (choice.empty()) return description;
  // An empty path would be found at position 0 and put the note before the text, so it counts as
  // not found and the note goes to the end.
  const size_t at = path.empty() ? std::string::npos : description.find(path);
  if (at == std::string::npos) return description + " (" + choice + ")";
  std::string text = description;
  text.insert(at + path.size(), " (" + choice + ")");
  return text;
}

}  // namespace zapline::component
