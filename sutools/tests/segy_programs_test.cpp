// segyread, segyclean, segyhdrs and segywrite as processes, the way the
// suite's batch lines run them: every real SEG-Y file against segyio's
// reading, round trips through our own programs, and broken files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/bytes.hpp"
#include "common/testing/testsupport.hpp"

namespace keld {
namespace {

namespace fs = std::filesystem;
using keld::testing::ReadBytes;
using keld::testing::RunCommand;
using keld::testing::ShellQuote;
using keld::testing::TempDir;
using Bytes = std::vector<unsigned char>;

// Shell-quoted path of a built program, so a build folder with blanks still runs as one word in a
// command line.
std::string Prog(const char* name) { return ShellQuote(keld::testing::BinDir() + "/" + name); }

// Only the exit status of the import counts; the import's error text is discarded, so a missing
// module reads as false without noise.
bool HaveSegyio() { return RunCommand("/usr/bin/python3 -c 'import segyio' 2>/dev/null") == 0; }

// One comparison: the SEG-Y file, our SU file, the byte order, the first and
// last trace read (last 0: to the end).
std::string Group(const std::string& sgy, const std::string& su, const std::string& order, int first = 1,
                  int last = 0) {
  // Each group begins with a blank and adds five arguments, so several groups can be concatenated
  // and handed to the comparison script in one run.
  return " " + ShellQuote(sgy) + " " + ShellQuote(su) + " " + order + " " + std::to_string(first) + " " +
         std::to_string(last);
}

// Empty when segyio reads every SEG-Y file of the groups as our SU files hold them.
std::string Compare(const std::string& groups) {
  std::string out;
  // One python run checks every group passed in; its output is kept only to be returned on
  // failure.
  const int rc = RunCommand(
      "/usr/bin/python3 " + ShellQuote(keld::testing::SourceDir() + "/sutools/tests/segyio_compare.py") + groups, &out);
  // Returning the output on failure lets EXPECT_EQ against "" print the script's complaint as the
  // failure message.
  return rc == 0 ? "" : out;
}

// Each test gets a fresh temporary folder; SetUp skips the test unless all four programs are built
// and executable.
class SegyPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* p : {"segyread", "segyclean", "segyhdrs", "segywrite"})
      if (access((keld::testing::BinDir() + "/" + p).c_str(), X_OK) != 0) GTEST_SKIP() << p << " is not built";
  }
  // Runs `cmd` from the temporary folder.
  int Run(const std::string& cmd, std::string* out = nullptr) {
    // The parentheses keep the cd in force for a whole pipeline, so relative names such as
    // part.su, and the header and binary files segyread writes, land in the temporary folder.
    return RunCommand("cd " + ShellQuote(dir.path()) + " && (" + cmd + ")", out);
  }
  TempDir dir;
};

// For each file in the segy test data: read with an explicit byte order, read again with the order
// detected, check the saved headers, then compare every result against segyio in a single run.
TEST_F(SegyPrograms, EveryTestFileReadsAsSegyioReadsIt) {
  KELD_REQUIRE_TESTDATA(folder, "segy");
  if (!HaveSegyio()) GTEST_SKIP() << "Debian's python3-segyio is missing";
  int files = 0;
  std::string groups;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string f = e.path().string();
    // The byte order is taken from "lsb" in the file name.
    const bool little = f.find("lsb") != std::string::npos;
    // Numbered names keep each file's SU output until the final Compare; auto.su is overwritten on
    // every pass.
    const std::string su = dir / (std::to_string(files) + ".su"), auto_su = dir / "auto.su";
    std::string msg;
    ASSERT_EQ(Run(Prog("segyread") + " tape=" + ShellQuote(f) + " conv=1 endian=" + (little ? "1" : "0") + " | " +
                      Prog("segyclean") + " >" + ShellQuote(su),
                  &msg),
              0)
        << f << ": " << msg;
    // The Group default of trace 1 to 0 compares all traces.
    groups += Group(f, su, little ? "little" : "big");
    // Without endian= the order is found from the headers.
    ASSERT_EQ(Run(Prog("segyread") + " tape=" + ShellQuote(f) + " 2>/dev/null | " + Prog("segyclean") + " >" +
                  ShellQuote(auto_su)),
              0)
        << f;
    EXPECT_EQ(ReadBytes(su), ReadBytes(auto_su)) << f;
    // segyread leaves the 3200-byte text header and 400-byte binary header in the current folder,
    // overwritten for each file.
    const Bytes text = ReadBytes(dir / "header"), bin = ReadBytes(dir / "binary");
    ASSERT_EQ(text.size(), 3200u);
    ASSERT_EQ(bin.size(), 400u);
    const Bytes orig = ReadBytes(f);
    EXPECT_TRUE(std::equal(text.begin(), text.end(), orig.begin())) << f;
    // The format code sits at file offset 3224, which is offset 24 of the binary file; that file
    // is read big-endian even for an lsb input, so the saved header is expected in big-endian
    // order.
    EXPECT_EQ(get_i16be(bin.data() + 24), little ? get_i16le(orig.data() + 3224) : get_i16be(orig.data() + 3224));
    ++files;
  }
  EXPECT_GE(files, 29);
  // Run once after the loop, so python starts once for at least 29 files.
  EXPECT_EQ(Compare(groups), "");
}

TEST_F(SegyPrograms, TraceRangeAndNsOverride) {
  KELD_REQUIRE_TESTDATA(folder, "segy");
  if (!HaveSegyio()) GTEST_SKIP() << "Debian's python3-segyio is missing";
  const std::string f = folder + "/sedaman_ibm.sgy";
  // "trmin= 3" keeps the blank after '=' as the batch lines write it; segyio then checks that the
  // output holds traces 3 to 24 of the file.
  ASSERT_EQ(Run(Prog("segyread") + " tape=" + ShellQuote(f) + " conv=1 endian=0 trmin= 3 trmax= 24 >part.su"), 0);
  EXPECT_EQ(Compare(Group(f, dir / "part.su", "big", 3, 24)), "");
  // ns= that contradicts the file leaves no whole trace at that length.
  ASSERT_EQ(Run(Prog("segyread") + " tape=" + ShellQuote(f) + " ns= 501 trmax=1 >one.su"), 0);
  // One trace of 501 samples: 240 + 4 x 501 = 2244 bytes, whatever ns the file itself gives.
  EXPECT_EQ(ReadBytes(dir / "one.su").size(), 240u + 4 * 501);
}

TEST_F(SegyPrograms, SuToSegyAndBack) {
  KELD_REQUIRE_TESTDATA(su_folder, "su");
  const std::string su = su_folder + "/su_sub_i386-segy.sample.su";
  const Bytes in = ReadBytes(su);
  // 240 + 4 x 256 = 1264 bytes per trace; the sample file holds 40 traces.
  const size_t tl = 240 + 4 * 256;
  ASSERT_EQ(in.size(), 40 * tl);
  std::string groups;
  for (const char* conv : {"0", "1"})
    for (const char* endian : {"0", "1"}) {
      SCOPED_TRACE(std::string("conv=") + conv + " endian=" + endian);
      std::string msg;
      // segyhdrs writes the header and binary files that segywrite needs, and segyread turns
      // out.sgy back into back.su.
      ASSERT_EQ(Run(Prog("segyhdrs") + " <" + ShellQuote(su) + " && " + Prog("segywrite") + " <" + ShellQuote(su) +
                        " tape=out.sgy conv=" + conv + " trmin=1 trmax=10000 endian=" + endian +
                        " buffer=1 errmax=0 && " + Prog("segyread") + " tape=out.sgy conv=1 endian=" + endian +
                        " >back.su",
                    &msg),
                0)
          << msg;
      const Bytes out = ReadBytes(dir / "out.sgy"), back = ReadBytes(dir / "back.su");
      // 3600 header bytes plus 40 x 1264 = 50,560 more.
      ASSERT_EQ(out.size(), 3600 + 40 * tl);
      // A file on standard input is read in place, a pipe trace by trace: the same bytes.
      ASSERT_EQ(Run("cat " + ShellQuote(su) + " | " + Prog("segywrite") + " tape=piped.sgy conv=" + conv +
                    " endian=" + endian),
                0);
      EXPECT_TRUE(ReadBytes(dir / "piped.sgy") == out);
      // The format code, read in the chosen byte order, must be 5 (IEEE) for conv=0 and 1 (IBM)
      // for conv=1.
      EXPECT_EQ(endian[0] == '0' ? get_i16be(out.data() + 3224) : get_i16le(out.data() + 3224), conv[0] == '0' ? 5 : 1);
      ASSERT_EQ(back.size(), in.size());
      for (size_t t = 0; t < 40; ++t) {
        EXPECT_EQ(0, std::memcmp(in.data() + t * tl, back.data() + t * tl, 240)) << "header " << t;
        for (size_t k = 0; k < 256; ++k) {
          const float a = get_f32le(in.data() + t * tl + 240 + 4 * k), b = get_f32le(back.data() + t * tl + 240 + 4 * k);
          // IEEE samples must come back bit for bit; IBM conversion may lose up to one part in a
          // million.
          if (conv[0] == '0') {
            ASSERT_EQ(a, b) << t << " " << k;
          } else {
            ASSERT_NEAR(a, b, std::fabs(a) * 1e-6) << t << " " << k;
          }
        }
      }
      // Renamed, for example to out01.sgy for conv=0 endian=1, so the next pass does not overwrite
      // a file the final Compare still reads.
      const std::string keep = std::string("out") + conv + endian;
      fs::rename(dir / "out.sgy", dir / (keep + ".sgy"));
      fs::rename(dir / "back.su", dir / (keep + ".su"));
      groups += Group(dir / (keep + ".sgy"), dir / (keep + ".su"), endian[0] == '0' ? "big" : "little");
    }
  // Without segyio only the byte-level checks above run.
  if (HaveSegyio()) {
    EXPECT_EQ(Compare(groups), "");
  }
}

// Every header byte set (ns 0x0101 and dt 0x0FA0 too): segyclean zeroes
// Seismic Unix's optional words d1, f1, d2, f2, ungpow, unscale, ntr (4
// bytes each from 180) and mark (2 at 208), and keeps the rest, the suite's
// words at 212-222 and 232 among them; so does conversion's round trip SU ->
// segyhdrs, segywrite -> segyread | segyclean (whole-number samples, exact
// in IBM floats).
TEST_F(SegyPrograms, SegycleanKeepsAllButSeismicUnixsOptionalWords) {
  // 257 samples is 0x0101, the value that bytes 114-115 hold in either byte order.
  constexpr int kNs = 257, kTraces = 3;
  const size_t tl = 240 + 4 * kNs;
  Bytes in(kTraces * tl);
  for (int t = 0; t < kTraces; ++t) {
    unsigned char* h = in.data() + t * tl;
    // OR with 0x80 makes every header byte non-zero, so any word that gets cleared shows; the t x
    // 13 term gives each trace different bytes.
    for (int i = 0; i < 240; ++i) h[i] = static_cast<unsigned char>(0x80 | (i * 7 + t * 13 + 1));
    // ns bytes 01 01 (257) and dt bytes A0 0F, which read little-endian are 0x0FA0, 4000.
    h[114] = h[115] = 0x01;
    h[116] = 0xA0;
    h[117] = 0x0F;
    // Whole-number samples such as k - 100t survive the IBM round trip exactly, so the comparison
    // can be byte for byte.
    for (int k = 0; k < kNs; ++k) put_f32le(h + 240 + 4 * k, static_cast<float>(k - 100 * t));
  }
  Bytes want = in;
  const std::pair<int, size_t> optional[] = {{180, 4}, {184, 4}, {188, 4}, {192, 4},
                                             {196, 4}, {200, 4}, {204, 4}, {208, 2}};  // byte, width
  for (int t = 0; t < kTraces; ++t)
    for (auto [byte, width] : optional) std::memset(want.data() + t * tl + byte, 0, width);
  keld::testing::WriteText(dir / "all.su", std::string(in.begin(), in.end()));
  const std::string clean = Prog("segyclean"), round_trip =
      Prog("segyhdrs") + " <all.su && " + Prog("segywrite") +
      " <all.su tape=all.sgy conv=1 trmin=1 trmax=10000 endian=0 buffer=1 errmax=0 && " + Prog("segyread") +
      " tape=all.sgy conv=1 over=0 endian=0 | " + clean + " >back.su";
  std::string msg;
  // The same expected bytes must come from a file on standard input and from a pipe.
  ASSERT_EQ(Run(clean + " <all.su >clean.su && cat all.su | " + clean + " >piped.su", &msg), 0) << msg;
  EXPECT_EQ(Run(round_trip, &msg), 0) << msg;
  for (const char* out : {"clean.su", "piped.su", "back.su"}) EXPECT_TRUE(ReadBytes(dir / out) == want) << out;
}

// Ten traces, the last cut: trmax=9 takes the nine whole ones and reads no
// further, from a file as from a pipe; segyio reads them back as they were.
TEST_F(SegyPrograms, TrmaxStopsBeforeACutLastTrace) {
  KELD_REQUIRE_TESTDATA(su_folder, "su");
  const Bytes in = ReadBytes(su_folder + "/su_sub_i386-stly.su");
  // 240 + 4 x 512 = 2288 bytes per trace, ten traces in the file.
  const size_t tl = 240 + 4 * 512;
  ASSERT_EQ(in.size(), 10 * tl);
  // Dropping the last 100 bytes cuts the tenth trace; nine.su holds the nine whole traces that
  // segyio should read back.
  keld::testing::WriteText(dir / "cut.su", std::string(in.begin(), in.end() - 100));
  keld::testing::WriteText(dir / "nine.su", std::string(in.begin(), in.begin() + 9 * tl));
  std::string msg;
  // With trmax=9 segywrite never reaches the cut trace, so both runs must succeed.
  ASSERT_EQ(Run(Prog("segyhdrs") + " <cut.su && " + Prog("segywrite") + " <cut.su tape=out.sgy conv=0 trmax=9 && cat cut.su | " +
                Prog("segywrite") + " tape=piped.sgy conv=0 trmax=9", &msg),
            0)
      << msg;
  // 3600 + 9 x 2288 = 24,192 bytes.
  EXPECT_EQ(ReadBytes(dir / "out.sgy").size(), 3600 + 9 * tl);
  EXPECT_TRUE(ReadBytes(dir / "piped.sgy") == ReadBytes(dir / "out.sgy"));
  if (HaveSegyio()) {
    EXPECT_EQ(Compare(Group(dir / "out.sgy", dir / "nine.su", "big")), "");
  }
}

TEST_F(SegyPrograms, TheSuiteBatchLinesRunFromAFolderWithBlanks) {
  KELD_REQUIRE_TESTDATA(folder, "segy");
  // Blanks in both the folder and the file names test the quoting of every path in the batch.
  const std::string work = dir / "field data 1";
  fs::create_directories(work);
  fs::copy_file(folder + "/segyio_small.sgy", work + "/line 1.sgy");
  fs::copy_file(folder + "/segyio_small-lsb.sgy", work + "/line 2.sgy");
  const std::string bin = ShellQuote(keld::testing::BinDir()) + "/";
  auto q = [&](const std::string& name) { return ShellQuote(work + "/" + name); };
  // The lines differ in byte order, conv, over, the "ns= " and "trmin= " spellings and trace
  // ranges, and still must agree: a.su and b.su hold the same 25 traces of 50 samples.
  const std::string batch =
      "cd " + ShellQuote(work) + "\n" +
      bin + "segyread tape=" + q("line 1.sgy") + " endian=0 | " + bin + "segyclean >" + q("a.su") + "\n" +
      bin + "segyread tape=" + q("line 2.sgy") + " conv=1 over=0 endian=1 ns= 50 trmin= 1 trmax= 25 | " + bin +
      "segyclean >" + q("b.su") + "\n" +
      bin + "segyread tape=" + q("line 1.sgy") + " >" + q("t.su") + " conv=1 over=0 endian=0 trmin=1 trmax=24\n" +
      bin + "segyread tape=" + q("line 1.sgy") + " >" + q("tmp.su") + " endian=0 conv=1 over=0 trmax=1 ns= 0\n" +
      bin + "segyhdrs <" + q("a.su") + "\n\n" +
      bin + "segywrite <" + q("a.su") + " tape=" + q("a.sgy") + " conv=1 trmin=1 trmax=10000 endian=0 buffer=1 errmax=0\n";
  keld::testing::WriteText(dir / "convert.bat", batch);
  std::string msg;
  ASSERT_EQ(RunCommand("sh " + ShellQuote(dir / "convert.bat"), &msg), 0) << msg;
  // 240 + 4 x 50 = 440 bytes per trace in segyio's small file.
  const size_t tl = 240 + 4 * 50;
  EXPECT_EQ(ReadBytes(work + "/a.su").size(), 25 * tl);
  EXPECT_EQ(ReadBytes(work + "/a.su"), ReadBytes(work + "/b.su"));
  EXPECT_EQ(ReadBytes(work + "/t.su").size(), 24 * tl);
  // trmax=1 with "ns= 0" must still give one whole trace of the file's 50 samples.
  EXPECT_EQ(ReadBytes(work + "/tmp.su").size(), tl);
  EXPECT_EQ(ReadBytes(work + "/a.sgy").size(), 3600 + 25 * tl);
}

TEST_F(SegyPrograms, BrokenFilesAreRefusedWithAMessage) {
  KELD_REQUIRE_TESTDATA(folder, "segy");
  const Bytes good = ReadBytes(folder + "/segyio_small.sgy");
  auto write = [&](const std::string& name, Bytes b) {
    keld::testing::WriteText(dir / name, std::string(b.begin(), b.end()));
  };
  // 1000 bytes cannot even hold the 3600 bytes of headers.
  write("short.sgy", Bytes(good.begin(), good.begin() + 1000));
  write("reel.sgy", Bytes(good.begin(), good.begin() + 3600));
  write("cut.sgy", Bytes(good.begin(), good.begin() + 3600 + 100));
  Bytes noformat = good;
  // The high byte of the format code word makes a code the reader does not know.
  noformat[3224] = 0x7F;
  write("format.sgy", noformat);
  Bytes nons = good;
  std::memset(nons.data() + 3220, 0, 2);
  // Both the binary header's ns and every trace header's ns are zeroed; the 440-byte step is one
  // trace of this file.
  for (size_t t = 3600; t + 240 <= nons.size(); t += 440) std::memset(nons.data() + t + 114, 0, 2);
  write("nons.sgy", nons);
  Bytes junk(5000);
  // Pseudo-random bytes after a zeroed text header; only the "segyread: " prefix of some refusal
  // is expected.
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<unsigned char>(i * 7919 >> 3);
  std::memset(junk.data(), 0, 3200);
  write("junk.sgy", junk);
  struct Case {
    const char* file;
    const char* says;
  };
  for (const Case& c : {Case{"short.sgy", "not a SEG-Y file"}, Case{"reel.sgy", "no whole trace"},
                        Case{"cut.sgy", "no whole trace"}, Case{"format.sgy", "unknown sample format code"},
                        Case{"nons.sgy", "no sample count"}, Case{"junk.sgy", "segyread: "},
                        Case{"missing.sgy", "cannot open"}}) {
    std::string msg;
    // The names are relative to the temporary folder, and missing.sgy is never written.
    EXPECT_NE(Run(Prog("segyread") + " tape=" + c.file + " endian=0 >out.su", &msg), 0) << c.file;
    EXPECT_NE(msg.find(c.says), std::string::npos) << c.file << ": " << msg;
  }
  // segywrite without headers, or with a stream that breaks, leaves no file.
  std::string msg;
  // With header and binary removed, segywrite has no headers to write from.
  EXPECT_NE(Run("rm -f header binary; " + Prog("segywrite") + " tape=o.sgy </dev/null", &msg), 0);
  EXPECT_NE(msg.find("run segyhdrs first"), std::string::npos) << msg;
  ASSERT_EQ(Run(Prog("segyread") + " tape=" + ShellQuote(folder + "/segyio_small.sgy") + " >s.su"), 0);
  // 5000 bytes is 11 traces of 440 (4840) plus 160 bytes of the twelfth, so the input ends inside
  // a trace.
  ASSERT_EQ(Run("head -c 5000 s.su >cut.su && " + Prog("segyhdrs") + " <cut.su"), 0);
  for (const std::string& line :
       {Prog("segywrite") + " tape=o.sgy <cut.su", "cat cut.su | " + Prog("segywrite") + " tape=o.sgy"}) {
    EXPECT_NE(Run(line, &msg), 0) << line;
    EXPECT_NE(msg.find("truncated"), std::string::npos) << msg;
  }
  // trmin=99 lies past the 25 traces of s.su.
  EXPECT_NE(Run(Prog("segywrite") + " tape=o.sgy trmin=99 <s.su", &msg), 0);
  // After all the failing runs above, no o.sgy may exist.
  EXPECT_FALSE(fs::exists(dir / "o.sgy"));
  // The first entry listed in the folder must not carry ".tmp" in its path.
  EXPECT_EQ(fs::directory_iterator(dir.path())->path().string().find(".tmp"), std::string::npos);
}

}  // namespace
}  // namespace keld
