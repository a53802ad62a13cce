#include "platform/module_path.h"

namespace zapline {

std::string AnsiModulePath(const std::wstring& module,
                           PathSpelling& spelling) {
  std::string ansi;
  if (spelling.Exact(module, &ansi)) return ansi;
  const std::wstring::size_type slash = module.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return spelling.Replaced(module);
  const std::wstring folder = module.substr(0, slash);
  std::string folder_ansi;
  // Only the name is beyond the code page: a short folder would not help.
  if (spelling.Exact(folder, &folder_ansi)) return spelling.Replaced(module);
  const std::wstring short_folder = spelling.ShortPath(folder);
  if (short_folder.empty() || !spelling.Exact(short_folder, &folder_ansi))
    return spelling.Replaced(module);
  return folder_ansi + spelling.Replaced(module.substr(slash));
}

}  // namespace zapline
