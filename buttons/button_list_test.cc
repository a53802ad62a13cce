/*
 * Runs comma-separated lists through ProcessButtonList and checks what the action receives, where
 * pauses fall between buttons and what remains of the list. WalkList puts buttons and pauses into
 * one event log, so their relative order is compared too. The later tests cover a walk that is
 * stopped, one ended by an exception and one over a very long list.
 */
#include "buttons/button_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fake_os.h"

namespace {

// What a walk did, in order: "B:<token>" for a button, "P:<ms>" for a pause.
struct Walk {
  std::vector<std::string> events;
  std::string rest;
};

// The default `stop_at` is a token that none of the table's lists contains, so those walks run to
// the end.
Walk WalkList(const std::string& list, const std::string& stop_at = "\x01") {
  zapline::FakeOs os;
  Walk walk;
  os.on_sleep = [&](DWORD ms) { walk.events.push_back("P:" + std::to_string(ms)); };
  std::string buttons = list;
  ProcessButtonList(buttons, [&](const std::string& button) {
    walk.events.push_back("B:" + button);
    return button == stop_at ? ButtonWalk::kStop : ButtonWalk::kGoOn;
  });
  // Read only after the call has returned, because the walk cuts the consumed part off the list as
  // it leaves.
  walk.rest = buttons;
  return walk;
}

using Events = std::vector<std::string>;

struct Case {
  const char* list;
  Events events;
};

TEST(ProcessButtonList, SplitsTrimsAndPauses) {
  const Case cases[] = {
      {"1,0,1,DELAY,2", {"B:1", "B:0", "B:1", "P:100", "B:2"}},
      {"5", {"B:5"}},
      {"1,2,", {"B:1", "B:2"}},
      {",1", {"B:", "B:1"}},
      {"1,,2", {"B:1", "B:", "B:2"}},
      {"1, ", {"B:1", "B:"}},
      {"   ", {"B:"}},
      {" \t DELAY \r\n", {"P:100"}},
      {"DELAY,DELAY", {"P:100", "P:100"}},
      {"delay,Delay,DELAYS", {"B:delay", "B:Delay", "B:DELAYS"}},
      {" CH UP ,\vVOL-\f", {"B:CH UP", "B:VOL-"}},
      {"1;2 3", {"B:1;2 3"}},
      // Bytes of multibyte characters are never white space.
      {"\xC2\xA0" "A\xC2\xA0", {"B:\xC2\xA0" "A\xC2\xA0"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    const Walk walk = WalkList(c.list);
    EXPECT_EQ(walk.events, c.events) << "list: [" << c.list << "]";
    EXPECT_EQ(walk.rest, "") << "list: [" << c.list << "]";
  }
}

TEST(ProcessButtonList, StopEndsTheWalkAndLeavesTheRestUnread) {
  const Walk walk = WalkList("1,STOP,DELAY,2", "STOP");
  EXPECT_EQ(walk.events, (Events{"B:1", "B:STOP"}));
  // The stopping token counts as read along with its comma: the offset stands at 7, where DELAY
  // begins, and that pause never happens.
  EXPECT_EQ(walk.rest, "DELAY,2");
}

TEST(ProcessButtonList, AnErrorFromTheActionPassesThroughWithTheRestKept) {
  zapline::FakeOs os;
  std::string buttons = "1,2,3";
  struct Raised {};
  EXPECT_THROW(ProcessButtonList(buttons,
                                 [](const std::string& button) {
                                   // The offset has moved past "2," before the action sees the
                                   // token, so the exception leaves "3" and not "2,3".
                                   if (button == "2") throw Raised();
                                   return ButtonWalk::kGoOn;
                                 }),
               Raised);
  EXPECT_EQ(buttons, "3");
}

TEST(ProcessButtonList, LongListsAreWalkedWhole) {
  std::string list;
  // No comma goes before 0, since a leading one would add an empty token.
  for (int i = 0; i < 100000; ++i) list += (i ? "," : "") + std::to_string(i);
  zapline::FakeOs os;
  int count = 0;
  std::string last;
  ProcessButtonList(list, [&](const std::string& button) {
    ++count;
    last = button;
    return ButtonWalk::kGoOn;
  });
  EXPECT_EQ(count, 100000);
  EXPECT_EQ(last, "99999");
  EXPECT_TRUE(list.empty());
}

}  // namespace
