// The button-list walk against a plain reference: the same tokens in the
// same order, a pause for each DELAY, the rest of the list left as it was
// when the action stops the walk.
//
// Input: the first byte says after how many buttons the action stops (0:
// never); the rest is the button list.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "buttons/button_list.h"
#include "platform/os.h"

namespace {

class QuietOs : public zapline::Os {
 public:
  std::string ModuleFileName() override { return "/fuzz/zapline"; }
  std::vector<std::string> Arguments() override { return {}; }
  void ShowMessage(const std::string&, const std::string&, UINT,
                   DWORD) override {
    std::abort();  // the walk never shows anything itself
  }
  void Sleep(DWORD milliseconds) override {
    if (milliseconds != 100) std::abort();
    ++pauses;
  }
  size_t pauses = 0;
};

QuietOs g_os;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

// One thing the walk did: a pause, or a token handed to the action.
struct Step {
  bool pause;
  std::string token;
};

// What the walk should do, written the slow, obvious way.
void Expected(std::string list, size_t stop_after, std::vector<Step>* steps,
              std::string* rest) {
  size_t buttons = 0;
  while (!list.empty()) {
    const size_t comma = list.find(',');
    std::string token = comma == std::string::npos ? list : list.substr(0, comma);
    list = comma == std::string::npos ? std::string() : list.substr(comma + 1);
    while (!token.empty() && IsBlank(token.front())) token.erase(0, 1);
    while (!token.empty() && IsBlank(token.back())) token.pop_back();
    if (token == "DELAY") {
      steps->push_back({true, std::string()});
      continue;
    }
    steps->push_back({false, token});
    if (stop_after != 0 && ++buttons == stop_after) break;
  }
  *rest = list;
}

}  // namespace

namespace zapline {
Os& SystemOs() { return g_os; }
}  // namespace zapline

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t stop_after = data[0];
  std::string list(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::vector<Step> expected;
  std::string expected_rest;
  Expected(list, stop_after, &expected, &expected_rest);

  std::vector<Step> steps;
  size_t buttons = 0;
  g_os.pauses = 0;
  size_t pauses_seen = 0;
  ProcessButtonList(list, [&](const std::string& button) {
    // Pauses taken since the last button come first.
    for (; pauses_seen < g_os.pauses; ++pauses_seen)
      steps.push_back({true, std::string()});
    steps.push_back({false, button});
    return stop_after != 0 && ++buttons == stop_after ? ButtonWalk::kStop
                                                      : ButtonWalk::kGoOn;
  });
  for (; pauses_seen < g_os.pauses; ++pauses_seen)
    steps.push_back({true, std::string()});

  if (steps.size() != expected.size()) std::abort();
  for (size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].pause != expected[i].pause ||
        steps[i].token != expected[i].token)
      std::abort();
  }
  if (list != expected_rest) std::abort();
  return 0;
}
