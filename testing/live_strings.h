#ifndef ZAPLINE_TESTING_LIVE_STRINGS_H_
#define ZAPLINE_TESTING_LIVE_STRINGS_H_

namespace zapline {

// How many BSTRs are allocated and not yet freed in this process, all
// threads together, as the platform counts them: tests compare it before
// and after, as they compare reference counts.
long LiveStrings();

}  // namespace zapline

#endif  // ZAPLINE_TESTING_LIVE_STRINGS_H_
