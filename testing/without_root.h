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
// a failure there, or a child that cannot become nobody, fails the
// calling test. POSIX only.
void RunWithoutRootsRights(const std::string& folder,
                           const std::function<void()>& check);

}  // namespace zapline

#endif  // ZAPLINE_TESTING_WITHOUT_ROOT_H_
