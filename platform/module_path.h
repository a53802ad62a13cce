#ifndef ZAPLINE_PLATFORM_MODULE_PATH_H_
#define ZAPLINE_PLATFORM_MODULE_PATH_H_

#include <string>

namespace zapline {

// How the system spells paths for the program's ANSI functions, and the
// short (8.3) names it keeps.
class PathSpelling {
 public:
  virtual ~PathSpelling() = default;
  // `text` in the ANSI code page; false when some character has no exact
  // equivalent there (a best-fit look-alike counts as none).
  virtual bool Exact(const std::wstring& text, std::string* ansi) = 0;
  // `text` in the ANSI code page, each character without an exact
  // equivalent written as '?', which no file name contains.
  virtual std::string Replaced(const std::wstring& text) = 0;
  // The short form of the existing folder `folder`, each component that has
  // a short name written with it; empty when the system gives none.
  virtual std::wstring ShortPath(const std::wstring& folder) = 0;
};

// The executable's full path `module` as the ANSI functions are given it
// (the settings file beside it, the messages that quote it). A folder the
// code page cannot spell is written with its short name, which the volume
// keeps in ASCII; the executable's own name is never shortened, so the
// message title and the settings file's base name stay the program's
// name. Where no short name helps, characters the code page lacks are '?',
// so the path names no file rather than some other one.
std::string AnsiModulePath(const std::wstring& module,
                           PathSpelling& spelling);

}  // namespace zapline

#endif  // ZAPLINE_PLATFORM_MODULE_PATH_H_
