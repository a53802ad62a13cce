#ifndef ZAPLINE_TESTING_PEER_TOLERANCE_H_
#define ZAPLINE_TESTING_PEER_TOLERANCE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zapline::peers {

// How close a value we send must be to what the tool that owns the format
// (ir-ctl, irsimsend) sends for the same code: within 3 % or 20 us, the
// spread receivers take in their stride.
inline bool NearPeer(uint32_t ours, uint32_t theirs) {
  const double difference = ours > theirs ? ours - theirs : theirs - ours;
  return difference <= 20 || difference <= 0.03 * theirs;
}

// Expects as many values as `peer` sent, each NearPeer to its own. A
// failure names the value (from 1) with both sides, or for a different
// count lists both.
inline void ExpectNearPeer(const std::vector<uint32_t>& ours,
                           const std::vector<uint32_t>& theirs,
                           const std::string& peer) {
  const auto listed = [](const std::vector<uint32_t>& values) {
    std::string text;
    for (size_t i = 0; i < values.size(); ++i)
      text += (i % 2 ? " -" : " +") + std::to_string(values[i]);
    return text;
  };
  ASSERT_EQ(ours.size(), theirs.size())
      << "ours:" << listed(ours) << "\n" << peer << ":" << listed(theirs);
  for (size_t i = 0; i < ours.size(); ++i)
    EXPECT_TRUE(NearPeer(ours[i], theirs[i]))
        << "value " << i + 1 << ": ours " << ours[i] << ", " << peer << " "
        << theirs[i];
}

// The first frame of a press of `frames` frames, each followed by a
// silence but the last: what a peer that sends one frame (ir-ctl -S) is
// compared with.
inline std::vector<uint32_t> FirstFrame(const std::vector<uint32_t>& press,
                                        int frames) {
  const size_t values = (press.size() + 1) / static_cast<size_t>(frames) - 1;
  return std::vector<uint32_t>(press.begin(), press.begin() + values);
}

}  // namespace zapline::peers

#endif  // ZAPLINE_TESTING_PEER_TOLERANCE_H_
