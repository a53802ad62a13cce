#ifndef ZAPLINE_TESTING_FAKE_OS_H_
#define ZAPLINE_TESTING_FAKE_OS_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/os.h"

namespace zapline {

// An in-memory operating system: a chosen executable path and command
// line, a clock that stands still; message boxes and pauses are recorded,
// nothing waits. Lines appended to files are recorded, and written to the
// real files through AppendToFile, which a test may override (set
// `appendable` false to have every append fail). It takes the system's
// place for as long as it exists.
class FakeOs : public Os {
 public:
  struct Message {
    std::string title;
    std::string text;
    UINT type;
    DWORD timeout_ms;
  };
  struct Appended {
    std::string path;
    std::string line;
  };

  FakeOs() : previous_(ReplaceOs(this)) {}
  ~FakeOs() override { ReplaceOs(previous_); }
  FakeOs(const FakeOs&) = delete;
  FakeOs& operator=(const FakeOs&) = delete;

  std::string ModuleFileName() override { return module_file_name; }
  std::vector<std::string> Arguments() override { return arguments; }
  void ShowMessage(const std::string& title, const std::string& text,
                   UINT type, DWORD timeout_ms) override {
    messages.push_back({title, text, type, timeout_ms});
    if (on_message) on_message(text);
  }
  void Sleep(DWORD milliseconds) override {
    sleeps.push_back(milliseconds);
    if (on_sleep) on_sleep(milliseconds);
  }
  bool AppendLine(const std::string& path, const std::string& line) override {
    appended.push_back({path, line});
    return appendable && Os::AppendLine(path, line);
  }
  LocalTime Now() override { return now; }
  // The real settings file, with every lookup recorded in `lookups` as
  // "Section/Key" (and how often the file was opened in `opened`).
  std::unique_ptr<Profile> OpenSettings(const std::string& path) override {
    ++opened;
    return std::make_unique<RecordingProfile>(OpenProfile(path), lookups);
  }

  // The texts of the messages shown so far.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Message& m : messages) texts.push_back(m.text);
    return texts;
  }

  std::string module_file_name = "/opt/zapline/bin/zapline";
  std::vector<std::string> arguments;
  std::vector<Message> messages;
  std::vector<DWORD> sleeps;
  std::vector<std::string> lookups;
  int opened = 0;
  std::vector<Appended> appended;
  bool appendable = true;
  LocalTime now = {2026, 3, 7, 18, 5, 9};
  // Lets a test see where in a sequence of calls a box or pause came.
  std::function<void(const std::string&)> on_message;
  std::function<void(DWORD)> on_sleep;

 private:
  class RecordingProfile : public Profile {
   public:
    RecordingProfile(std::unique_ptr<Profile> profile,
                     std::vector<std::string>& lookups)
        : profile_(std::move(profile)), lookups_(lookups) {}
    std::string GetString(const char* section, const char* key,
                          const char* default_value) override {
      lookups_.push_back(std::string(section) + "/" + key);
      return profile_->GetString(section, key, default_value);
    }
    UINT GetInt(const char* section, const char* key,
                int default_value) override {
      lookups_.push_back(std::string(section) + "/" + key);
      return profile_->GetInt(section, key, default_value);
    }

   private:
    std::unique_ptr<Profile> profile_;
    std::vector<std::string>& lookups_;
  };

  Os* previous_;
};

}  // namespace zapline

#endif  // ZAPLINE_TESTING_FAKE_OS_H_
