// Standard output unbuffered from before main: the test runner under Wine
// (cmake/gtest_run.sh) takes a program that failed without a byte of output
// for one that never started, so whatever starts must show at once, and a
// crash must not take what was already printed with it.
#include <cstdio>

namespace {

[[maybe_unused]] const bool unbuffered = std::setvbuf(stdout, nullptr, _IONBF, 0) == 0;

}  // namespace
