#ifndef ZAPLINE_IR_DURATION_TEXT_H_
#define ZAPLINE_IR_DURATION_TEXT_H_

#include <chrono>
#include <cstdint>
#include <string>

namespace zapline::ir {

// Durations for messages, in the larger unit with as many decimals as
// they need: 13500 microseconds is "13.5 ms", 30000 ms "30 s".
std::string MillisText(uint64_t micros);
std::string SecondsText(std::chrono::milliseconds duration);

}  // namespace zapline::ir

#endif  // ZAPLINE_IR_DURATION_TEXT_H_
