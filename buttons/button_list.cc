#include "buttons/button_list.h"

#include "buttons/button_token.h"
#include "platform/os.h"

namespace {

const DWORD kPauseMilliseconds = 100;

}  // namespace

void ProcessButtonList(std::string& buttons, const ButtonAction& action) {
  // Consumed through an offset so that a long list is not copied once per
  // token; it is cut down to the unread rest on every way out.
  std::string::size_type next = 0;
  struct Consume {
    std::string& list;
    std::string::size_type& next;
    ~Consume() { list.erase(0, next); }
  } consume{buttons, next};

  while (next < buttons.size()) {
    const std::string token = NextButtonToken(buttons, &next);
    if (token == kPauseToken) {
      zapline::CurrentOs().Sleep(kPauseMilliseconds);
      continue;
    }
    if (action(token) == ButtonWalk::kStop) return;
  }
}
