#ifndef ZAPLINE_IR_TRANSMITTERS_LIRC_WRITES_H_
#define ZAPLINE_IR_TRANSMITTERS_LIRC_WRITES_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zapline::ir::transmitters {

// What one write() to a LIRC device may carry: the kernel refuses a write
// of an even number of values, of more values than its buffer less one, or
// lasting more than 500 ms. The buffer holds 1024 values since Linux 5.3
// and held 256 in every kernel before.
inline constexpr size_t kMaxValuesPerWrite = 1023;
inline constexpr size_t kOldKernelMaxValuesPerWrite = 255;
inline constexpr uint64_t kMaxWriteMicros = 500000;

// The shortest space a signal is cut at. A write returns up to one kernel
// tick after its signal (10 ms at HZ=100, the coarsest), so the next write
// can begin on time only after a space at least that long; shorter spaces
// are inside frames anyway (the longest, NEC's leader space, is 4.5 ms),
// where a few ms more would break the frame.
inline constexpr uint32_t kMinCutSpaceMicros = 10000;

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

// Cuts alternating pulse/space durations (pulse first) into writes of at
// most `max_values` values and kMaxWriteMicros each, ending on a pulse. A
// signal that fits is one write; otherwise each write is cut at the longest
// space of kMinCutSpaceMicros or more that keeps it within the limits, and
// that space becomes the silence after it. A final space is the last
// write's silence. Throws TransmitError, before anything could be sent,
// for a signal that no such cut fits or that holds a value of 0 or a pulse
// longer than one write.
std::vector<LircWrite> CutIntoWrites(const std::vector<uint32_t>& durations,
                                     size_t max_values = kMaxValuesPerWrite);

}  // namespace zapline::ir::transmitters

#endif  // ZAPLINE_IR_TRANSMITTERS_LIRC_WRITES_H_
