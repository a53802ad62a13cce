#ifndef ZAPLINE_TESTING_WITHOUT_ROOT_H_
#define ZAPLINE_TESTING_WITHOUT_ROOT_H_

#include <functional>
#include <string>

namespace zapline {

// Runs `check` (which may use EXPECT_* and ASSERT_*) as a user without
// root's rights, for tests of files their user may not read; root reads
// them whatever their mode. When the tests do not run as root, `check`
// runs here. As root it runs in a child process that becomes the user
// nobody first, after `folder` (a test's own) is made searchable for it;
// a failure there, a child that cannot become nobody, or a `folder` that
// nobody cannot reach (a folder above it closed to other users: TMPDIR
// in a home folder of mode 0700) fails the calling test, saying which.
// What the check runs must lie in `folder` too, world-readable: nobody
// cannot reach a build tree in such a folder either. POSIX only.
void RunWithoutRootsRights(const std::string& folder,
                           const std::function<void()>& check);

// Makes `path`, a file of the caller's own, one that the check run by
// RunWithoutRootsRights may not use, and returns the mode it now has
// ("0600"): 0600 as root, as the check runs as nobody, neither its owner
// nor in its group; 0000 otherwise, as then the check runs as the owner,
// whom only the owner's bits shut out.
std::string CloseToTheCheck(const std::string& path);

}  // namespace zapline

#endif  // ZAPLINE_TESTING_WITHOUT_ROOT_H_
