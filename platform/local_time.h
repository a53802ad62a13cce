#ifndef ZAPLINE_PLATFORM_LOCAL_TIME_H_
#define ZAPLINE_PLATFORM_LOCAL_TIME_H_

namespace zapline {

// The local date and time, to the second. It has a header of its own so
// that the operating-system seam and the message functions can both use it
// without including each other.
struct LocalTime {
  int year, month, day;  // month and day from 1
  int hour, minute, second;
};

}  // namespace zapline

#endif  // ZAPLINE_PLATFORM_LOCAL_TIME_H_
