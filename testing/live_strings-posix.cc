#include "testing/live_strings.h"

// The runtime's own count, kept by SysAllocStringLen and SysFreeString.
extern "C" long ZaplineLiveStrings();

namespace zapline {

long LiveStrings() { return ZaplineLiveStrings(); }

}  // namespace zapline
