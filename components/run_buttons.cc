/*
 * Splits this process's command line back into its arguments and picks from them the list of
 * buttons to press. ProcessArguments builds on ProcessCommandLine, and its result has the form
 * RunButtons expects.
 */
#include "components/run_buttons.h"

#include <fstream>
#include <iterator>
#include <utility>

#include "buttons/button_token.h"

namespace zapline::component {

std::vector<std::string> RunButtons(
    const std::vector<std::string>& arguments) {
  std::vector<std::string> buttons;
  for (const std::string& argument : arguments) {
    // Switches, and empty arguments, which leave the list to the next.
    if (argument.empty() || argument[0] == '/' || argument[0] == '-')
      continue;
    // A trailing comma adds no token; every other comma ends one, empty
    // ones included.
    std::string::size_type next = 0;
    // Ends only because NextButtonToken moves next forward on each call.
    while (next < argument.size()) {
      std::string token = NextButtonToken(argument, &next);
      if (token != kPauseToken) buttons.push_back(std::move(token));
    }
    break;
  }
  return buttons;
}

std::vector<std::string> ProcessCommandLine() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  // Read to the end of the stream, since /proc files report a size of zero.
  const std::string text((std::istreambuf_iterator<char>(file)),
                         std::istreambuf_iterator<char>());
  std::vector<std::string> command;
  // Adjacent NULs keep an empty argument: "a\0\0b\0" gives "a", "", "b".
  for (size_t begin = 0; begin < text.size();) {
    size_t end = text.find('\0', begin);
    if (end == std::string::npos) end = text.size();
    command.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return command;
}

std::vector<std::string> ProcessArguments() {
  std::vector<std::string> arguments = ProcessCommandLine();
  // Erasing begin() of an empty vector is undefined, hence the check.
  if (!arguments.empty()) arguments.erase(arguments.begin());
  return arguments;
}

}  // namespace zapline::component
