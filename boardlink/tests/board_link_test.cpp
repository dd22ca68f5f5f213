// The board link against the simulated units in the same process.
#include <gtest/gtest.h>

#include <algorithm>

#include "boardlink/board_link.hpp"
#include "boardlink/tests/link_expect.hpp"
#include "boardsim/sim_port.hpp"

using namespace keld;
using namespace keld::board;
using keld::board::testing::DemeanedDouble;
using keld::board::testing::DemeanedFloat;
using keld::board::testing::ScriptedPump;
using keld::board::testing::SecondsSince;
using keld::sim::BlockFault;
using keld::sim::SimConfig;
using keld::sim::SimPort;

namespace {

// The units' delays and the link's time-outs and pauses on one clock that
// moves a millisecond a pump pass: no row hangs on the machine's speed.
struct Rig {
  // Members are built in the order they are declared: clock, pump, stop, port, link. The port and
  // the link are handed the clock, the pump and the stop flag, so those must be declared above
  // them; if the port or link moved above the clock, they would be given an object that is not yet
  // built.
  explicit Rig(SimConfig sim = {}, LinkConfig cfg = {})
      : port(std::move(sim), clock), link(port, pump, stop, cfg, clock) {
    // The pump is given the rig's own clock, so its passes step the same clock that the port's
    // delays and the link's time-outs read.
    pump.clock = &clock;
  }
  // Elapsed time on the stepped clock counts pump passes, not wall time. At a millisecond a pass,
  // a read that waits 200 passes measures 0.2 s here.
  double seconds_since(MonoClock::time_point t0) const { return clock.seconds_since(t0); }
  // Opens port 1, arms for a shot and waits through status and notice.
  void shoot(int32_t n, int freq = 8000) {
    // An ASSERT inside a void helper returns only from shoot, so a failed open or arm does not end
    // the test: the row goes on and fails on its own later checks.
    ASSERT_TRUE(link.open_port(1)) << link.error();
    // Rows comparing against ArmPacket show that the first eight arguments are what the arm packet
    // carries. The free-running rows pass 0 in the fourth and fifth places where this passes 1.
    link.Invia_Setup(n, freq, 0, 1, 1, 0, 0, 0, 0);
    // Attendi_Risposta returns the status byte the units sent: 0x06 on a good arm here, and 0 in
    // the Stop rows, where none came.
    ASSERT_EQ(link.Attendi_Risposta(), 0x06);
    // Attendi_Trigger returns 1 once the trigger notice has come, and 0 when the wait ended some
    // other way (stop flag, error event, time-out).
    ASSERT_EQ(link.Attendi_Trigger(), 1);
  }
  // Leggi_Unita returns 1 when the unit's samples were read and 0 on any failure. The link's
  // error() then says why.
  int read(int32_t n, int unit) { return link.Leggi_Unita(n, unit); }
  SteppedLinkClock clock;
  ScriptedPump pump;
  // The flag the link watches: rows set it to 1 from a pump hook to end a wait or a read, and
  // clear it again before the next read.
  int16_t stop = 0;
  SimPort port;
  BoardLink link;
};

// Shortens the block time-out from the default 2000 ms to 200 ms and drops the reopen pause. A row
// whose unit never answers then costs about 200 pump passes instead of 2000.
LinkConfig Quick(LinkConfig c = {}) {
  c.block_timeout_ms = 200;
  c.reopen_pause_s = 0;
  return c;
}

// The blocks argument is how many 64-sample blocks the link fetched, e.g. 1024 samples is 16
// blocks. Floats are compared exactly, and the first mismatch stops the check, naming the unit and
// the sample.
void ExpectFloatRead(const BoardLink& link, const sim::ShotSpec& s, int unit, int n, int blocks) {
  const auto want = DemeanedFloat(s, unit, n, blocks);
  for (size_t i = 0; i < want.size(); ++i)
    ASSERT_EQ(link.Campioni[i], want[i]) << "unit " << unit << " sample " << i;
}

// Counts the packets the simulated units received whose first byte is code. The rows count 0xD1 to
// tell how many blocks were requested.
int CountPackets(const sim::Units& u, uint8_t code) {
  return static_cast<int>(std::count_if(u.received.begin(), u.received.end(),
                                        [&](const Packet& p) { return p[0] == code; }));
}

}  // namespace

// The default configuration must open at 3,000,000 baud with a 20000-byte buffer, take input one
// byte at a time, set no receive threshold, and send exactly one select packet for
// Indirizzo_Unita.
TEST(OpenPort, KorvanSetsThePortUpAndSelectsTheUnit) {
  Rig r;
  r.link.Indirizzo_Unita = 0;
  ASSERT_TRUE(r.link.open_port(3));
  EXPECT_TRUE(r.port.is_open());
  EXPECT_EQ(r.port.port_number(), 3);
  EXPECT_EQ(r.port.baud(), 3000000);
  EXPECT_EQ(r.port.input_buffer_size(), 20000);
  EXPECT_EQ(r.port.input_length(), 1);
  EXPECT_EQ(r.port.receive_threshold(), 0) << "no receive event may take the 1- and 3-byte replies";
  ASSERT_EQ(r.port.units().received.size(), 1u);
  EXPECT_EQ(r.port.units().received[0], UnitSelectPacket(0));
  EXPECT_EQ(r.port.units().last_selected(), 0);
  // The selection packet leaves before pending output is thrown away.
  const auto& c = r.port.calls;
  auto w = std::find(c.begin(), c.end(), "write");
  ASSERT_NE(w, c.end());
  // Checks that two entries follow the write before w + 1 and w + 2 are dereferenced.
  ASSERT_LT(w + 2, c.end());
  EXPECT_EQ(*(w + 1), "drain");
  EXPECT_EQ(*(w + 2), "discard_output");
}

// The Boardtest configuration takes a 30000-byte buffer, accepts port 128 and sends the units
// nothing on opening.
TEST(OpenPort, BoardtestTakesALargerBufferAndSendsNoSelection) {
  Rig r({}, LinkConfig::Boardtest());
  ASSERT_TRUE(r.link.open_port(128));
  EXPECT_EQ(r.port.input_buffer_size(), 30000);
  EXPECT_EQ(r.port.port_number(), 128);
  EXPECT_TRUE(r.port.units().received.empty());
}

TEST(OpenPort, APortThatDoesNotOpenIsReported) {
  Rig r;
  // The simulated port opens only port 1. The later successful open of port 1 shows that
  // open_error goes back to None.
  r.port.openable = {1};
  EXPECT_FALSE(r.link.open_port(2));
  EXPECT_EQ(r.link.open_error(), OpenError::Port);
  EXPECT_NE(r.link.error().find("Port 2"), std::string::npos) << r.link.error();
  EXPECT_FALSE(r.port.is_open());
  EXPECT_TRUE(r.port.units().received.empty());
  EXPECT_TRUE(r.link.open_port(1));
  EXPECT_EQ(r.link.open_error(), OpenError::None);
}

TEST(OpenPort, ARefusedRateClosesThePortAndSendsNothing) {
  Rig r;
  // The port opens but refuses the rate. The link must close it again, and the message is matched
  // word for word, trailing space included.
  r.port.refuse_baud_ports = {4};
  EXPECT_FALSE(r.link.open_port(4));
  EXPECT_EQ(r.link.open_error(), OpenError::Rate);
  EXPECT_EQ(r.link.error(), "This baude rate is Impossible ");
  EXPECT_FALSE(r.port.is_open());
  EXPECT_TRUE(r.port.units().received.empty());
}

TEST(Shot, ThousandTwentyFourSamplesFromThreeUnits) {
  Rig r({}, Quick());
  r.shoot(1024);
  const sim::ShotSpec s = r.port.units().shot();
  EXPECT_EQ(s.samples, 1024);
  EXPECT_EQ(s.trigger_mode, 1);
  for (int unit : {1, 2, 48}) {
    ASSERT_EQ(r.read(1024, unit), 1) << r.link.error();
    // 192 is one block's bytes: 64 samples of 3 bytes each. received_samples is 16 blocks × 64 =
    // 1024.
    EXPECT_EQ(r.link.Nb_Ricevuti, 192);
    EXPECT_EQ(r.link.Buffer_Ricevuto.size(), 192u);
    EXPECT_EQ(r.link.received_samples, 1024);
    ExpectFloatRead(r.link, s, unit, 1024, 16);
  }
  // 16 identical requests per unit, the arm first.
  const auto& got = r.port.units().received;
  // One select packet at opening, one arm, then 16 block requests for each of the three units: 2 +
  // 48.
  ASSERT_EQ(got.size(), 2u + 48u);
  EXPECT_EQ(got[1], ArmPacket(1024, 8000, 0, 1, 1, 0, 0, 0));
  // The sixteen requests for unit 1 are identical, so a request carries the unit but no block
  // number.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(got[static_cast<size_t>(2 + i)], BlockRequestPacket(1));
  // The mean of samples 1..1023 is gone.
  double m = 0;
  // The sum starts at sample 1, matching the span the link de-means over; the mean left should
  // stay under 2 counts.
  for (int i = 1; i < 1024; ++i) m += r.link.Campioni[static_cast<size_t>(i)];
  EXPECT_LT(std::abs(m / 1023), 2.0);
}

TEST(Shot, TenThousandNineHundredTwentyTwoSamplesDemeanOnlyTheAskedOnes) {
  Rig r({}, Quick());
  r.shoot(10922);
  const sim::ShotSpec s = r.port.units().shot();
  ASSERT_EQ(r.read(10922, 5), 1) << r.link.error();
  // 10922 / 64 = 170.7, so 171 blocks are requested, and 171 × 64 = 10944 samples come back.
  EXPECT_EQ(CountPackets(r.port.units(), 0xD1), 171);
  EXPECT_EQ(r.link.received_samples, 10944);
  ExpectFloatRead(r.link, s, 5, 10922, 171);
  // The 22 samples past the requested 10922 are stored undemeaned: they must equal the raw samples
  // as floats.
  const auto raw = sim::UnitSamples(s, 5, 10922, 22);
  for (int i = 0; i < 22; ++i)
    EXPECT_EQ(r.link.Campioni[static_cast<size_t>(10922 + i)], static_cast<float>(raw[static_cast<size_t>(i)]));
}

TEST(Shot, BoardtestKeepsDoublesAndWholeBlocks) {
  Rig r({}, Quick(LinkConfig::Boardtest()));
  r.shoot(256);
  const sim::ShotSpec s = r.port.units().shot();
  ASSERT_EQ(r.read(256, 12), 1);
  // Boardtest stores doubles in CampioniD and leaves the float vector empty. 256 samples are 4
  // blocks.
  EXPECT_TRUE(r.link.Campioni.empty());
  const auto want = DemeanedDouble(s, 12, 256, 4);
  for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(r.link.CampioniD[i], want[i]) << i;
}

TEST(Shot, OneSampleFetchesOneBlockAndDividesByNothing) {
  Rig r({}, Quick());
  r.shoot(1);
  const sim::ShotSpec s = r.port.units().shot();
  ASSERT_EQ(r.read(1, 3), 1);
  EXPECT_EQ(CountPackets(r.port.units(), 0xD1), 1);
  // With a single sample, the stored value is the raw sample itself: nothing is subtracted from
  // it.
  EXPECT_EQ(r.link.Campioni[0], static_cast<float>(sim::UnitSample(s, 3, 0)));
}

TEST(Shot, CountsThatTheRuleRoundsDownStillCoverEverySample) {
  Rig r({}, Quick());
  r.shoot(10900);  // 10900/64 - 1 = 169.3 → 170 blocks = 10,880 samples: short of 10,900
  const sim::ShotSpec s = r.port.units().shot();
  ASSERT_EQ(r.read(10900, 7), 1);
  // 10900 / 64 = 170.3, so 171 blocks (10944 samples) are needed to cover the last sample.
  EXPECT_EQ(CountPackets(r.port.units(), 0xD1), 171);
  ExpectFloatRead(r.link, s, 7, 10900, 171);
}

TEST(Shot, UnitsOutsideTheByteAndAbsurdCountsFailAtOnce) {
  Rig r({}, Quick());
  r.shoot(256);
  const size_t before = r.port.units().received.size();
  // Unit 256 and unit -1 do not fit a byte; 0 and 200002 samples are rejected too. None of these
  // may put a packet on the line.
  EXPECT_EQ(r.read(256, 256), 0);
  EXPECT_EQ(r.read(256, -1), 0);
  EXPECT_EQ(r.read(0, 1), 0);
  EXPECT_EQ(r.read(200002, 1), 0);
  EXPECT_EQ(r.port.units().received.size(), before) << "nothing may be sent for them";
  // A good read right after the rejected ones shows that they leave the link usable.
  EXPECT_EQ(r.read(256, 1), 1);
}

TEST(Failures, AMissingUnitTimesOutAndTheNextIsRead) {
  SimConfig sim;
  sim.absent = {2};
  Rig r(sim, Quick());
  r.shoot(1024);
  const auto t0 = r.clock.now();
  // With the 200 ms time-out from Quick, the failure takes at least 0.19 s on the stepped clock,
  // and well under 1.5 s.
  EXPECT_EQ(r.read(1024, 2), 0);
  EXPECT_GE(r.seconds_since(t0), 0.19);
  EXPECT_LT(r.seconds_since(t0), 1.5);
  EXPECT_NE(r.link.error().find("unit 2"), std::string::npos) << r.link.error();
  // A unit that does not answer is a time-out, not a line error: the flag stays 0.
  EXPECT_EQ(r.link.Errore_Linea, 0);
  ASSERT_EQ(r.read(1024, 3), 1);
  ExpectFloatRead(r.link, r.port.units().shot(), 3, 1024, 16);
}

TEST(Failures, TheDefaultBlockTimeOutIsTwoSeconds) {
  SimConfig sim;
  sim.absent = {9};
  LinkConfig c;
  c.reopen_pause_s = 0;
  Rig r(sim, c);
  r.shoot(64);
  // Reading unit 1 first keeps the recording's own delay out of the 2000 ms measured for unit 9.
  ASSERT_EQ(r.read(64, 1), 1);  // the arm's first block, which may wait out the recording
  const auto t0 = r.clock.now();
  EXPECT_EQ(r.read(64, 9), 0);
  const double failed_after = r.seconds_since(t0);
  EXPECT_EQ(r.link.error(), "block 1 of unit 9 did not come within 2000 ms");
  // The read fails at the time-out; only the line's quiet drain follows it.
  EXPECT_GE(failed_after, 1.99);
  EXPECT_LT(failed_after, 2.1);
}

// An error event that comes after a unit's last block, while the line is
// checked for bytes behind it, fails that read; the next read starts clear.
TEST(Failures, AnErrorEventRightAfterTheLastBlockFailsThatRead) {
  Rig r({}, Quick());
  r.shoot(256);
  bool raised = false;
  // Fires once, when all four requests for 256 samples are out and the last block's 192 bytes are
  // counted. raised keeps it from firing again.
  r.pump.every_pass = [&] {
    if (!raised && CountPackets(r.port.units(), 0xD1) == 4 && r.link.Nb_Ricevuti == 192) {
      r.port.raise_error(kErFrame);
      raised = true;
    }
  };
  EXPECT_EQ(r.read(256, 1), 0);
  ASSERT_TRUE(raised);
  EXPECT_EQ(r.link.error(), "link error while reading unit 1, after its last block came");
  EXPECT_EQ(r.link.Errore_Linea, 0);
  // The hook is cleared, so the read of unit 2 runs without the injected error.
  r.pump.every_pass = nullptr;
  ASSERT_EQ(r.read(256, 2), 1) << r.link.error();
  ExpectFloatRead(r.link, r.port.units().shot(), 2, 256, 4);
}

TEST(Failures, AnErrorEventFailsOnlyThatUnit) {
  SimConfig sim;
  // The fields read: kind, unit, block, then a value. This puts a framing error at unit 2's block
  // 3.
  sim.faults.push_back({BlockFault::Kind::Error, 2, 3, -1, kErFrame});
  Rig r(sim, Quick());
  r.shoot(1024);
  ASSERT_EQ(r.read(1024, 1), 1);
  EXPECT_EQ(r.read(1024, 2), 0);
  EXPECT_EQ(r.link.Errore_Linea, 0) << "the flag is back to 0 for the next unit";
  // Nothing of unit 2's transfer may be left queued for unit 3 to take.
  EXPECT_EQ(r.port.in_buffer_count(), 0u);
  ASSERT_EQ(r.read(1024, 3), 1);
  ExpectFloatRead(r.link, r.port.units().shot(), 3, 1024, 16);
}

// An error event while the units wait for the trigger (the device went, the
// line was garbled) ends the wait, saying what happened; after "Release
// Trigger" and the port reopened, the next shot's first read does not fail
// for it.
TEST(Failures, AnErrorInTheTriggerWaitEndsItAndFailsNoLaterRead) {
  SimConfig sim;
  sim.trigger_on_signal = true;
  Rig r(sim, Quick());
  ASSERT_TRUE(r.link.open_port(1));
  r.link.Invia_Setup(256, 8000, 0, 1, 1, 0, 0, 0, 0);
  ASSERT_EQ(r.link.Attendi_Risposta(), 0x06);
  r.port.raise_error(kErFrame);
  const auto t0 = MonoClock::now();
  // A guard on real time, so a wait that never ends cannot hang the run. stop still being 0
  // afterwards shows that the error event, not this guard, ended the wait.
  r.pump.every_pass = [&] {
    if (SecondsSince(t0) > 10) r.stop = 1;  // an operator who stopped waiting
  };
  ASSERT_EQ(r.link.Attendi_Trigger(), 0);
  EXPECT_EQ(r.stop, 0);
  EXPECT_EQ(r.link.error(), "the link was lost while waiting for the trigger: a framing error");
  // Quick sets the reopen pause to 0, so this reopen costs no clock time.
  ASSERT_TRUE(r.link.Riapri_Porta());
  r.link.Invia_Setup(256, 8000, 0, 1, 1, 0, 0, 0, 0);
  ASSERT_EQ(r.link.Attendi_Risposta(), 0x06);
  r.port.trigger();
  ASSERT_EQ(r.link.Attendi_Trigger(), 1);
  EXPECT_EQ(r.read(256, 1), 1) << r.link.error();
}

TEST(Failures, EveryErrorEventOfTheTableIsALinkError) {
  for (int code : {int{kEvSend}, int{kEvEof}, int{kErFrame}, int{kErOverrun}, int{kErRxOver},
                   int{kErRxParity}, int{kErTxFull}, int{kErDcb}, int{kErDevice}}) {
    Rig r;
    // A fresh rig for each code, so a flag set by one code cannot carry over to the next.
    r.link.on_comm_event(code);
    EXPECT_EQ(r.link.Errore_Linea, -1) << code;
  }
  // These events, and the unknown code 4242, must leave the flag at 0.
  for (int code : {int{kEvCts}, int{kEvDsr}, int{kEvCd}, int{kEvRing}, int{kErBreak}, 4242}) {
    Rig r;
    r.link.on_comm_event(code);
    EXPECT_EQ(r.link.Errore_Linea, 0) << code;
  }
}

TEST(Failures, ABreakIsALinkErrorForBoardtestOnly) {
  SimConfig sim;
  // A break at unit 4's block 0: the default configuration reads through it, while Boardtest fails
  // that unit and goes on to read unit 5.
  sim.faults.push_back({BlockFault::Kind::Error, 4, 0, -1, kErBreak});
  {
    Rig r(sim, Quick());
    r.shoot(256);
    EXPECT_EQ(r.read(256, 4), 1);
  }
  {
    Rig r(sim, Quick(LinkConfig::Boardtest()));
    r.shoot(256);
    EXPECT_EQ(r.read(256, 4), 0);
    EXPECT_EQ(r.read(256, 5), 1);
  }
}

TEST(Failures, AnOverflowingFloodFailsTheUnitAndIsDrained) {
  SimConfig sim;
  // 25000 bytes at unit 6's block 1 exceed the 20000-byte receive buffer. The read fails, and the
  // queue must be empty afterwards.
  sim.faults.push_back({BlockFault::Kind::Flood, 6, 1, -1, 25000});
  Rig r(sim, Quick());
  r.shoot(1024);
  EXPECT_EQ(r.read(1024, 6), 0);
  EXPECT_EQ(r.port.in_buffer_count(), 0u);
  ASSERT_EQ(r.read(1024, 7), 1);
  ExpectFloatRead(r.link, r.port.units().shot(), 7, 1024, 16);
}

TEST(Failures, ACutBlockTimesOutAndItsRestDoesNotReachTheNextUnit) {
  SimConfig sim;
  // Unit 3's block 5 is cut to 100 of its 192 bytes. The read times out, and unit 4 must read
  // clean.
  sim.faults.push_back({BlockFault::Kind::Cut, 3, 5, -1, 100});
  Rig r(sim, Quick());
  r.shoot(1024);
  EXPECT_EQ(r.read(1024, 3), 0);
  ASSERT_EQ(r.read(1024, 4), 1);
  ExpectFloatRead(r.link, r.port.units().shot(), 4, 1024, 16);
}

TEST(Failures, ALateBlockIsDrainedNotTakenByTheNextUnit) {
  SimConfig sim;
  sim.faults.push_back({BlockFault::Kind::Delay, 3, 2, -1, 500});  // 300 ms after the time-out
  // The drain after the failure waits for a second of quiet: the late block
  // comes within it even when a busy machine holds the link back.
  LinkConfig c = Quick();
  c.drain_quiet_ms = 1000;
  c.drain_max_ms = 3000;
  Rig r(sim, c);
  r.shoot(1024);
  EXPECT_EQ(r.read(1024, 3), 0);
  // The late block was waited out during the drain, so none of it is still due when unit 4 is
  // read.
  EXPECT_EQ(r.port.replies_in_flight(), 0u);
  ASSERT_EQ(r.read(1024, 4), 1);
  ExpectFloatRead(r.link, r.port.units().shot(), 4, 1024, 16);
}

TEST(Failures, ASlowBlockWithinTheTimeOutIsFine) {
  SimConfig sim;
  // A delay of 100 ms is under the 200 ms block time-out, so the read succeeds.
  sim.faults.push_back({BlockFault::Kind::Delay, 3, 2, -1, 100});
  Rig r(sim, Quick());
  r.shoot(1024);
  ASSERT_EQ(r.read(1024, 3), 1);
  ExpectFloatRead(r.link, r.port.units().shot(), 3, 1024, 16);
}

TEST(Failures, KorvanStoresAGarbledBlockAsItCame) {
  SimConfig sim;
  sim.faults.push_back({BlockFault::Kind::Garble, 1, 2, -1, 0});
  Rig r(sim, Quick());
  r.shoot(256);
  ASSERT_EQ(r.read(256, 1), 1);
  const sim::ShotSpec s = r.port.units().shot();
  // Raw values back from the de-meaned ones: add the mean of samples 1..255.
  std::vector<uint8_t> garbled = sim::UnitBlock(s, 1, 2);
  for (size_t i = 0; i < garbled.size(); ++i) garbled[i] ^= static_cast<uint8_t>(0x5A + i);
  std::vector<double> raw(256);
  for (int i = 0; i < 256; ++i) {
    const int b = i / 64;
    // i / 64 selects the block and 3 × (i % 64) is the sample's byte offset inside it. Only block
    // 2 is taken from the garbled bytes.
    raw[static_cast<size_t>(i)] = b == 2 ? DecodeSample(&garbled[static_cast<size_t>(3 * (i % 64))])
                                         : sim::UnitSample(s, 1, i);
  }
  double sum = 0;
  // The mean leaves out sample 0 and divides by 255. The tolerance of 2 allows for the link
  // working in single precision.
  for (int i = 1; i < 256; ++i) sum += raw[static_cast<size_t>(i)];
  for (int i = 0; i < 256; ++i)  // korvan de-means in single precision
    ASSERT_NEAR(r.link.Campioni[static_cast<size_t>(i)], raw[static_cast<size_t>(i)] - sum / 255, 2) << i;
}

// boardtest fails a unit for what the link sees (a block short of its
// bytes, bytes behind the last block), never for what the samples look like:
// any three bytes are a sample between the rails, and unit 0, 1 m from the
// source, clips at both at 250 Hz (samples 2 and 3: +8388607, -8388608).
TEST(Failures, BoardtestFailsABlockCutOrShiftedOnTheWayNeverASignal) {
  using K = BlockFault::Kind;
  // want is what the read must return. A cut of 191 bytes is one byte short of 192, which shifts
  // every later byte.
  const struct { const char* what; std::vector<BlockFault> faults; int unit, freq, want; } cases[] = {
      {"a clipped first break", {}, 0, 250, 1},
      {"a block garbled in place", {{K::Garble, 7, 0}}, 7, 1000, 1},
      {"one byte lost, every later one shifted", {{K::Cut, 12, 3, -1, 191}}, 12, 8000, 0},
      {"a block cut to 100 bytes", {{K::Cut, 30, 1, -1, 100}}, 30, 250, 0},
      {"a block more than asked", {{K::Extra, 48, 1}}, 48, 16000, 0}};
  for (const auto& c : cases) {
    SimConfig sim;
    // Units 0 through 48 are present, so unit 0, which the clipping case reads, answers.
    for (int u = 0; u <= 48; ++u) sim.units.push_back(u);
    sim.faults = c.faults;
    Rig r(sim, Quick(LinkConfig::Boardtest()));
    r.shoot(256, c.freq);
    EXPECT_EQ(r.read(256, c.unit), c.want) << c.what << ": " << r.link.error();
    if (c.unit == 0) {
      // 8388607 − (−8388608) = 16777215. De-meaning subtracts the same mean from both samples, so
      // their difference survives it exactly.
      EXPECT_NEAR(r.link.CampioniD[2] - r.link.CampioniD[3], 16777215, 1e-6);
    }
    // unit % 48 + 1 picks the next unit and wraps 48 to 1: 0→1, 7→8, 30→31.
    EXPECT_EQ(r.read(256, c.unit % 48 + 1), 1) << "the next unit reads: " << r.link.error();
  }
}

TEST(Delivery, MergedBlocksAndSplitWritesGiveTheSameSamples) {
  SimConfig merged;
  // Unit 2's blocks 4 and 9 each arrive merged. The split configuration below has to give the same
  // samples.
  merged.faults.push_back({BlockFault::Kind::Merge, 2, 4, -1, 0});
  merged.faults.push_back({BlockFault::Kind::Merge, 2, 9, -1, 0});
  SimConfig split;
  split.split = 7;
  split.piece_gap_ms = 0;
  for (const SimConfig& sim : {merged, split}) {
    Rig r(sim, Quick());
    r.shoot(1024);
    ASSERT_EQ(r.read(1024, 2), 1);
    ExpectFloatRead(r.link, r.port.units().shot(), 2, 1024, 16);
  }
}

TEST(Delivery, AStatusByteWithTheNoticeBehindItKeepsTheNotice) {
  SimConfig sim;
  sim.merge_status = true;
  Rig r(sim, Quick());
  ASSERT_TRUE(r.link.open_port(1));
  r.link.Invia_Setup(1024, 8000, 0, 1, 1, 0, 0, 0, 0);
  EXPECT_EQ(r.link.Attendi_Risposta(), 0x06);
  // The status byte is taken alone; the 3 bytes of the notice stay queued for Attendi_Trigger.
  EXPECT_EQ(r.port.in_buffer_count(), 3u) << "the notice stays queued";
  EXPECT_EQ(r.link.Attendi_Trigger(), 1);
  EXPECT_EQ(r.port.in_buffer_count(), 0u);
  EXPECT_EQ(r.read(1024, 1), 1);
}

TEST(Delivery, TheReceiveEventTakesNothingWhenNoBlockIsAwaited) {
  Rig r({}, Quick());
  r.shoot(256);
  r.link.Invia_Setup(256, 8000, 0, 1, 1, 0, 0, 0, 0);  // status and notice arrive
  const auto t0 = MonoClock::now();
  // Polls the port directly, since no link wait is running, until the status byte and the 3-byte
  // notice (4 bytes) are in. Thirty real seconds bound the loop.
  while (r.port.in_buffer_count() < 4 && SecondsSince(t0) < 30) {
    r.pump.pump();  // the notice is due 10 ms after the status byte
    r.port.poll_events();
  }
  EXPECT_EQ(r.port.in_buffer_count(), 4u);
  // With no block awaited, a receive event must leave the 4 bytes queued and count none.
  r.link.on_comm_event(kEvReceive);
  EXPECT_EQ(r.port.in_buffer_count(), 4u);
  EXPECT_EQ(r.link.Nb_Ricevuti, 0);
}

TEST(FreeRunning, NoticeOnlyAndNoiseOnly) {
  Rig r({}, Quick());
  ASSERT_TRUE(r.link.open_port(1));
  // With 0 in the fourth and fifth places the units free-run: no status byte is awaited, and the
  // trigger wait takes the notice.
  r.link.Invia_Setup(256, 1000, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(r.link.Attendi_Trigger(), 1);
  EXPECT_EQ(r.port.in_buffer_count(), 0u);
  ASSERT_EQ(r.read(256, 1), 1);
  float peak = 0;
  for (int i = 0; i < 256; ++i) peak = std::max(peak, std::abs(r.link.Campioni[static_cast<size_t>(i)]));
  EXPECT_LT(peak, 20000.0f) << "free-running units send noise only";
}

// Free-running units start at once: a notice that has not come when the
// status time-out has passed on the link's clock ends the wait. A triggered
// arm's wait has no time-out, however far the same clock runs.
TEST(FreeRunning, ANoticeLaterThanTheStatusTimeOutEndsTheWait) {
  SteppedLinkClock clock;
  SimConfig sim;
  sim.free_run_delay_ms = 600000;
  SimPort port(sim);
  ScriptedPump pump;
  // This row's own clock moves 100 ms a pass. The 2000 ms status time-out therefore ends the
  // free-running wait after exactly 20 passes.
  pump.every_pass = [&] { clock.step(std::chrono::milliseconds(100)); };
  int16_t stop = 0;
  BoardLink link(port, pump, stop, Quick(), clock);
  ASSERT_TRUE(link.open_port(1));
  link.Invia_Setup(256, 1000, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(link.Attendi_Trigger(TriggerWait::FreeRunning), 0);
  EXPECT_EQ(link.error(), "no trigger notice came within 2000 ms of the free-running arm");
  EXPECT_EQ(pump.passes, 20);
  link.Invia_Setup(256, 1000, 0, 1, 1, 0, 0, 0, 0);
  // 1000 more passes are 100 s on this clock. Only the stop flag set at that pass may end the
  // triggered wait.
  pump.when = pump.passes + 1000;  // 100 s on the link's clock
  pump.at_pass = [&] { stop = 1; };
  EXPECT_EQ(link.Attendi_Trigger(TriggerWait::UntilFired), 0);
  EXPECT_EQ(pump.passes, pump.when);
}

TEST(Stop, EndsTheStatusWait) {
  SimConfig sim;
  sim.no_status = true;
  sim.never_trigger = true;  // nothing at all comes back: a notice would end the wait too
  LinkConfig c = Quick();
  // A status time-out of 0 means the wait has none. Stopping at exactly pass 200 shows the flag
  // alone ended it.
  c.status_timeout_ms = 0;  // no time-out: only the flag ends it
  Rig r(sim, c);
  ASSERT_TRUE(r.link.open_port(1));
  r.link.Invia_Setup(256, 8000, 0, 1, 1, 0, 0, 0, 0);
  r.pump.when = r.pump.passes + 200;
  r.pump.at_pass = [&] { r.stop = 1; };
  EXPECT_EQ(r.link.Attendi_Risposta(), 0);
  EXPECT_EQ(r.pump.passes, r.pump.when);
}

TEST(Stop, TheStatusWaitEndsAfterItsTimeOut) {
  SimConfig sim;
  sim.no_status = true;
  sim.trigger_delay_ms = 1500;  // well after the status wait has ended, however busy the machine
  LinkConfig c = Quick();
  // The wait ends after 100 ms, long before the notice due at 1500 ms. That notice must still be
  // taken whole afterwards.
  c.status_timeout_ms = 100;
  Rig r(sim, c);
  ASSERT_TRUE(r.link.open_port(1));
  r.link.Invia_Setup(256, 8000, 0, 1, 1, 0, 0, 0, 0);
  const auto t0 = r.clock.now();
  EXPECT_EQ(r.link.Attendi_Risposta(), 0);
  EXPECT_GE(r.seconds_since(t0), 0.09);
  EXPECT_LT(r.seconds_since(t0), 1.0);
  // The notice still comes and is taken whole.
  EXPECT_EQ(r.link.Attendi_Trigger(), 1);
}

TEST(Stop, EndsTheTriggerWaitWhichHasNoTimeOut) {
  SimConfig sim;
  sim.never_trigger = true;
  Rig r(sim, Quick());
  ASSERT_TRUE(r.link.open_port(1));
  r.link.Invia_Setup(256, 8000, 0, 1, 1, 0, 0, 0, 0);
  EXPECT_EQ(r.link.Attendi_Risposta(), 0x06);
  const auto t0 = r.clock.now();
  r.pump.every_pass = [&] {
    // 2.5 s is past the 2000 ms time-outs, so the trigger wait is shown to have none of its own.
    if (r.seconds_since(t0) > 2.5) r.stop = 1;  // past every time-out of the link
  };
  EXPECT_EQ(r.link.Attendi_Trigger(), 0);
  EXPECT_GE(r.seconds_since(t0), 2.5);
}

TEST(Stop, EndsABlockRead) {
  SimConfig sim;
  sim.absent = {8};
  LinkConfig c = Quick();
  // The block time-out is 60 s, so only the stop at pass 100 can end this read in under a second.
  c.block_timeout_ms = 60000;
  Rig r(sim, c);
  r.shoot(1024);
  const auto t0 = r.clock.now();
  r.pump.when = r.pump.passes + 100;
  r.pump.at_pass = [&] { r.stop = 1; };
  EXPECT_EQ(r.read(1024, 8), 0);
  EXPECT_LT(r.seconds_since(t0), 1.0);
  // With the flag still up every further unit fails at once, without a request.
  const int requests = CountPackets(r.port.units(), 0xD1);
  EXPECT_EQ(r.read(1024, 9), 0);
  // While the flag is up, no further request may be sent.
  EXPECT_EQ(CountPackets(r.port.units(), 0xD1), requests);
  r.stop = 0;
  EXPECT_EQ(r.read(1024, 9), 1);
}

TEST(Stop, TheTriggerCanWaitForASignal) {
  SimConfig sim;
  sim.trigger_on_signal = true;
  Rig r(sim, Quick());
  ASSERT_TRUE(r.link.open_port(1));
  r.link.Invia_Setup(512, 8000, 0, 1, 1, 0, 0, 0, 0);
  EXPECT_EQ(r.link.Attendi_Risposta(), 0x06);
  r.pump.when = r.pump.passes + 500;
  // The simulated units trigger only when told to. The notice comes from the port.trigger() call
  // at pass 500.
  r.pump.at_pass = [&] { r.port.trigger(); };
  EXPECT_EQ(r.link.Attendi_Trigger(), 1);
  EXPECT_GE(r.pump.passes, r.pump.when);
  EXPECT_EQ(r.read(512, 2), 1);
}

TEST(Reopen, KorvanPausesTwoToThreeSecondsBoardtestNot) {
  {
    Rig r;
    ASSERT_TRUE(r.link.open_port(5));
    const auto t0 = r.clock.now();
    EXPECT_TRUE(r.link.Riapri_Porta());
    // The default reopen pauses between 2 and 3 s on the stepped clock, pumping as it waits. It
    // then restores port 5's rate, input length and buffer size.
    EXPECT_GE(r.seconds_since(t0), 1.99);
    EXPECT_LE(r.seconds_since(t0), 3.1);
    EXPECT_GT(r.pump.passes, 0);
    EXPECT_EQ(r.port.port_number(), 5);
    EXPECT_EQ(r.port.baud(), 3000000);
    EXPECT_EQ(r.port.input_length(), 1);
    EXPECT_EQ(r.port.input_buffer_size(), 20000);
  }
  {
    Rig r({}, LinkConfig::Boardtest());
    ASSERT_TRUE(r.link.open_port(5));
    const auto t0 = r.clock.now();
    EXPECT_TRUE(r.link.Riapri_Porta());
    EXPECT_LT(r.seconds_since(t0), 0.5);
    EXPECT_EQ(r.port.input_buffer_size(), 30000);
  }
}

TEST(Reopen, AFailedReopenIsReportedAndReadsFailAtOnce) {
  LinkConfig c = Quick();
  c.block_timeout_ms = 20000;
  Rig r({}, c);
  ASSERT_TRUE(r.link.open_port(2));
  // After port 2 is open, only port 1 may open, so the reopen fails.
  r.port.openable = {1};
  EXPECT_FALSE(r.link.Riapri_Porta());
  EXPECT_FALSE(r.port.is_open());
  const auto t0 = r.clock.now();
  EXPECT_EQ(r.read(256, 1), 0);
  // Despite the 20000 ms block time-out, the read must fail without waiting for it.
  EXPECT_LT(r.seconds_since(t0), 10.0) << "a closed port is no reason to wait for the time-out";
}

TEST(Drain, LateBytesAreDiscardedWithTheWaitingOnes) {
  LinkConfig c = Quick();
  // The 1000 ms quiet period covers the notice that comes 10 ms after the status byte.
  c.drain_quiet_ms = 1000;  // the notice 10 ms after the status byte comes within it, however busy the machine
  Rig r({}, c);
  ASSERT_TRUE(r.link.open_port(1));
  r.link.Invia_Setup(256, 8000, 0, 1, 1, 0, 0, 0, 0);
  r.link.discard_input();
  EXPECT_EQ(r.port.in_buffer_count(), 0u);
  // The drain has to take bytes still on their way as well as the ones already queued.
  EXPECT_EQ(r.port.replies_in_flight(), 0u) << "the notice 10 ms later is drained too";
}
