/*
 * Runs a check in place, or, for root, in a forked child that first gives up root's rights.
 * Failures recorded in the child stay in its memory, so its exit status carries the outcome and
 * the parent turns it into a failure of the calling test. CloseToTheCheck makes the same root test
 * to choose a mode that shuts out whichever user the check will run as.
 */
#include "testing/without_root.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zapline {

namespace {

// Exit statuses of the child besides 0 (all checks passed).
constexpr int kChecksFailed = 1;
constexpr int kNoUser = 2;
constexpr int kUnreachable = 3;

// Drops every right of root's for good: groups, then group, then user.
bool BecomeNobody() {
  uid_t uid = 65534;
  gid_t gid = 65534;
  if (const passwd* nobody = getpwnam("nobody")) {
    uid = nobody->pw_uid;
    gid = nobody->pw_gid;
  }
  // The user goes last: once it is no longer root, the process may not change its groups.
  if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) {
    std::fprintf(stderr, "cannot become the user nobody: %s\n",
                 std::strerror(errno));
    return false;
  }
  return geteuid() != 0;
}

}  // namespace

void RunWithoutRootsRights(const std::string& folder,
                           const std::function<void()>& check) {
  if (geteuid() != 0) {
    check();
    return;
  }
  ASSERT_EQ(chmod(folder.c_str(), 0711), 0)
      << folder << ": " << std::strerror(errno);
  // Whatever is still buffered at the fork would be copied into the child and printed twice.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  ASSERT_GE(child, 0) << "fork: " << std::strerror(errno);
  if (child == 0) {
    if (!BecomeNobody()) _exit(kNoUser);
    // access() goes by the real user id, which setuid() called as root has changed too.
    if (access(folder.c_str(), X_OK) != 0) _exit(kUnreachable);
    const bool failed_before = ::testing::Test::HasFailure();
    check();
    // _exit() does not flush stdio, so without this the text of the child's failures could be
    // lost.
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(::testing::Test::HasFailure() && !failed_before ? kChecksFailed : 0);
  }
  int status = 0;
  // A signal caught while waiting ends waitpid early with EINTR, and the child must still be
  // reaped.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // Asked first, since WEXITSTATUS means something only for a child that exited by itself.
  if (WIFSIGNALED(status)) {
    ADD_FAILURE() << "the checks run as the user nobody ended by signal "
                  << WTERMSIG(status);
  } else if (WEXITSTATUS(status) == kChecksFailed) {
    ADD_FAILURE() << "the checks above failed, run as the user nobody";
  } else if (WEXITSTATUS(status) == kNoUser) {
    ADD_FAILURE() << "the checks need a user without root's rights, and "
                     "this root cannot become the user nobody";
  } else if (WEXITSTATUS(status) == kUnreachable) {
    ADD_FAILURE() << "the checks run as the user nobody, who cannot reach "
                  << folder
                  << ": a folder above it lets no other user in; set TMPDIR "
                     "to a folder anyone may enter, such as /tmp";
  } else if (WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "the checks run as the user nobody exited with status "
                  << WEXITSTATUS(status);
  }
}

std::string CloseToTheCheck(const std::string& path) {
  const bool root = geteuid() == 0;
  EXPECT_EQ(chmod(path.c_str(), root ? 0600 : 0), 0)
      << path << ": " << std::strerror(errno);
  return root ? "0600" : "0000";
}

}  // namespace zapline
