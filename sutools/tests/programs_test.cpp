// The programs run as processes, with their streams through pipes and files,
// the way the suite's batch lines run them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/bytes.hpp"
#include "common/su_header.hpp"
#include "common/testing/testsupport.hpp"

namespace keld {
namespace {

using keld::testing::ReadBytes;
using keld::testing::RunCommand;
using keld::testing::ShellQuote;
using keld::testing::TempDir;

using Bytes = std::vector<unsigned char>;

// The path is joined without ShellQuote and goes into the shell commands as it stands, while the
// file paths beside it are quoted.
std::string Prog(const char* name) { return keld::testing::BinDir() + "/" + name; }

// A trace header with every byte set to something, so a header that is not
// passed through byte for byte shows.
SuTraceHeader FullHeader(int i, int ns, int dt) {
  // Each of the 240 bytes gets k*7 + i*13 + 1, wrapped to a byte, so neighbouring bytes differ and
  // trace i differs from trace i+1; for trace 0 the bytes run 1, 8, 15, 22 and so on.
  std::array<uint8_t, 240> raw{};
  for (int k = 0; k < 240; ++k) raw[static_cast<size_t>(k)] = static_cast<uint8_t>(k * 7 + i * 13 + 1);
  // Only ns, dt and tracf are set after decoding, so the programs can size each trace; every other
  // field keeps its arbitrary bytes, and the tests compare them raw.
  SuTraceHeader h = DecodeSuHeader(raw.data());
  h.ns = static_cast<int16_t>(ns);
  h.dt = static_cast<int16_t>(dt);
  h.tracf = i + 1;
  return h;
}

// A trace is the encoded 240-byte header followed by ns little-endian 32-bit floats, so it takes
// 240 + 4*ns bytes; the tests' offsets rest on that.
void Append(Bytes& b, const SuTraceHeader& h, const std::vector<float>& s) {
  auto hb = EncodeSuHeader(h);
  b.insert(b.end(), hb.begin(), hb.end());
  for (float v : s) {
    uint8_t q[4];
    put_f32le(q, v);
    b.insert(b.end(), q, q + 4);
  }
}

void Write(const std::string& path, const Bytes& b) {
  keld::testing::WriteText(path, std::string(b.begin(), b.end()));
}

// trace_start must be the byte offset of a trace header, such as i*(240 + 4*ns); the samples begin
// 240 bytes after it.
std::vector<float> Samples(const Bytes& b, size_t trace_start, int ns) {
  std::vector<float> s(static_cast<size_t>(ns));
  for (int k = 0; k < ns; ++k) s[static_cast<size_t>(k)] = get_f32le(b.data() + trace_start + 240 + 4 * k);
  return s;
}

// Correlating x over [from, to) with a sine and a cosine at f Hz and taking their hypot gives a
// magnitude whatever the phase; times 2/(to-from), a sinusoid of amplitude A gives about A when
// the window holds whole cycles (1000 samples at 1 ms are 1 s, 30 cycles at 30 Hz).
double Amplitude(const std::vector<float>& x, double dt, double f, int from, int to) {
  double a = 0, c = 0;
  for (int i = from; i < to; ++i) {
    a += x[static_cast<size_t>(i)] * std::sin(2 * std::numbers::pi * f * i * dt);
    c += x[static_cast<size_t>(i)] * std::cos(2 * std::numbers::pi * f * i * dt);
  }
  return std::hypot(a, c) * 2 / (to - from);
}

// Trace i holds (i+1) times the sum of unit sines at 5, 30 and 200 Hz, so every tone in trace i
// has amplitude i+1; with corners 10,20,60,80 only the 30 Hz tone lies in the pass band.
Bytes ThreeTones(int traces, int ns, int dt_us) {
  Bytes b;
  const double dt = dt_us * 1e-6;
  for (int i = 0; i < traces; ++i) {
    std::vector<float> s(static_cast<size_t>(ns));
    for (int k = 0; k < ns; ++k) {
      double t = k * dt;
      s[static_cast<size_t>(k)] = static_cast<float>((i + 1) * (std::sin(2 * std::numbers::pi * 5 * t) +
                                                                std::sin(2 * std::numbers::pi * 30 * t) +
                                                                std::sin(2 * std::numbers::pi * 200 * t)));
    }
    Append(b, FullHeader(i, ns, dt_us), s);
  }
  return b;
}

class Programs : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test of the fixture is skipped, not failed, when either program is missing from the
    // build directory.
    if (access(Prog("sufilter").c_str(), X_OK) != 0 || access(Prog("sugain").c_str(), X_OK) != 0)
      GTEST_SKIP() << "sufilter and sugain are not built in " << keld::testing::BinDir();
  }
  int Run(const std::string& cmd, std::string* out = nullptr) { return RunCommand(cmd, out); }
  // A fresh temporary directory for each test.
  TempDir dir;
};

TEST_F(Programs, FilterPassesTheBandThroughAPipe) {
  const int ns = 4000, traces = 3;
  Bytes in = ThreeTones(traces, ns, 1000);
  Write(dir / "in.su", in);
  std::string msg;
  // cat on both sides makes sufilter read from a pipe and write into a pipe, not from and to
  // files.
  ASSERT_EQ(Run("cat " + ShellQuote(dir / "in.su") + " | " + Prog("sufilter") + " f=10,20,60,80 | cat >" +
                    ShellQuote(dir / "out.su"),
                &msg),
            0)
      << msg;
  Bytes out = ReadBytes(dir / "out.su");
  ASSERT_EQ(out.size(), in.size());
  // 240 + 4*4000 = 16240 bytes per trace.
  const size_t tb = 240 + 4 * ns;
  for (int i = 0; i < traces; ++i) {
    size_t at = i * tb;
    EXPECT_EQ(0, std::memcmp(in.data() + at, out.data() + at, 240)) << "header " << i;
    auto y = Samples(out, at, ns);
    // The window of samples 1000 to 3000 stays away from both ends of the 4000-sample trace; the
    // tolerance of 1 % grows with the trace's amplitude i+1.
    EXPECT_NEAR(Amplitude(y, 0.001, 30, 1000, 3000), i + 1, 0.01 * (i + 1));
    EXPECT_LT(Amplitude(y, 0.001, 5, 1000, 3000), 0.01 * (i + 1));
    EXPECT_LT(Amplitude(y, 0.001, 200, 1000, 3000), 0.01 * (i + 1));
  }
}

// A short file on standard input is read in place and shared among threads,
// a long one (over 8 MiB) goes through in blocks on worker threads, a pipe
// one trace at a time: the same bytes.
TEST_F(Programs, FileAndPipeGiveTheSameBytes) {
  // 40 traces of 2000 samples are 40*8240 = 329600 bytes, under 8 MiB; 1100 traces are 9064000
  // bytes, over 8388608, so both of the sizes the comment above names are run.
  for (const size_t traces : {40u, 1100u}) {
    Write(dir / "in.su", ThreeTones(static_cast<int>(traces), 2000, 1000));
    const std::string in = ShellQuote(dir / "in.su");
    for (const std::string& tool : {Prog("sufilter") + " f=10,20,60,80", Prog("sugain") + " agc=1 wagc=.2"}) {
      // The first run reads the file through a redirection, the second the same bytes through a
      // pipe; both outputs must match byte for byte.
      ASSERT_EQ(Run(tool + " <" + in + " >" + ShellQuote(dir / "file.su")), 0) << tool;
      ASSERT_EQ(Run("cat " + in + " | " + tool + " >" + ShellQuote(dir / "pipe.su")), 0) << tool;
      const Bytes file = ReadBytes(dir / "file.su");
      EXPECT_EQ(file.size(), traces * (240 + 4 * 2000)) << tool;
      EXPECT_TRUE(file == ReadBytes(dir / "pipe.su")) << tool << " " << traces;
    }
  }
}

TEST_F(Programs, FilterAmplitudesAtTheCorners) {
  const int ns = 2000;
  Bytes in;
  std::vector<float> s(ns);
  // One 100 Hz tone at 1 ms: past the top corner of 80 Hz, where amps gives 0.5.
  for (int k = 0; k < ns; ++k) s[static_cast<size_t>(k)] = static_cast<float>(std::sin(2 * std::numbers::pi * 100 * k * 0.001));
  Append(in, FullHeader(0, ns, 1000), s);
  Write(dir / "in.su", in);
  // amps 0.5 at 80 Hz and above: the 100 Hz tone comes out at half.
  std::string msg;
  ASSERT_EQ(Run(Prog("sufilter") + " f=10,20,60,80 amps=0,1,1,0.5 <" + ShellQuote(dir / "in.su") + " >" +
                    ShellQuote(dir / "out.su"),
                &msg),
            0)
      << msg;
  auto y = Samples(ReadBytes(dir / "out.su"), 0, ns);
  // Samples 500 to 1500 are 1 s, 100 whole cycles, away from the trace ends.
  EXPECT_NEAR(Amplitude(y, 0.001, 100, 500, 1500), 0.5, 0.005);
}

TEST_F(Programs, GainBringsEveryTraceToUnitLevel) {
  const int ns = 1000;
  Bytes in;
  for (int i = 0; i < 4; ++i) {
    std::vector<float> s(ns);
    // Samples alternate between +1000*(i+1) and -1000*(i+1), so their magnitude is the same in
    // every window and AGC must bring every sample to exactly 1 whatever the trace's level.
    for (int k = 0; k < ns; ++k) s[static_cast<size_t>(k)] = (k % 2 ? 1.0f : -1.0f) * 1000.0f * float(i + 1);
    Append(in, FullHeader(i, ns, 4000), s);
  }
  Write(dir / "in.su", in);
  std::string msg;
  ASSERT_EQ(Run("cat " + ShellQuote(dir / "in.su") + " | " + Prog("sugain") + " agc=1 wagc=.5 >" +
                    ShellQuote(dir / "out.su"),
                &msg),
            0)
      << msg;
  Bytes out = ReadBytes(dir / "out.su");
  ASSERT_EQ(out.size(), in.size());
  for (int i = 0; i < 4; ++i) {
    // 240 + 4*1000 = 4240 bytes per trace.
    size_t at = i * (240 + 4 * ns);
    EXPECT_EQ(0, std::memcmp(in.data() + at, out.data() + at, 240)) << "header " << i;
    for (float v : Samples(out, at, ns)) ASSERT_NEAR(std::fabs(v), 1.0, 1e-5);
  }
}

TEST_F(Programs, FilterThenGainInOnePipeline) {
  Bytes in = ThreeTones(5, 1000, 2000);
  Write(dir / "in.su", in);
  std::string msg;
  // The shell takes redirections anywhere on the line, so the parameters written after them still
  // reach the programs.
  ASSERT_EQ(Run(Prog("sufilter") + " <" + ShellQuote(dir / "in.su") + " f=10,20,60,80 | " + Prog("sugain") +
                    " >" + ShellQuote(dir / "out.su") + " agc=1 wagc=.5",
                &msg),
            0)
      << msg;
  Bytes out = ReadBytes(dir / "out.su");
  // At dt 2000 us the Nyquist frequency is 250 Hz, so the 200 Hz tone is still a real tone that
  // the filter must remove.
  ASSERT_EQ(out.size(), in.size());
  // The 30 Hz tone alone remains, at unit RMS: amplitude sqrt(2) for every trace.
  for (int i = 0; i < 5; ++i) {
    auto y = Samples(out, i * (240 + 4000), 1000);
    // Samples 200 to 800 are 600 samples at 2 ms, 1.2 s, 36 whole cycles of 30 Hz.
    EXPECT_NEAR(Amplitude(y, 0.002, 30, 200, 800), std::sqrt(2.0), 0.03) << i;
  }
}

TEST_F(Programs, GainWithoutAgcPassesTheStreamUnchanged) {
  Bytes in = ThreeTones(2, 300, 1000);
  Write(dir / "in.su", in);
  ASSERT_EQ(Run(Prog("sugain") + " <" + ShellQuote(dir / "in.su") + " >" + ShellQuote(dir / "out.su")), 0);
  // Without agc the output must equal the input byte for byte, headers included.
  EXPECT_EQ(ReadBytes(dir / "out.su"), in);
}

struct BadCase {
  const char* what;
  std::string args;
  const char* expect;
};

// Runs a command whose standard output goes elsewhere, and expects it to fail
// with `expect` among its messages.
void ExpectFailure(const std::string& cmd, const char* expect) {
  std::string msg;
  // The braces keep the redirections inside cmd to the program, and the 2>&1 the helper adds after
  // the group catches its messages.
  int rc = RunCommand("{ " + cmd + "; }", &msg);
  EXPECT_NE(rc, 0) << cmd;
  // The shell reports a program killed by a signal as 128 plus the signal number, so a status
  // under 128 means the program exited by itself.
  EXPECT_LT(rc, 128) << "the program must fail, not crash: " << cmd << "\n" << msg;
  EXPECT_NE(msg.find(expect), std::string::npos) << cmd << "\n" << msg;
}

TEST_F(Programs, BadParametersAreRefused) {
  Bytes in = ThreeTones(1, 100, 1000);
  Write(dir / "in.su", in);
  // Standard output goes to /dev/null, so only the messages reach msg.
  const std::string redir = " <" + ShellQuote(dir / "in.su") + " >/dev/null";
  ExpectFailure(Prog("sufilter") + redir, "f=f1,f2,f3,f4 is required");
  ExpectFailure(Prog("sufilter") + " f=10,20,60" + redir, "four corner frequencies");
  ExpectFailure(Prog("sufilter") + " f=10,x,60,80" + redir, "\"x\" is not a number");
  ExpectFailure(Prog("sufilter") + " f=80,60,20,10" + redir, "must not decrease");
  ExpectFailure(Prog("sufilter") + " f=10,20,60,80 amps=1,1" + redir, "four amplitudes");
  ExpectFailure(Prog("sufilter") + " f=10,20,60,80 nyq=5" + redir, "unknown parameter nyq=");
  ExpectFailure(Prog("sufilter") + " 10,20,60,80" + redir, "key=value");
  ExpectFailure(Prog("sugain") + " agc=1 wagc=0" + redir, "longer than 0 s");
  ExpectFailure(Prog("sugain") + " agc=1 wagc=-.5" + redir, "longer than 0 s");
  ExpectFailure(Prog("sugain") + " agc=2" + redir, "agc=1 or agc=0");
  ExpectFailure(Prog("sugain") + " agc=1 tpow=2" + redir, "unknown parameter tpow=");
}

TEST_F(Programs, BadStreamsAreRefused) {
  const std::string f = " f=10,20,60,80";
  // Three traces of 100 samples, 640 bytes each (240 + 400).
  Bytes good = ThreeTones(3, 100, 1000);
  // The last trace cut short: the complete traces come through, then an error.
  Bytes cut(good.begin(), good.end() - 10);
  Write(dir / "cut.su", cut);
  for (std::string p : {Prog("sufilter") + f, Prog("sugain") + " agc=1 wagc=.05"}) {
    std::string msg;
    int rc = RunCommand("{ " + p + " <" + ShellQuote(dir / "cut.su") + " >" + ShellQuote(dir / "out.su") + "; }", &msg);
    EXPECT_EQ(rc, 1) << p;
    // Cutting 10 bytes leaves 390 of the third trace's 400 sample bytes; the two whole traces,
    // 1280 bytes, must still reach the output, and the status must be 1.
    EXPECT_NE(msg.find("trace 3: truncated (390 of 400 sample bytes)"), std::string::npos) << msg;
    EXPECT_EQ(ReadBytes(dir / "out.su").size(), 2u * 640);
  }
  // A header cut short.
  Write(dir / "head.su", Bytes(good.begin(), good.begin() + 640 + 100));
  // 640 + 100 bytes are the first trace and 100 bytes of the second trace's header.
  ExpectFailure(Prog("sufilter") + f + " <" + ShellQuote(dir / "head.su") + " >/dev/null",
                "trace 2: truncated header (100 of 240 bytes)");
  // ns and dt that cannot be.
  Bytes ns0 = good;
  // Bytes 114 and 115 of a header hold ns, 116 and 117 hold dt, written little-endian.
  put_i16le(ns0.data() + 114, 0);
  Write(dir / "ns0.su", ns0);
  ExpectFailure(Prog("sufilter") + f + " <" + ShellQuote(dir / "ns0.su") + " >/dev/null", "ns=0");
  ExpectFailure(Prog("sugain") + " agc=1 <" + ShellQuote(dir / "ns0.su") + " >/dev/null", "ns=0");
  Bytes nsneg = good;
  put_i16le(nsneg.data() + 114, -5);
  Write(dir / "nsneg.su", nsneg);
  ExpectFailure(Prog("sugain") + " agc=1 <" + ShellQuote(dir / "nsneg.su") + " >/dev/null", "ns=-5");
  Bytes dt0 = good;
  // 640 + 116 is dt in the second trace, so the program has already passed a good trace before it
  // meets dt=0.
  put_i16le(dt0.data() + 640 + 116, 0);  // the second trace
  Write(dir / "dt0.su", dt0);
  ExpectFailure(Prog("sufilter") + f + " <" + ShellQuote(dir / "dt0.su") + " >/dev/null", "trace 2: dt=0");
  ExpectFailure(Prog("sugain") + " agc=1 <" + ShellQuote(dir / "dt0.su") + " >/dev/null", "trace 2: dt=0");
  // Nothing at all, as when the program before it in a pipeline failed.
  ExpectFailure(Prog("sufilter") + f + " </dev/null >/dev/null", "no trace on standard input");
  // Empty input must fail with a message, not give an empty stream and status 0.
  ExpectFailure(Prog("sugain") + " agc=1 </dev/null >/dev/null", "no trace on standard input");
  // Random bytes.
  Bytes junk(5000);
  // The bytes come from a fixed formula, so every run feeds the same input; only the status is
  // checked, not the message.
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<unsigned char>(i * 2654435761u >> 13);
  Write(dir / "junk.su", junk);
  std::string msg;
  int rc = RunCommand(Prog("sufilter") + f + " <" + ShellQuote(dir / "junk.su") + " >/dev/null", &msg);
  EXPECT_EQ(rc, 1) << msg;
}

// Runs `prog` with no argument and a pseudo-terminal on its standard input.
int RunOnTerminal(const std::string& prog, std::string& out) {
  // A pseudo-terminal master; its slave becomes the child's standard input, so the program sees a
  // terminal there.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
  // ptsname returns a static buffer, so the name is copied before the fork.
  std::string slave = ptsname(master);
  int pipefd[2];
  if (pipe(pipefd) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    // setsid gives the child a new session, and the terminal it opens next belongs to that
    // session.
    setsid();
    int s = open(slave.c_str(), O_RDWR);
    dup2(s, 0);
    // Standard output and standard error both go into one pipe, so doc holds the
    // self-documentation whichever stream carries it.
    dup2(pipefd[1], 1);
    dup2(pipefd[1], 2);
    close(pipefd[0]);
    execl(prog.c_str(), prog.c_str(), static_cast<char*>(nullptr));
    // If execl fails, the child exits at once with 127 and never returns into the test process.
    _exit(127);
  }
  // The parent closes its write end, so read reaches end of file once the child and its
  // descendants close theirs.
  close(pipefd[1]);
  char buf[4096];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(pipefd[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  // The master stays open until the child has exited, keeping the child's terminal in place while
  // it runs.
  close(master);
  // A child ended by a signal gives -1, which no test expects.
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST_F(Programs, SelfDocumentationOnATerminal) {
  std::string doc;
  // With no argument and a terminal on standard input, each program prints its documentation and
  // exits with 1.
  EXPECT_EQ(RunOnTerminal(Prog("sufilter"), doc), 1);
  EXPECT_NE(doc.find("SUFILTER - zero-phase band-pass filter"), std::string::npos) << doc;
  EXPECT_NE(doc.find("f=f1,f2,f3,f4"), std::string::npos);
  EXPECT_NE(doc.find("amps="), std::string::npos);
  doc.clear();
  EXPECT_EQ(RunOnTerminal(Prog("sugain"), doc), 1);
  EXPECT_NE(doc.find("SUGAIN - automatic gain control"), std::string::npos) << doc;
  EXPECT_NE(doc.find("wagc="), std::string::npos);
}

}  // namespace
}  // namespace keld
