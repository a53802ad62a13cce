/*
 * Splits a press into writes a LIRC device takes, each with the silence to sleep after it.
 * CheckValues first rejects durations that no cut could help; then a loop builds one write per
 * pass, reaching as far as both limits allow and going back to the best space on the way. Nothing
 * here touches a device, so a throw discards only the writes built so far.
 */
#include "ir/transmitters/lirc_writes.h"

#include <string>

#include "ir/duration_text.h"
#include "ir/ir_signal.h"

namespace zapline::ir::transmitters {

namespace {

// Even indexes are pulses, odd ones spaces. Because pulses over 500 ms are rejected here, the loop
// in CutIntoWrites can count on the first pulse of a write fitting its time limit.
void CheckValues(const std::vector<uint32_t>& durations) {
  uint64_t at = 0;
  for (size_t i = 0; i < durations.size(); ++i) {
    const uint32_t value = durations[i];
    const bool pulse = i % 2 == 0;
    // A final space of 0 is only a silence not slept; a pulse of 0 would
    // end a write.
    const bool last_space = !pulse && i + 1 == durations.size();
    if (value == 0 && !last_space)
      throw TransmitError("the signal's " +
                          std::string(pulse ? "pulse" : "space") + " at " +
                          MillisText(at) + " (value " +
                          std::to_string(i + 1) +
                          ") lasts 0 microseconds, which a LIRC device "
                          "refuses: remove it from the definition");
    if (pulse && value > kMaxWriteMicros)
      throw TransmitError("the signal's pulse at " + MillisText(at) +
                          " (value " + std::to_string(i + 1) + ") lasts " +
                          MillisText(value) +
                          ", longer than the 500 ms one LIRC write can "
                          "send: shorten it");
    at += value;
  }
}

}  // namespace

std::vector<LircWrite> CutIntoWrites(const std::vector<uint32_t>& durations,
                                     size_t max_values) {
  CheckValues(durations);
  std::vector<LircWrite> writes;
  const size_t count = durations.size();
  if (count == 0) return writes;
  // Leaves out a final space: 3 values and 4 values both give index 2.
  const size_t last_pulse = count % 2 ? count - 1 : count - 2;
  uint64_t begin_at = 0;  // microseconds into the signal, for messages
  size_t begin = 0;
  while (true) {
    // The furthest pulse this write can reach, and the best space to cut
    // at on the way: the longest, the later one of equals (fewer writes).
    uint64_t length = 0;
    size_t end = begin;
    size_t cut = count;  // none
    for (size_t i = begin; i <= last_pulse; i += 2) {
      if (i > begin) length += durations[i - 1];
      length += durations[i];
      // The count up to this pulse is odd, as the kernel requires, since begin and i are both
      // even.
      if (i - begin + 1 > max_values || length > kMaxWriteMicros) break;
      end = i;
      if (i < last_pulse && durations[i + 1] >= kMinCutSpaceMicros &&
          (cut == count || durations[i + 1] >= durations[cut]))
        cut = i + 1;
    }
    if (end == last_pulse) {
      LircWrite write;
      write.values.assign(durations.begin() + begin,
                          durations.begin() + last_pulse + 1);
      // An even count means the signal ends on a space, which is slept after the last write.
      if (count % 2 == 0) write.gap_after_micros = durations.back();
      writes.push_back(std::move(write));
      return writes;
    }
    if (cut == count)
      throw TransmitError(
          "the signal cannot be cut into LIRC writes: from " +
          MillisText(begin_at) + " on, as far as one write reaches (" +
          std::to_string(max_values) + " values, 500 ms), it has no space "
          "of " + MillisText(kMinCutSpaceMicros) + " or more to cut at without "
          "changing its timing; shorten the definition or give it such a "
          "gap, for example between repeated frames");
    LircWrite write;
    write.values.assign(durations.begin() + begin, durations.begin() + cut);
    write.gap_after_micros = durations[cut];
    // The cut space counts too, as it is slept: after 400000 and 20000 the next write begins at
    // 420 ms.
    for (size_t i = begin; i <= cut; ++i) begin_at += durations[i];
    writes.push_back(std::move(write));
    // Spaces have odd indexes, so the next write begins on a pulse.
    begin = cut + 1;
  }
}

}  // namespace zapline::ir::transmitters
