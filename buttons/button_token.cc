/*
 * Cuts one token per call out of a comma-separated list and moves the caller's offset on, without
 * changing the list.
 */
#include "buttons/button_token.h"

const char kPauseToken[] = "DELAY";

namespace {

// The framework's white space for trimming; bytes of multibyte characters
// never count.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

}  // namespace

std::string NextButtonToken(const std::string& buttons,
                            std::string::size_type* next) {
  std::string::size_type end = buttons.find(',', *next);
  // Without a comma this wraps to 0, so the branch below replaces it; an offset of 0 would restart
  // the walk.
  std::string::size_type after = end + 1;
  if (end == std::string::npos) {
    end = buttons.size();
    after = end;
  }
  std::string::size_type begin = *next;
  while (begin < end && IsBlank(buttons[begin])) ++begin;
  while (end > begin && IsBlank(buttons[end - 1])) --end;
  *next = after;
  return buttons.substr(begin, end - begin);
}
