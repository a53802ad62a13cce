#ifndef ZAPLINE_IR_TRANSMITTERS_GROUP_ADVICE_H_
#define ZAPLINE_IR_TRANSMITTERS_GROUP_ADVICE_H_

// What a message says when the user may not use a device or a socket
// because it belongs to a group the user is not in: the group's name, and
// how to join it. Every such message takes its advice from here, so that
// all of them give the same command.

#include <sys/types.h>

#include <string>

namespace zapline::ir::transmitters {

// The name of group `gid`, or its number when it has none.
std::string GroupName(gid_t gid);

// "add the user who runs Zapline to group GROUP with "sudo usermod -aG
// GROUP USER" and log in again (a new group counts from the next login)".
// `group` goes into the text as it is: the caller escapes what it took
// from outside.
std::string JoinGroupAdvice(const std::string& group);

}  // namespace zapline::ir::transmitters

#endif  // ZAPLINE_IR_TRANSMITTERS_GROUP_ADVICE_H_
