#include "ir/protocols/parametric_protocols.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "ir/protocols/protocols.h"

namespace zapline::ir::protocols {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using Parameters = std::map<std::string, int64_t>;

// The frame without the silence after it.
std::vector<uint32_t> Frame(const IrSignal& signal) {
  return std::vector<uint32_t>(signal.durations.begin(),
                               signal.durations.end() - 1);
}

TEST(ParametricProtocol, PulseDistanceSendsTheFileTimingsMostSignificantFirst) {
  // The Dish Network remote as Debian's keymap describes it, which ir-ctl
  // sends as +525 -6045 +440 -1645 +440 -2780 ... +450 for 0xa801.
  const ParametricProtocol dish(
      "pulse_distance", {{"header_pulse", 525}, {"header_space", 6045},
                         {"bits", 16}, {"bit_pulse", 440},
                         {"bit_1_space", 1645}, {"bit_0_space", 2780},
                         {"trailer_pulse", 450}, {"header_optional", 1}});
  const IrSignal signal = dish.Encode(0xa801);
  ASSERT_EQ(signal.durations.size(), 36u);
  std::vector<uint32_t> expected = {525, 6045};
  for (int bit = 15; bit >= 0; --bit) {
    expected.push_back(440);
    expected.push_back((0xa801 >> bit) & 1 ? 1645 : 2780);
  }
  expected.push_back(450);
  EXPECT_EQ(Frame(signal), expected);
  EXPECT_EQ(signal.durations.back(), kDefaultGapMicros);
  // No carrier in the file: the most common one.
  EXPECT_EQ(signal.carrier_hz, kDefaultCarrierHz);
}

TEST(ParametricProtocol, PulseDistanceDefaultsReverseAndNoHeader) {
  // The decoder's defaults: 4 bits, 2125/1875 header, 625 pulses.
  EXPECT_THAT(Frame(ParametricProtocol("pulse_distance", {}).Encode(0x1)),
              ElementsAre(2125, 1875, 625, 375, 625, 375, 625, 375, 625,
                          1625, 625));
  const ParametricProtocol reversed(
      "pulse_distance", {{"reverse", 1}, {"header_pulse", 0}, {"carrier", 0}});
  const IrSignal signal = reversed.Encode(0x1);
  EXPECT_THAT(Frame(signal),
              ElementsAre(625, 1625, 625, 375, 625, 375, 625, 375, 625));
  EXPECT_EQ(signal.carrier_hz, 0u);
}

// The parametric forms of three named protocols send what their own
// encoders send: the bits as the protocols lay them out.
TEST(ParametricProtocol, DescribesNamedProtocolsAsTheirEncodersSendThem) {
  // NEC: 32 bits, least significant first: address, its complement,
  // command, its complement (kernel timings).
  const ParametricProtocol nec(
      "pulse_distance",
      {{"header_pulse", 9008}, {"header_space", 4504}, {"bit_pulse", 563},
       {"bit_0_space", 563}, {"bit_1_space", 1689}, {"trailer_pulse", 563},
       {"bits", 32}, {"reverse", 1}, {"carrier", 38000}});
  // Sony 12: 7 command bits then 5 address bits, least significant first,
  // told by the pulse lengths.
  const ParametricProtocol sony(
      "pulse_length",
      {{"header_pulse", 2400}, {"header_space", 600}, {"bit_0_pulse", 600},
       {"bit_1_pulse", 1200}, {"bit_space", 600}, {"bits", 12},
       {"reverse", 1}, {"carrier", 40000}});
  // RC-5: the 14 bits S1 S2 T address command, a one sent space first, so
  // the manchester form (a one pulse first) takes them inverted.
  const ParametricProtocol rc5(
      "manchester", {{"bits", 14}, {"one_pulse", 889}, {"one_space", 889},
                     {"zero_pulse", 889}, {"zero_space", 889},
                     {"carrier", 36000}});
  for (uint32_t address : {0x00u, 0x04u, 0x1eu, 0xffu}) {
    for (uint32_t command : {0x00u, 0x01u, 0x7fu, 0xa5u}) {
      SCOPED_TRACE(::testing::Message() << address << " " << command);
      const uint32_t nec_bits = address | (~address & 0xff) << 8 |
                                command << 16 | (~command & 0xff) << 24;
      const IrSignal named = EncodeScancode("nec", address << 8 | command);
      const IrSignal parametric = nec.Encode(nec_bits);
      EXPECT_EQ(Frame(parametric), Frame(named));
      EXPECT_EQ(parametric.carrier_hz, named.carrier_hz);

      const uint32_t sony_address = address & 0x1f,
                     sony_command = command & 0x7f;
      EXPECT_EQ(Frame(sony.Encode(sony_address << 7 | sony_command)),
                Frame(EncodeScancode("sony12",
                                     sony_address << 16 | sony_command,
                                     false, 1)));

      const uint32_t rc5_scancode = (address & 0x1f) << 8 | (command & 0x7f);
      const uint32_t frame = 1u << 13 | ((command >> 6 & 1) ^ 1) << 12 |
                             (address & 0x1f) << 6 | (command & 0x3f);
      EXPECT_EQ(Frame(rc5.Encode(~frame & 0x3fff)),
                Frame(EncodeScancode("rc5", rc5_scancode)));
    }
  }
}

TEST(ParametricProtocol, ManchesterJoinsHalvesAndStartsWithAPulse) {
  const ParametricProtocol plain(
      "manchester", {{"bits", 3}, {"one_pulse", 100}, {"one_space", 200},
                     {"zero_pulse", 300}, {"zero_space", 400}});
  // 1 0 1: +100 -200, -400 +300, +100 -200 (the last space is the gap's).
  EXPECT_THAT(plain.Encode(0b101).durations,
              ElementsAre(100, 600, 400, kDefaultGapMicros));
  // 0 0 0: the leading space is dropped; the frame ends on a pulse.
  EXPECT_THAT(Frame(plain.Encode(0)), ElementsAre(300, 400, 300, 400, 300));
  // A header: a lone header pulse joins the first half of a one.
  const ParametricProtocol header(
      "manchester", {{"bits", 2}, {"header_pulse", 1000}});
  EXPECT_THAT(Frame(header.Encode(0b10)), ElementsAre(1888, 1776, 888));
}

TEST(ParametricProtocol, PulseLengthLeavesTheLastSpaceToTheGap) {
  const IrSignal signal = ParametricProtocol("pulse_length", {}).Encode(0b0110);
  EXPECT_THAT(signal.durations,
              ElementsAre(2125, 1875, 375, 625, 1625, 625, 1625, 625, 375,
                          kDefaultGapMicros));
}

TEST(ParametricProtocol, RefusesWhatCannotBeSentNamingTheParameter) {
  struct Case {
    const char* protocol;
    Parameters parameters;
    const char* parameter;
    const char* message;
  } cases[] = {
      {"pulse_distance", {{"bits", 0}}, "bits", "bits = 0 must be 1 to 64"},
      {"manchester", {{"bits", 65}}, "bits", "must be 1 to 64"},
      {"pulse_distance", {{"bit_pulse", 0}}, "bit_pulse",
       "pulse_distance parameter bit_pulse = 0 must be a pulse of 1 to "
       "500000"},
      {"pulse_distance", {{"trailer_pulse", 0}}, "trailer_pulse", "pulse"},
      {"pulse_length", {{"bit_space", -5}}, "bit_space",
       "bit_space = -5 must be a space of 1 to 10000000"},
      {"pulse_length", {{"header_pulse", 600000}}, "header_pulse",
       "longest a LIRC transmitter sends"},
      {"pulse_distance", {{"header_space", 0}}, "header_space", "space"},
      {"manchester", {{"one_pulse", 4000000000}}, "one_pulse", "pulse"},
      {"manchester", {{"carrier", 5000}}, "carrier",
       "carrier = 5000 must be 10000 to 500000 Hz, or 0"},
      {"pulse_spacing", {}, "", "\"pulse_spacing\" is not one of"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      ParametricProtocol(c.protocol, c.parameters);
      ADD_FAILURE() << "accepted";
    } catch (const ParameterError& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.message));
      EXPECT_EQ(error.Parameter(), c.parameter);
    }
  }
  // A header of no pulse is no header: its space is not asked for.
  EXPECT_NO_THROW(ParametricProtocol(
      "pulse_distance", {{"header_pulse", 0}, {"header_space", 0}}));
}

TEST(ParametricProtocol, RefusesScancodesItCannotCarry) {
  const ParametricProtocol eight("pulse_distance", {{"bits", 8}});
  EXPECT_NO_THROW(eight.Encode(0xff));
  EXPECT_THAT([&] { eight.Encode(0x100); },
              ::testing::ThrowsMessage<ParameterError>(
                  HasSubstr("scancode 256 has more than the 8 bits")));
  // All 64 bits are usable.
  EXPECT_EQ(ParametricProtocol("pulse_distance", {{"bits", 64}})
                .Encode(~uint64_t{0})
                .durations.size(),
            2u + 128 + 2);
  // Halves that join into a pulse longer than a write may hold.
  const ParametricProtocol long_halves(
      "manchester", {{"bits", 2}, {"one_pulse", 300000},
                     {"zero_pulse", 300000}});
  EXPECT_NO_THROW(long_halves.Encode(0b10));
  EXPECT_THAT([&] { long_halves.Encode(0b01); },
              ::testing::ThrowsMessage<ParameterError>(
                  HasSubstr("pulse of 600000 microseconds")));
}

}  // namespace
}  // namespace zapline::ir::protocols
