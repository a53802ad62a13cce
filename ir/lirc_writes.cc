/*
 * Splits a signal greedily: a pulse joins the current write together with the space before it, or
 * that space becomes the write's closing silence and the pulse opens the next write.
 */
#include "ir/lirc_writes.h"

#include <stdexcept>

namespace zapline::ir {

std::vector<LircWrite> CutIntoWrites(const std::vector<uint32_t>& durations) {
  std::vector<LircWrite> writes;
  LircWrite current;
  uint64_t length = 0;
  for (size_t i = 0; i < durations.size(); i += 2) {
    const uint32_t pulse = durations[i];
    if (pulse == 0 || pulse > kMaxWriteMicros)
      throw std::invalid_argument("pulse outside what one LIRC write sends");
    if (!current.values.empty()) {
      const uint32_t space = durations[i - 1];
      // Values are added in pairs, so the count stays odd: 509 grows to 511, then the next pair
      // forces a cut. The 64-bit length keeps this sum from wrapping.
      if (current.values.size() + 2 > kMaxValuesPerWrite ||
          length + space + pulse > kMaxWriteMicros) {
        current.gap_after_micros = space;
        writes.push_back(std::move(current));
        current = LircWrite();
        length = 0;
      } else {
        current.values.push_back(space);
        length += space;
      }
    }
    current.values.push_back(pulse);
    length += pulse;
  }
  if (!current.values.empty()) {
    if (durations.size() % 2 == 0) current.gap_after_micros = durations.back();
    writes.push_back(std::move(current));
  }
  return writes;
}

}  // namespace zapline::ir
