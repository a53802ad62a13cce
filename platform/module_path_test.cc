#include "platform/module_path.h"

#include <map>

#include <gtest/gtest.h>

namespace zapline {
namespace {

// A code page of the first 256 characters (as Latin-1), and the short
// names of a volume that keeps them for some folders only.
class Latin1Volume : public PathSpelling {
 public:
  bool Exact(const std::wstring& text, std::string* ansi) override {
    std::string out;
    for (const wchar_t c : text) {
      if (static_cast<unsigned long>(c) > 0xFF) return false;
      out += static_cast<char>(c);
    }
    *ansi = out;
    return true;
  }
  std::string Replaced(const std::wstring& text) override {
    std::string out;
    for (const wchar_t c : text)
      out += static_cast<unsigned long>(c) > 0xFF ? '?' : static_cast<char>(c);
    return out;
  }
  std::wstring ShortPath(const std::wstring& folder) override {
    const auto found = short_names.find(folder);
    return found == short_names.end() ? std::wstring() : found->second;
  }

  std::map<std::wstring, std::wstring> short_names;
};

const std::wstring kIvan = L"\u0418\u0432\u0430\u043d";             // 4
const std::wstring kTuner = L"\u0422\u044e\u043d\u0435\u0440";      // 5
const std::wstring kPyotr = L"\u041f\u0451\u0442\u0440";            // 4
// A four-letter one of those in the code page (not written as a literal:
// runs of "?" can read as trigraphs).
const std::string kLost4(4, '?');

TEST(AnsiModulePath, ShortensOnlyAFolderTheCodePageCannotSpell) {
  Latin1Volume volume;
  // Every folder here has a short name; only the ones that need it use it.
  volume.short_names = {
      {L"C:\\Tools", L"C:\\TOOLS~1"},
      {L"C:\\Caf\u00e9-tools", L"C:\\CAF_~NT2"},
      {L"C:\\" + kIvan + L"-tools", L"C:\\____~JA2"},
      // Short names for the first folder only.
      {L"C:\\" + kIvan + L"-tools\\" + kPyotr,
       L"C:\\____~JA2\\" + kPyotr},
  };
  const struct {
    std::wstring module;
    std::string ansi;
  } cases[] = {
      {L"C:\\Tools\\Zapline.exe", "C:\\Tools\\Zapline.exe"},
      {L"C:\\Caf\u00e9-tools\\Zapline.exe", "C:\\Caf\xe9-tools\\Zapline.exe"},
      {L"C:\\" + kIvan + L"-tools\\Zapline.exe", "C:\\____~JA2\\Zapline.exe"},
      // The name itself is kept: title and settings file stay its own.
      {L"C:\\" + kIvan + L"-tools\\Zapline Tuner.exe",
       "C:\\____~JA2\\Zapline Tuner.exe"},
      {L"C:\\" + kIvan + L"-tools\\" + kTuner + L".exe",
       "C:\\____~JA2\\?????.exe"},
      // A name beyond the code page in a folder it can spell: nothing to
      // shorten.
      {L"C:\\Tools\\" + kTuner + L".exe", "C:\\Tools\\?????.exe"},
      // No short name, or one that still cannot be spelled: the lookups
      // find no file and give their defaults.
      {L"D:\\" + kIvan + L"-tools\\Zapline.exe",
       "D:\\" + kLost4 + "-tools\\Zapline.exe"},
      {L"C:\\" + kIvan + L"-tools\\" + kPyotr + L"\\Zapline.exe",
       "C:\\" + kLost4 + "-tools\\" + kLost4 + "\\Zapline.exe"},
      {kIvan + L".exe", kLost4 + ".exe"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AnsiModulePath(c.module, volume), c.ansi) << c.ansi;
}

}  // namespace
}  // namespace zapline
