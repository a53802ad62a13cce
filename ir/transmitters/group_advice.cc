/*
 * Looks up group names in the system's group database and builds the joining advice by plain
 * concatenation.
 */
#include "ir/transmitters/group_advice.h"

#include <grp.h>

namespace zapline::ir::transmitters {

std::string GroupName(gid_t gid) {
  // Null covers a failed lookup too; the name is copied because getgrgid may reuse its static
  // storage.
  if (const group* entry = getgrgid(gid)) return entry->gr_name;
  return std::to_string(gid);
}

std::string JoinGroupAdvice(const std::string& group) {
  return "add the user who runs Zapline to group " + group +
         " with \"sudo usermod -aG " + group +
         " USER\" and log in again (a new group counts from the next login)";
}

}  // namespace zapline::ir::transmitters
