// The boardsim program on its pseudo-terminal, driven through a plain file
// descriptor.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "boardsim/samples.hpp"
#include "boardsim/testing/sim_process.hpp"
#include "common/testing/testsupport.hpp"

using namespace keld;
using keld::testing::TempDir;

namespace {

// Every test runs the boardsim executable found under keld::testing::BinDir().
std::string Program() { return keld::testing::BinDir() + "/boardsim"; }

// The test's own end of the pty, opened as a plain descriptor. O_NOCTTY keeps the pty from
// becoming the test's controlling terminal. O_NONBLOCK lets get() read without blocking past its
// deadline.
struct Line {
  explicit Line(const std::string& path) : fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
  ~Line() {
    // fd is -1 when open failed. The tests check fd >= 0 themselves before using it.
    if (fd >= 0) ::close(fd);
  }
  // Every board::Packet is 15 bytes, the unit that Units::feed frames on. A failed ASSERT here
  // returns from send() only, and the test body goes on with the failure recorded.
  void send(const board::Packet& p) { ASSERT_EQ(::write(fd, p.data(), p.size()), 15); }
  // Reads until n bytes came or `ms` passed (by default a bound that only a
  // failure reaches).
  std::vector<uint8_t> get(size_t n, int ms = 30000) {
    std::vector<uint8_t> out;
    // Each pass polls for at most 20 ms, so a failing call waits about ms plus one poll.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (out.size() < n && std::chrono::steady_clock::now() < end) {
      pollfd p{fd, POLLIN, 0};
      // A poll timeout or error loops back to the deadline check.
      if (::poll(&p, 1, 20) <= 0) continue;
      uint8_t buf[4096];
      // Only the bytes still wanted are read, so anything past n stays in the pty for the next
      // get(). For example, with n = 192 and 100 already read, at most 92 are taken.
      const ssize_t got = ::read(fd, buf, std::min(sizeof buf, n - out.size()));
      // A read returning 0 or -1 (EAGAIN on the nonblocking fd) adds nothing, and the loop goes
      // on.
      if (got > 0) out.insert(out.end(), buf, buf + got);
    }
    return out;
  }
  int fd;
};

}  // namespace

// The startup line names the pty, and --link makes a symlink to it. A stop returns 0, and once the
// process's scope is left the symlink must be gone.
TEST(BoardsimProgram, PrintsWhereItIsLinksAndCleansUp) {
  TempDir dir;
  std::string link = dir / "com1";
  {
    sim::SimProcess p(Program(), {"--link", link});
    ASSERT_TRUE(p.started()) << p.error();
    EXPECT_EQ(p.line(), "boardsim: units on " + p.pty());
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), p.pty());
    EXPECT_EQ(p.stop(), 0);
  }
  EXPECT_FALSE(std::filesystem::is_symlink(link)) << "the link goes with the program";
}

// A second program given the same --link name takes the link over. When the first program stops,
// it must leave alone a link that now points at another pty.
TEST(BoardsimProgram, LeavesTheLinkToANewerSimulatorOnTheSameName) {
  TempDir dir;
  const std::string link = dir / "com1";
  sim::SimProcess first(Program(), {"--link", link});
  ASSERT_TRUE(first.started()) << first.error();
  sim::SimProcess second(Program(), {"--link", link});
  ASSERT_TRUE(second.started()) << second.error();
  ASSERT_NE(first.pty(), second.pty());
  EXPECT_EQ(first.stop(), 0);
  std::error_code ec;
  EXPECT_EQ(std::filesystem::read_symlink(link, ec).string(), second.pty()) << "the newer simulator lost its link";
  EXPECT_EQ(second.stop(), 0);
  EXPECT_FALSE(std::filesystem::is_symlink(link));
}

// A dangling symlink is replaced. A regular file under the name makes the program exit nonzero and
// report "not a symlink".
TEST(BoardsimProgram, ReplacesAStaleLinkButNotAFile) {
  TempDir dir;
  std::filesystem::create_symlink("/nowhere", dir / "com1");
  sim::SimProcess p(Program(), {"--link", dir / "com1"});
  EXPECT_TRUE(p.started()) << p.error();
  keld::testing::WriteText(dir / "file", "x");
  std::string out;
  const int rc = keld::testing::RunCommand(Program() + " --link " + keld::testing::ShellQuote(dir / "file"), &out);
  EXPECT_NE(rc, 0);
  EXPECT_NE(out.find("not a symlink"), std::string::npos) << out;
}

// The pty comes up raw, with no canonical mode, echo, signals or output processing. A 3 Mbaud
// setting is read back to check that it held.
TEST(BoardsimProgram, RawLineThatTakesThreeMegabaud) {
  sim::SimProcess p(Program(), {});
  ASSERT_TRUE(p.started()) << p.error();
  Line l(p.pty());
  ASSERT_GE(l.fd, 0);
  termios t{};
  ASSERT_EQ(tcgetattr(l.fd, &t), 0);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  cfsetspeed(&t, B3000000);
  ASSERT_EQ(tcsetattr(l.fd, TCSANOW, &t), 0);
  termios back{};
  ASSERT_EQ(tcgetattr(l.fd, &back), 0);
  EXPECT_EQ(cfgetospeed(&back), speed_t{B3000000});
}

TEST(BoardsimProgram, AnswersAShotByteForByte) {
  // --seed 3 makes the program's shot equal to ShotFromArm(arm, 3, 0), the first shot of seed 3.
  // --absent 2 silences unit 2.
  sim::SimProcess p(Program(), {"--seed", "3", "--absent", "2"});
  ASSERT_TRUE(p.started()) << p.error();
  Line l(p.pty());
  const board::Packet arm = board::ArmPacket(256, 2000, 0, 1, 0, 0, 0, 0);
  l.send(arm);
  EXPECT_EQ(l.get(4), (std::vector<uint8_t>{0x06, 'T', 'R', 'G'}));
  const sim::ShotSpec s = sim::ShotFromArm(arm, 3, 0);
  // Four requests for unit 1 return blocks 0 to 3 in turn, 192 bytes each, because the units count
  // blocks per unit from the arm.
  for (int b = 0; b < 4; ++b) {
    l.send(board::BlockRequestPacket(1));
    EXPECT_EQ(l.get(192), sim::UnitBlock(s, 1, b)) << "block " << b;
  }
  l.send(board::UnitSelectPacket(4));  // ignored
  l.send(board::BlockRequestPacket(2));  // absent
  // Neither packet draws a byte: the select has no answer and unit 2 is absent.
  EXPECT_TRUE(l.get(1, 200).empty());
  // A packet with an unknown first byte is dropped. The following unit number read must still get
  // one byte, 1, the lowest present unit.
  board::Packet odd{};
  odd[0] = 0x42;
  l.send(odd);
  l.send(board::UnitNumberReadPacket());
  EXPECT_EQ(l.get(1), std::vector<uint8_t>{1});
}

TEST(BoardsimProgram, AStrayPieceIsForgottenAndFramingComesBack) {
  sim::SimProcess p(Program(), {"--report"});
  ASSERT_TRUE(p.started()) << p.error();
  Line l(p.pty());
  const uint8_t stray[4] = {0xD1, 0, 0, 0};
  // If these four bytes were kept, they plus the next packet's first 11 bytes would be framed as
  // one packet starting with 0xD1, and the unit number read would be lost.
  ASSERT_EQ(::write(l.fd, stray, 4), 4);
  // Forgotten after 500 ms alone.
  ASSERT_TRUE(p.wait_for_line("boardsim: dropped 4 stray bytes"));
  l.send(board::UnitNumberReadPacket());
  EXPECT_EQ(l.get(1), std::vector<uint8_t>{1});
}

TEST(BoardsimProgram, TheTriggerWaitsForSigusr1) {
  // The status byte 0x06 goes out at once, but the TRG notice waits for SIGUSR1. The 300 ms of
  // silence checks that it is held.
  sim::SimProcess p(Program(), {"--trigger-on-signal"});
  ASSERT_TRUE(p.started()) << p.error();
  Line l(p.pty());
  l.send(board::ArmPacket(256, 2000, 0, 1, 0, 0, 0, 0));
  EXPECT_EQ(l.get(1), std::vector<uint8_t>{0x06});
  EXPECT_TRUE(l.get(1, 300).empty());
  ASSERT_TRUE(p.signal(SIGUSR1));
  EXPECT_EQ(l.get(3), (std::vector<uint8_t>{'T', 'R', 'G'}));
}

// A held block keeps the next unit's answer behind it, on the one line.
TEST(BoardsimProgram, AHeldBlockAndTheLineBehindItWaitForSigusr1) {
  // --hold 1:0 holds unit 1's block 0. Unit 2's answer queues behind it, and after SIGUSR1 both
  // blocks arrive in request order, 2 × 192 = 384 bytes. ShotFromArm uses seed 1, the default.
  sim::SimProcess p(Program(), {"--hold", "1:0", "--trigger-delay", "0"});
  ASSERT_TRUE(p.started()) << p.error();
  Line l(p.pty());
  const board::Packet arm = board::ArmPacket(128, 2000, 0, 1, 0, 0, 0, 0);
  l.send(arm);
  EXPECT_EQ(l.get(4).size(), 4u);
  l.send(board::BlockRequestPacket(1));
  l.send(board::BlockRequestPacket(2));
  EXPECT_TRUE(l.get(1, 300).empty());
  ASSERT_TRUE(p.signal(SIGUSR1));
  const sim::ShotSpec s = sim::ShotFromArm(arm, 1, 0);
  auto want = sim::UnitBlock(s, 1, 0);
  const auto b2 = sim::UnitBlock(s, 2, 0);
  want.insert(want.end(), b2.begin(), b2.end());
  EXPECT_EQ(l.get(384), want);
}

TEST(BoardsimProgram, DelayedAndSplitWritesKeepTheirOrder) {
  // --split 40 cuts each 192-byte block into pieces of 40, 40, 40, 40 and 32. --delay 1:0:150
  // sends unit 1's block 0 150 ms late.
  sim::SimProcess p(Program(), {"--split", "40", "--delay", "1:0:150", "--trigger-delay", "0"});
  ASSERT_TRUE(p.started()) << p.error();
  Line l(p.pty());
  const board::Packet arm = board::ArmPacket(128, 2000, 0, 1, 0, 0, 0, 0);
  l.send(arm);
  EXPECT_EQ(l.get(4).size(), 4u);
  const sim::ShotSpec s = sim::ShotFromArm(arm, 1, 0);
  const auto t0 = std::chrono::steady_clock::now();
  l.send(board::BlockRequestPacket(1));
  l.send(board::BlockRequestPacket(1));
  auto both = l.get(384);
  // The second block is not delayed, yet it may not overtake the first. So at least 140 ms pass,
  // and block 0 comes before block 1.
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(140));
  auto want = sim::UnitBlock(s, 1, 0);
  const auto b1 = sim::UnitBlock(s, 1, 1);
  want.insert(want.end(), b1.begin(), b1.end());
  EXPECT_EQ(both, want);
}

// An unknown option exits with code 2 and prints the usage, while --help exits 0.
TEST(BoardsimProgram, BadOptionsGiveUsage) {
  std::string out;
  EXPECT_EQ(keld::testing::RunCommand(Program() + " --frobnicate", &out), 2);
  EXPECT_NE(out.find("unknown option --frobnicate"), std::string::npos) << out;
  EXPECT_NE(out.find("usage: boardsim"), std::string::npos) << out;
  EXPECT_EQ(keld::testing::RunCommand(Program() + " --help", &out), 0);
}
