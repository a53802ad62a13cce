#include "buttons/button_list.h"

#include "platform/os.h"

const char kPauseToken[] = "DELAY";

namespace {

const DWORD kPauseMilliseconds = 100;

// The framework's white space for trimming; bytes of multibyte characters
// never count.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

std::string Trimmed(const std::string& text) {
  std::string::size_type begin = 0;
  std::string::size_type end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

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
    const std::string::size_type comma = buttons.find(',', next);
    std::string token;
    if (comma == std::string::npos) {
      token = Trimmed(buttons.substr(next));
      next = buttons.size();
    } else {
      token = Trimmed(buttons.substr(next, comma - next));
      next = comma + 1;
    }
    if (token == kPauseToken) {
      zapline::CurrentOs().Sleep(kPauseMilliseconds);
      continue;
    }
    if (action(token) == ButtonWalk::kStop) return;
  }
}
