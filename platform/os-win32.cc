#include <stdlib.h>

#include "platform/os.h"

namespace zapline {

namespace {

class Win32Os : public Os {
 public:
  // GetModuleFileNameA truncates silently; grow until the path fits.
  std::string ModuleFileName() override {
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
      const DWORD size = static_cast<DWORD>(buffer.size());
      const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), size);
      if (length == 0) return std::string();
      if (length < size) return std::string(buffer.data(), length);
      buffer.resize(buffer.size() * 2);
    }
  }

  std::vector<std::string> Arguments() override {
    std::vector<std::string> args;
    for (int i = 1; i < __argc; ++i) args.push_back(__argv[i]);
    return args;
  }

  void ShowMessage(const std::string& title, const std::string& text,
                   UINT type) override {
    MessageBoxA(nullptr, text.c_str(), title.c_str(), type);
  }

  void Sleep(DWORD milliseconds) override { ::Sleep(milliseconds); }
};

}  // namespace

Os& SystemOs() {
  static Win32Os os;
  return os;
}

}  // namespace zapline
