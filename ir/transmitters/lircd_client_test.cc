// The lircd client against Debian's real LIRC daemon, each test with a
// daemon of its own in its own folder: the protocol's packets among
// broadcasts and SIGHUP packets, lircd's refusals quoted, names that would
// make commands of their own refused, and every way the daemon is not
// there or stops answering, each bounded.

#include "ir/transmitters/lircd_client.h"
#include "ir/transmitters/same_lircd.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "ir/ir_signal.h"
#include "ir/test_files.h"
#include "testing/fake_lircd.h"
#include "testing/lircd_daemon.h"
#include "testing/without_root.h"

namespace zapline::ir::transmitters {
namespace {

using std::chrono::milliseconds;
using peers::FakeLircd;
using peers::LircdDaemon;

// The buttons stand in the order Buttons() must return them, and the unknown names used below,
// "KEY_9" and "tv", are not in it. A zero bit takes 1000 us and a one 2000 us, so KEY_1 (0x01)
// lasts 7 * 1000 + 2000 + 500 = 9500 us, far below the 300 ms reply wait some tests set.
const char kRemote[] =
    "begin remote\n  name box\n  flags SPACE_ENC\n  bits 8\n"
    "  one 500 1500\n  zero 500 500\n  ptrail 500\n  gap 20000\n"
    "  begin codes\n    KEY_1 0x01\n    KEY_2 0x02\n    KEY_OK 0x03\n"
    "  end codes\nend remote\n";

// A daemon of the test's own with kRemote.
struct Daemon {
  explicit Daemon(const LircdDaemon::Options& options = {})
      : conf(Conf(folder)), lircd(folder.Path(), conf, options) {}
  static std::string Conf(const TempFolder& folder) {
    WriteFile(folder / "box.conf", kRemote);
    return folder / "box.conf";
  }
  LircdAddress Address() const {
    LircdAddress address;
    address.socket_path = lircd.Socket();
    return address;
  }
  // The order of these three members matters: the folder must exist before Conf writes box.conf
  // into it, and the path must be known before lircd starts with it. Destruction runs the other
  // way, so the daemon goes before its folder.
  TempFolder folder;
  std::string conf;
  LircdDaemon lircd;
};

// Gives back the message of a TransmitError, or of a class derived from it such as
// LircdAnswerLost. Another exception type passes through and fails the test. When nothing is
// thrown, the placeholder text matches no expected message, so a missing failure shows up as a
// mismatch.
std::string FailureOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const TransmitError& error) {
    return error.what();
  }
  return "(no failure)";
}

// IsSubstring takes the part first and the whole text second, so the macro swaps its arguments. On
// failure both strings are printed.
#define EXPECT_HAS(text, part) \
  EXPECT_PRED_FORMAT2(::testing::IsSubstring, part, text)

TEST(LircdName, FormsAndTheirAddresses) {
  const struct {
    const char* name;
    const char* socket;
    const char* host;
    int port;
    // Rows that leave this out get null, which differs from the empty string: null unsets the
    // variable, "" sets it to nothing.
    const char* environment = nullptr;  // LIRC_SOCKET_PATH; null: unset
  } cases[] = {
      {"lircd", kDefaultLircdSocket, "", 0},
      // Set but empty, as "LIRC_SOCKET_PATH= zapline ..." leaves it.
      {"lircd", kDefaultLircdSocket, "", 0, ""},
      {"lircd:/run/lirc/other", "/run/lirc/other", "", 0},
      {"lircd:./lircd.socket", "./lircd.socket", "", 0},
      {"lircd:tv-room", "", "tv-room", 8765},
      {"lircd:192.168.1.20:9000", "", "192.168.1.20", 9000},
      {"lircd:[::1]", "", "::1", 8765},
      {"lircd:[::1]:8766", "", "::1", 8766},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(c.environment ? c.environment : "(LIRC_SOCKET_PATH unset)");
    // The environment belongs to the whole process, so both branches set a known state whatever
    // the caller's shell or the row before left there.
    if (c.environment) {
      setenv("LIRC_SOCKET_PATH", c.environment, 1);
    } else {
      unsetenv("LIRC_SOCKET_PATH");
    }
    LircdAddress address;
    const bool parsed = ParseLircdName(c.name, &address);
    // Cleared before the ASSERT, which returns from the test on failure and would otherwise leave
    // the variable set for later tests.
    unsetenv("LIRC_SOCKET_PATH");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(address.socket_path, c.socket);
    EXPECT_EQ(address.host, c.host);
    EXPECT_EQ(address.port, c.port);
  }
  LircdAddress address;
  setenv("LIRC_SOCKET_PATH", "/tmp/elsewhere", 1);
  ASSERT_TRUE(ParseLircdName("lircd", &address));
  EXPECT_EQ(address.socket_path, "/tmp/elsewhere");
  unsetenv("LIRC_SOCKET_PATH");
  EXPECT_EQ(address.Describe(), "lircd at /tmp/elsewhere");

  // Names outside the "lircd" and "lircd:" forms give false without throwing, so a caller can go
  // on to read them as something else.
  for (const char* other : {"lirc0", "lircd0", "Lircd", "/dev/lirc0",
                            "/tmp/capture.txt", "lircdx:host"})
    EXPECT_FALSE(ParseLircdName(other, &address)) << other;
  // These do begin with "lircd:", so they are errors and not other kinds of name. They cover an
  // empty host, an empty port, 0 and 65536 just outside the range, a second colon ("87:65" is read
  // as the port) and brackets left open or followed by something other than a colon.
  for (const char* bad : {"lircd:", "lircd::8765", "lircd:host:",
                          "lircd:host:0", "lircd:host:65536", "lircd:host:x",
                          "lircd:host:87:65", "lircd:[::1", "lircd:[::1]x"})
    EXPECT_THROW(ParseLircdName(bad, &address), TransmitError) << bad;
}

// Lists, presses, and lircd's own words when it refuses.
TEST(LircdClient, ListsSendsAndQuotesRefusals) {
  ASSERT_TRUE(peers::LircdInstalled()) << "tools/setup-debian installs lirc";
  Daemon daemon;
  ASSERT_TRUE(daemon.lircd.Running());
  LircdClient client(daemon.Address());
  EXPECT_EQ(client.Remotes().ToVector(), std::vector<std::string>{"box"});
  EXPECT_EQ(client.Buttons("box").ToVector(),
            (std::vector<std::string>{"KEY_1", "KEY_2", "KEY_OK"}));
  client.SendOnce("box", "KEY_2");
  // Needs no waiting: SendOnce returns after lircd has answered, and lircd answers after it has
  // sent.
  EXPECT_FALSE(daemon.lircd.Sent().empty());
  EXPECT_EQ(FailureOf([&] { client.SendOnce("box", "KEY_9"); }),
            "lircd at " + daemon.lircd.Socket() +
                " refused \"SEND_ONCE box KEY_9\", saying: unknown "
                "command: \"KEY_9\"");
  EXPECT_HAS(FailureOf([&] { client.Buttons("tv"); }),
             "refused \"LIST tv\", saying: unknown remote: \"tv\"");
  // Still in step after the refusals.
  client.SendOnce("box", "KEY_1");
}

// A name is one word of a command: none with a blank, a line break or
// another control character reaches lircd, so none can add a command.
TEST(LircdClient, RefusesNamesThatWouldMakeCommandsOfTheirOwn) {
  ASSERT_TRUE(peers::LircdInstalled());
  Daemon daemon;
  ASSERT_TRUE(daemon.lircd.Running());
  LircdClient client(daemon.Address());
  // The first name would start a second command, and "KEY_1 5" would add a word that lircd reads
  // as a repeat count. The others are a carriage return, a tab, no word at all and DEL (0x7f), a
  // control character that lies above the printable ones.
  for (const std::string& name :
       {std::string("KEY_1\nSEND_ONCE box KEY_2"), std::string("KEY_1 5"),
        std::string("KEY_1\r"), std::string("KEY\t1"), std::string(""),
        std::string("KEY\x7f")}) {
    SCOPED_TRACE(name);
    EXPECT_HAS(FailureOf([&] { client.SendOnce("box", name); }),
               "cannot be given to lircd");
    EXPECT_HAS(FailureOf([&] { client.SendOnce(name, "KEY_1"); }),
               "cannot be given to lircd");
    EXPECT_HAS(FailureOf([&] { client.Buttons(name); }),
               "cannot be given to lircd");
  }
  // Shows that the refusal comes before anything is written to the socket, not from lircd's own
  // answer.
  EXPECT_TRUE(daemon.lircd.Output().empty());
  EXPECT_TRUE(daemon.lircd.Commands().empty());
  // The refusals must leave the connection usable. The one command counted afterwards is this
  // press, so none of the refused names was merely late.
  client.SendOnce("box", "KEY_1");
  EXPECT_EQ(daemon.lircd.Commands().size(), 1u);
}

// What lircd tells every client between replies: keys it decoded
// (SIMULATE makes one) and SIGHUP packets after reading its files again.
TEST(LircdClient, SkipsBroadcastsAndSighupPacketsBetweenReplies) {
  ASSERT_TRUE(peers::LircdInstalled());
  LircdDaemon::Options options;
  options.allow_simulate = true;
  Daemon daemon(options);
  ASSERT_TRUE(daemon.lircd.Running());
  LircdClient client(daemon.Address());
  // A connect succeeds as soon as the kernel has queued it, so a reply is needed to show that
  // lircd has accepted this client and will send it broadcasts.
  ASSERT_EQ(client.Remotes().Size(), 1u);  // it has taken us on
  LircdClient other(daemon.Address());
  for (int i = 0; i < 2; ++i) {
    const std::string command =
        "irsend -d '" + daemon.lircd.Socket() +
        "' SIMULATE '0000000000000001 00 KEY_1 box' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  // Counts how often the log says the remote was loaded. The search goes on one character after
  // each hit, so it ends at the last one.
  const auto loaded = [&] {
    const std::string log = daemon.lircd.Log();
    size_t count = 0;
    for (size_t at = log.find("Using remote: box"); at != std::string::npos;
         at = log.find("Using remote: box", at + 1))
      ++count;
    return count;
  };
  // Taken before the signal, since the remote was already logged when the daemon started. A new
  // load shows as a higher count.
  const size_t before = loaded();
  daemon.lircd.Signal(SIGHUP);
  // Both are on their way to us before our next command.
  for (int i = 0; i < 500 && loaded() == before; ++i) usleep(10000);
  ASSERT_GT(loaded(), before) << "lircd did not read its file again";
  // The log line does not show that the SIGHUP packet has gone out as well, so this gives it time
  // to reach the client's socket.
  usleep(100000);
  // The unread key lines and the SIGHUP packet now stand before this reply. Taking one of them for
  // the answer would give a wrong count here or put the next two commands out of step.
  EXPECT_EQ(client.Buttons("box").Size(), 3u);
  client.SendOnce("box", "KEY_OK");
  EXPECT_EQ(client.Remotes().ToVector(), std::vector<std::string>{"box"});
}

TEST(LircdClient, TheNetworkFormSpeaksTheSameProtocol) {
  ASSERT_TRUE(peers::LircdInstalled());
  LircdDaemon::Options options;
  options.listen = true;
  Daemon daemon(options);
  ASSERT_TRUE(daemon.lircd.Running());
  LircdAddress address;
  // Goes through the parser and a host name, so the lookup is covered too and not just the
  // connection to a numeric address.
  ASSERT_TRUE(ParseLircdName(
      "lircd:localhost:" + std::to_string(daemon.lircd.Port()), &address));
  LircdClient client(address);
  EXPECT_EQ(client.Name(),
            "lircd at localhost:" + std::to_string(daemon.lircd.Port()));
  client.SendOnce("box", "KEY_1");
  EXPECT_EQ(daemon.lircd.Commands().size(), 1u);
}

// A daemon that is not there: each way says so, what to do, and does not
// wait beyond its bound.
TEST(LircdClient, SaysWhyItCannotConnect) {
  ASSERT_TRUE(peers::LircdInstalled());
  TempFolder folder;
  LircdAddress missing;
  missing.socket_path = folder / "lircd.socket";
  // The braces are needed: LircdClient(missing); as a statement would declare a variable called
  // missing instead of connecting.
  const std::string not_running = FailureOf([&] { LircdClient{missing}; });
  EXPECT_HAS(not_running, "lircd is not running: its socket " +
                              missing.socket_path + " does not exist");
  EXPECT_HAS(not_running, "systemctl start lircd");

  // A daemon killed leaves its socket behind.
  Daemon killed;
  ASSERT_TRUE(killed.lircd.Running());
  // Connecting to a socket file nobody listens on fails with ECONNREFUSED, where the absent file
  // above gives ENOENT. Hence the different text.
  killed.lircd.Kill();
  EXPECT_HAS(FailureOf([&] { LircdClient{killed.Address()}; }),
             "lircd is not running: nobody answers on its socket " +
                 killed.lircd.Socket());

  // Linux answers a connect to a plain file with ECONNREFUSED too, as for the dead socket, so the
  // message cannot rest on the error number alone.
  WriteFile(folder / "plain", "");
  LircdAddress plain;
  plain.socket_path = folder / "plain";
  EXPECT_HAS(FailureOf([&] { LircdClient{plain}; }), " is not a socket");

  LircdAddress refused;
  // Expects nothing to listen on port 1 of the loopback address, so that the connection is refused
  // at once instead of timing out.
  ASSERT_TRUE(ParseLircdName("lircd:127.0.0.1:1", &refused));
  EXPECT_HAS(FailureOf([&] { LircdClient{refused}; }),
             "lircd at 127.0.0.1:1 refuses connections: is lircd running "
             "there and listening on the network");

  LircdAddress unknown;
  // The top-level name .invalid is reserved and does not resolve. The expected text stops at
  // "cannot be" because resolvers differ in the error they give, and it may go on with "found" or
  // "looked up". A lookup that runs out of time says "could not be" and fails the test.
  ASSERT_TRUE(ParseLircdName("lircd:no-such-host.invalid", &unknown));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_HAS(FailureOf([&] { LircdClient(unknown, milliseconds(2000)); }),
             "the host \"no-such-host.invalid\" cannot be");
  // Twice the 2 s bound, which leaves a loaded machine some slack and still catches a wait that
  // ignores it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(4000));
}

TEST(LircdClient, NamesTheSocketsOwnerGroupAndModeWithoutPermission) {
  ASSERT_TRUE(peers::LircdInstalled());
  Daemon daemon;
  ASSERT_TRUE(daemon.lircd.Running());
  const std::string mode = CloseToTheCheck(daemon.lircd.Socket());
  // Root passes the permission checks on a socket, so the connection must be tried without root's
  // rights for the mode to count.
  RunWithoutRootsRights(daemon.folder.Path(), [&] {
    const std::string failure =
        FailureOf([&] { LircdClient{daemon.Address()}; });
    // Matched in two parts because the owner and group between them depend on the account that
    // runs the test.
    EXPECT_HAS(failure, "no permission to use lircd's socket " +
                            daemon.lircd.Socket() + " (owner ");
    EXPECT_HAS(failure, ", mode " + mode +
                            "): add the user who runs Zapline to group");
  });
}

// A stopped daemon (SIGSTOP) takes the connection into its queue but
// answers nothing: the wait for its reply ends with a message.
TEST(LircdClient, ADaemonThatStopsAnsweringEndsTheWait) {
  ASSERT_TRUE(peers::LircdInstalled());
  Daemon daemon;
  ASSERT_TRUE(daemon.lircd.Running());
  LircdClient client(daemon.Address(), kLircdConnectWait, milliseconds(300));
  // An answered press shows that the connection works and that 300 ms is enough for a healthy
  // daemon, so the failure below comes from the stop.
  client.SendOnce("box", "KEY_1");
  daemon.lircd.Signal(SIGSTOP);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(FailureOf([&] { client.SendOnce("box", "KEY_2"); }),
            "lircd at " + daemon.lircd.Socket() +
                " did not answer \"SEND_ONCE box KEY_2\" within 0.3 s: it "
                "may hang (or be stopped); restart it with \"systemctl "
                "restart lircd\"");
  const auto took = std::chrono::steady_clock::now() - start;
  // The 10 ms below the 300 ms wait allow for clock differences. The upper bound lies under the
  // default kLircdReplyWait of 5 s, so a client that ignored its own reply_wait would fail.
  EXPECT_GE(took, milliseconds(290));
  EXPECT_LT(took, milliseconds(3000));
  // A stopped process does not act on SIGTERM until it is continued, so it is set running again
  // before its teardown.
  daemon.lircd.Signal(SIGCONT);
}

TEST(LircdClient, ADaemonThatEndsMidRunIsReported) {
  ASSERT_TRUE(peers::LircdInstalled());
  Daemon daemon;
  ASSERT_TRUE(daemon.lircd.Running());
  LircdClient client(daemon.Address());
  // Makes sure lircd has taken the connection on, so that the kill ends a conversation in
  // progress.
  client.SendOnce("box", "KEY_1");
  daemon.lircd.Kill();
  EXPECT_HAS(FailureOf([&] { client.SendOnce("box", "KEY_2"); }),
             "lircd at " + daemon.lircd.Socket() +
                 " closed the connection before");
}

// Whatever a daemon sends, the wait for a reply ends at its deadline
// (here made short); and lircd had the command, so the failure says it may
// have carried it out.
TEST(LircdClient, WhatKeepsArrivingDoesNotExtendTheWait) {
  // The first three rows keep delivering whole lines, so a wait that began again with each line
  // would never end. The last never completes a line, which would hold a reader that checks its
  // deadline between lines.
  const struct {
    const char* name;
    std::string bytes;  // sent again every millisecond
  } cases[] = {
      {"empty lines", "\n"},
      {"broadcasts", "0000000000000001 00 KEY_1 box\n"},
      {"SIGHUP packets", "BEGIN\nSIGHUP\nEND\n"},
      {"a line that never ends", "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    LircdAddress address;
    address.socket_path = folder / "lircd.socket";
    // The handler sends until Send reports failure. The client is declared after the fake and so
    // is destroyed before it.
    FakeLircd lircd(address.socket_path,
                    [&](FakeLircd& l, const std::string&) {
                      while (l.Send(c.bytes)) usleep(1000);
                    });
    LircdClient client(address, kLircdConnectWait, milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    // EXPECT_THROW checks the type but not the text. The inner handler checks the text and throws
    // the same exception on, so both are covered.
    EXPECT_THROW(
        try { client.SendOnce("box", "KEY_1"); } catch (
            const LircdAnswerLost& error) {
          EXPECT_HAS(std::string(error.what()),
                     "did not answer \"SEND_ONCE box KEY_1\" within 0.3 s");
          throw;
        },
        LircdAnswerLost);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, milliseconds(290));
    EXPECT_LT(took, milliseconds(3000));
  }
}

// lircd lists a button whose name does not fit its packet without a code:
// no button of the remote.
TEST(LircdClient, ALineWithoutACodeIsNoButton) {
  TempFolder folder;
  LircdAddress address;
  address.socket_path = folder / "lircd.socket";
  // The codes differ in length on purpose: it is the second word that makes a button, not the
  // width of the first. "code_too_long" stands alone, so it is dropped and the order of the others
  // stays.
  FakeLircd lircd(address.socket_path, [](FakeLircd& l, const std::string& c) {
    l.Send(FakeLircd::Packet(
        c, true, {"0000000000000001 KEY_1", "code_too_long", "00000002 OK"}));
  });
  LircdClient client(address);
  EXPECT_EQ(client.Buttons("box").ToVector(),
            (std::vector<std::string>{"KEY_1", "OK"}));
}

TEST(LircdName, OtherSpellingsOfOneDaemonAreTheSameDaemon) {
  TempFolder folder;
  const std::string socket = folder / "lircd.socket";
  // Never answers. It is there so that the socket path exists for the spellings and the symlink to
  // lead to.
  FakeLircd lircd(socket, [](FakeLircd&, const std::string&) {});
  ASSERT_EQ(symlink(socket.c_str(), (folder / "link").c_str()), 0);
  const struct {
    std::string first, second;
    bool same;
  } cases[] = {
      {"lircd:" + socket, "lircd:" + folder.Path() + "//lircd.socket", true},
      {"lircd:" + socket, "lircd:" + folder.Path() + "/./lircd.socket", true},
      {"lircd:" + socket, "lircd:" + folder / "link", true},
      {"lircd:" + socket, "lircd:" + folder / "other", false},
      {"lircd:localhost", "lircd:127.0.0.1:8765", true},
      {"lircd:127.0.0.1", "lircd:localhost", true},
      {"lircd:127.0.0.1", "lircd:127.0.0.1:8766", false},
      {"lircd:127.0.0.1", "lircd:127.0.0.2", false},
      {"lircd:127.0.0.1", "lircd:no-such-host.invalid", false},
      {"lircd:127.0.0.1", "lircd:" + socket, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first + " against " + c.second);
    LircdAddress first, second;
    ASSERT_TRUE(ParseLircdName(c.first, &first));
    ASSERT_TRUE(ParseLircdName(c.second, &second));
    EXPECT_EQ(SameLircd(first, second), c.same);
  }
}

}  // namespace
}  // namespace zapline::ir::transmitters
