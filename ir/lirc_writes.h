#ifndef ZAPLINE_IR_LIRC_WRITES_H_
#define ZAPLINE_IR_LIRC_WRITES_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zapline::ir {

// What one write() to a LIRC device may carry. The kernel refuses a write
// of an even number of values, of more than 1024 values (512 before Linux
// 5.3) or lasting more than 500 ms. 511 values keep every kernel content.
inline constexpr size_t kMaxValuesPerWrite = 511;
inline constexpr uint64_t kMaxWriteMicros = 500000;

// One write: pulse, space, ..., pulse; then a silence that is slept, not
// written, because a write cannot end on a space.
struct LircWrite {
  std::vector<uint32_t> values;
  uint32_t gap_after_micros = 0;

  bool operator==(const LircWrite& other) const {
    return values == other.values &&
           gap_after_micros == other.gap_after_micros;
  }
};

// Cuts alternating pulse/space durations (pulse first) into writes within
// the limits above, each ending on a pulse; a cut is made at a space,
// which becomes the silence after the write. Pulses must each be within
// kMaxWriteMicros (the parsers see to that).
std::vector<LircWrite> CutIntoWrites(const std::vector<uint32_t>& durations);

}  // namespace zapline::ir

#endif  // ZAPLINE_IR_LIRC_WRITES_H_
