#include "components/run_buttons.h"

#include <fstream>
#include <iterator>

namespace zapline::component {

namespace {

// The program's blanks for trimming a token.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

std::string Trimmed(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

std::vector<std::string> RunButtons(
    const std::vector<std::string>& arguments) {
  std::vector<std::string> buttons;
  for (const std::string& argument : arguments) {
    // Switches, and empty arguments, which leave the list to the next.
    if (argument.empty() || argument[0] == '/' || argument[0] == '-')
      continue;
    // A trailing comma adds no token; every other comma ends one, empty
    // ones included.
    size_t next = 0;
    while (next < argument.size()) {
      size_t comma = argument.find(',', next);
      if (comma == std::string::npos) comma = argument.size();
      const std::string token = Trimmed(argument.substr(next, comma - next));
      if (token != "DELAY") buttons.push_back(token);
      next = comma + 1;
    }
    break;
  }
  return buttons;
}

std::vector<std::string> ProcessArguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)),
                         std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  size_t next = text.find('\0');  // after the program's name
  while (next != std::string::npos && next + 1 < text.size()) {
    const size_t end = text.find('\0', next + 1);
    arguments.push_back(text.substr(next + 1, end == std::string::npos
                                                  ? std::string::npos
                                                  : end - next - 1));
    next = end;
  }
  return arguments;
}

}  // namespace zapline::component
