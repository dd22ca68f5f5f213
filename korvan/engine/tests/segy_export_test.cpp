/*
 * Tests the conversion of a little-endian SU shot file into a SEG-Y file: the 3600-byte reel
 * header, the 240-byte big-endian header of each trace with its samples, the text-header encoding,
 * the output names and messages, and the refusals. Each fixture test starts from SHOT1001.su, 48
 * traces of 1024 samples written by WriteSuFile into a fresh TempDir, so a full output is 3600 +
 * 48 x 4336 = 211728 bytes. Error cases check both the message and what is left on disk. A refused
 * conversion leaves no output and no header.sgy, an older output stays unchanged, and no temporary
 * remains beside the target.
 */
#include "korvan/engine/segy_export.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/resource.h>
#include <unistd.h>

#include "common/bytes.hpp"
#include "common/su_file.hpp"
#include "common/testing/testsupport.hpp"
#include "korvan/engine/tests/segy_test_files.hpp"
#include "platform/signals.hpp"

namespace keld::korvan {
namespace {

using keld::testing::ReadBytes;
using keld::testing::TempDir;
using testfiles::Shot;

// Copies the bytes ReadBytes returns into a vector of uint8_t, so they can be indexed and compared
// as unsigned values against hex constants.
std::vector<uint8_t> Bytes(const std::string& p) {
  auto b = ReadBytes(p);
  return std::vector<uint8_t>(b.begin(), b.end());
}

class SegyExportTest : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, so every test gets its own copy of the 48-trace shot; a
  // failed write aborts SetUp, and the test body is then skipped.
  void SetUp() override {
    su = dir / "SHOT1001.su";
    ASSERT_TRUE(WriteSuFile(su, Shot(48, 1024)).ok());
  }
  // Temporary folder holding the input, the outputs and header.sgy of one test; su is the input's
  // full path inside it.
  TempDir dir;
  std::string su;
};

TEST_F(SegyExportTest, LayoutOfA48TraceRecord) {
  // Converts with the text "ABC" and asks for the reel header to be written to header.sgy as well;
  // the result reports the bytes written, the trace count and ns.
  auto r = ConvertSuToSegy(su, dir / "SHOT1001.SGY", "ABC", dir / "header.sgy");
  ASSERT_TRUE(r.ok()) << r.error();
  // 211728 = 3600 reel bytes + 48 traces x (240 header bytes + 4 x 1024 sample bytes).
  EXPECT_EQ(r->bytes, 211728);
  EXPECT_EQ(r->traces, 48);
  EXPECT_EQ(r->ns, 1024);
  auto b = Bytes(dir / "SHOT1001.SGY");
  ASSERT_EQ(b.size(), 211728u);
  EXPECT_EQ(b[0], 0xC1);
  EXPECT_EQ(b[1], 0xC2);
  EXPECT_EQ(b[2], 0xC3);
  // After the three encoded characters, the rest of the 3200-byte text header is zero-filled.
  for (int i = 3; i < 3200; ++i) ASSERT_EQ(b[i], 0) << i;
  // Bytes 3212-3213 read big-endian as 0x0030 = 48, equal to the record's trace count.
  EXPECT_EQ(b[3212], 0x00);
  EXPECT_EQ(b[3213], 0x30);
  EXPECT_EQ(get_i16be(&b[3216]), 250);
  // Bytes 3220-3221 read big-endian as 0x0400 = 1024, equal to the samples per trace.
  EXPECT_EQ(b[3220], 0x04);
  EXPECT_EQ(b[3221], 0x00);
  EXPECT_EQ(b[3224], 0x00);
  EXPECT_EQ(b[3225], 0x05);
  EXPECT_EQ(b[3500], 0x01);
  EXPECT_EQ(b[3501], 0x00);
  EXPECT_EQ(b[3502], 0x00);
  EXPECT_EQ(b[3503], 0x01);
  // The rest of the 400-byte binary header must be zero; the skip list holds only the bytes
  // expected to be nonzero above, and the zero-valued ones among those checked above are checked
  // again here.
  for (int i = 3200; i < 3600; ++i) {
    if (i == 3213 || i == 3216 || i == 3217 || i == 3220 || i == 3225 || i == 3500 || i == 3503) continue;
    ASSERT_EQ(b[i], 0) << i;
  }
  // The first trace: offset -20, sample 1.0.
  EXPECT_EQ(b[3600 + 36], 0xFF);
  EXPECT_EQ(b[3600 + 37], 0xFF);
  EXPECT_EQ(b[3600 + 38], 0xFF);
  EXPECT_EQ(b[3600 + 39], 0xEC);
  // The first sample starts right after the 240-byte trace header, at 3600 + 240.
  EXPECT_EQ(b[3600 + 240], 0x3F);
  EXPECT_EQ(b[3600 + 241], 0x80);
  EXPECT_EQ(b[3600 + 242], 0x00);
  EXPECT_EQ(b[3600 + 243], 0x00);
  // header.sgy holds exactly the reel header.
  auto reel = Bytes(dir / "header.sgy");
  // header.sgy must equal the first 3600 bytes of the SEG-Y file byte for byte.
  ASSERT_EQ(reel.size(), 3600u);
  EXPECT_TRUE(std::equal(reel.begin(), reel.end(), b.begin()));
}

TEST_F(SegyExportTest, EveryTraceCarriesItsOwnHeaderBigEndian) {
  ASSERT_TRUE(ConvertSuToSegy(su, dir / "out.sgy", "", "").ok());
  auto b = Bytes(dir / "out.sgy");
  // Reads back the same SU file, so each trace's expected values come from its own header rather
  // than from constants.
  auto traces = *ReadSuFile(su);
  const SuTraceHeader& first = traces[0].header;
  // Each SEG-Y trace takes 240 header bytes and 1024 four-byte samples, 4336 bytes in all, so
  // trace i starts at 3600 + i x 4336.
  const size_t tb = 240 + 4 * 1024;
  for (size_t i = 0; i < traces.size(); ++i) {
    const uint8_t* p = b.data() + 3600 + i * tb;
    const SuTraceHeader& own = traces[i].header;
    SCOPED_TRACE("trace " + std::to_string(i + 1));
    // Fields compared with own vary per trace and come from that trace's SU header; those compared
    // with first are taken from trace 1 for every trace; the rest are fixed at 0 or 1.
    EXPECT_EQ(get_i32be(p + 0), 0);
    EXPECT_EQ(get_i32be(p + 4), 0);
    EXPECT_EQ(get_i32be(p + 8), own.fldr);
    EXPECT_EQ(get_i32be(p + 12), own.tracf);
    EXPECT_EQ(get_i32be(p + 16), 0);
    EXPECT_EQ(get_i32be(p + 20), own.cdp);
    EXPECT_EQ(get_i32be(p + 24), 0);
    EXPECT_EQ(get_i16be(p + 28), 1);
    EXPECT_EQ(get_i16be(p + 30), 1);
    EXPECT_EQ(get_i16be(p + 32), 1);
    EXPECT_EQ(get_i16be(p + 34), 1);
    EXPECT_EQ(get_i32be(p + 36), own.offset);
    EXPECT_EQ(get_i32be(p + 40), own.gelev);
    EXPECT_EQ(get_i32be(p + 44), own.selev);
    EXPECT_EQ(get_i32be(p + 48), own.sdepth);
    EXPECT_EQ(get_i32be(p + 52), own.gdel);
    EXPECT_EQ(get_i32be(p + 56), own.sdel);
    EXPECT_EQ(get_i32be(p + 60), own.swdep);
    EXPECT_EQ(get_i32be(p + 64), own.gwdep);
    EXPECT_EQ(get_i16be(p + 68), 1);
    EXPECT_EQ(get_i16be(p + 70), 1);
    EXPECT_EQ(get_i32be(p + 72), own.sx);
    EXPECT_EQ(get_i32be(p + 76), 0);
    EXPECT_EQ(get_i32be(p + 80), own.gx);
    EXPECT_EQ(get_i32be(p + 84), 0);
    for (int k = 88; k < 108; ++k) EXPECT_EQ(p[k], 0) << k;
    EXPECT_EQ(get_i16be(p + 108), first.delrt);
    for (int k = 110; k < 114; ++k) EXPECT_EQ(p[k], 0) << k;
    EXPECT_EQ(get_i16be(p + 114), 1024);
    EXPECT_EQ(get_i16be(p + 116), first.dt);
    for (int k = 118; k < 144; ++k) EXPECT_EQ(p[k], 0) << k;
    EXPECT_EQ(get_i16be(p + 144), first.nofilf);
    EXPECT_EQ(get_i16be(p + 146), 0);
    EXPECT_EQ(get_i16be(p + 148), first.lcf);
    EXPECT_EQ(get_i16be(p + 150), first.hcf);
    EXPECT_EQ(get_i16be(p + 152), 0);
    EXPECT_EQ(get_i16be(p + 154), own.hcs);
    EXPECT_EQ(get_i16be(p + 156), first.year);
    EXPECT_EQ(get_i16be(p + 158), first.day);
    EXPECT_EQ(get_i16be(p + 160), first.hour);
    EXPECT_EQ(get_i16be(p + 162), first.minute);
    for (int k = 164; k < 240; ++k) EXPECT_EQ(p[k], 0) << k;
    // Samples are compared exactly: each big-endian float must equal the SU sample with no
    // rounding.
    for (int k = 0; k < 1024; ++k) ASSERT_EQ(get_f32be(p + 240 + 4 * k), traces[i].samples[static_cast<size_t>(k)]) << k;
  }
}

TEST(SegyText, LineBreaksAndCodePage) {
  // Three line-break forms: LF, CRLF and a lone CR.
  auto t = SegyTextHeader("C1 CLIENT\nC2\r\nC3\rX");
  // In the expected bytes, each of the three breaks becomes the same pair 0x0D, 0x25, and the byte
  // after the last character is 0, the start of the padding.
  const uint8_t want[] = {0xC3, 0xF1, 0x40, 0xC3, 0xD3, 0xC9, 0xC5, 0xD5, 0xE3, 0x0D, 0x25, 0xC3,
                          0xF2, 0x0D, 0x25, 0xC3, 0xF3, 0x0D, 0x25, 0xE7, 0x00};
  for (size_t i = 0; i < sizeof want; ++i) EXPECT_EQ(t[i], want[i]) << i;
  // A character of the code page above 127 goes through its own table entry.
  auto e = SegyTextHeader("\xC3\xA9");  // e acute in UTF-8, 0xE9 in the code page
  // Two UTF-8 bytes give one output byte, so the very next byte is already padding.
  EXPECT_EQ(e[0], 0xCB);
  EXPECT_EQ(e[1], 0x00);
  // An empty text gives a header that is zero throughout.
  auto empty = SegyTextHeader("");
  for (uint8_t c : empty) ASSERT_EQ(c, 0);
  // Longer than the header: cut at 3200 bytes.
  auto full = SegyTextHeader(std::string(5000, 'A'));
  // 5000 characters fill all 3200 bytes with the same code and leave no padding; the other 1800
  // are dropped.
  for (uint8_t c : full) ASSERT_EQ(c, 0xC1);
}

TEST(SegyNames, OutputNameAndMessages) {
  // The extension is replaced by .SGY whether it was .su or .SU, and the folder is kept.
  EXPECT_EQ(SegyOutputName("/data/SHOT1001.su"), "/data/SHOT1001.SGY");
  EXPECT_EQ(SegyOutputName("X.SU"), "X.SGY");
  EXPECT_EQ(SegyRecordedMessage("/d/X.SGY", 211728), "/d/X.SGY has been recorded OK size:211728");
  EXPECT_EQ(SegyReplaceQuestion("/d/X.SGY"), "/d/X.SGY file already exists, substitute it?");
}

TEST_F(SegyExportTest, ChoosingTheFile) {
  // Reports ns and the trace count of the chosen file, with its default output SHOT1001.SGY in the
  // same folder; a missing file is an error.
  auto c = ChooseSegySource(su);
  ASSERT_TRUE(c.ok()) << c.error();
  EXPECT_EQ(c->ns, 1024);
  EXPECT_EQ(c->traces, 48);
  EXPECT_EQ(c->output, dir / "SHOT1001.SGY");
  EXPECT_FALSE(ChooseSegySource(dir / "missing.su").ok());
}

TEST_F(SegyExportTest, OnlyAWholeNumberOfTracesIsExported) {
  // The 48 traces of 1024 samples are 240 + 4 x 1024 = 4336 bytes each.
  const struct {
    const char* what;
    size_t keep;      // bytes of the SU file kept
    int16_t ns3;      // trace 3's ns, when not 1024
    int64_t segy;     // 3600 + traces x 4336; 0: refused, with these words after the path
    const char* refusal;
  } rows[] = {  // the refused first: nothing has been written yet
      {"cut inside trace 14", 57368, 1024, 0,
       ": not a whole number of traces (57368 bytes: 13 traces of 1024 samples, then 1000 bytes of trace 14)"},
      {"less than one trace", 1000, 1024, 0,
       ": not a little-endian SU file (1000 bytes, shorter than one trace of 1024 samples)"},
      {"whole, but trace 3 of another length", 208128, 1000, 0,
       ": not an SU file of fixed trace length (trace 3 has 1000 samples, the first trace 1024)"},
      {"whole", 208128, 1024, 3600 + 208128, ""},
  };
  // The SU file is 48 x 4336 = 208128 bytes; each row writes a prefix of it to in.su.
  const auto whole = Bytes(su);
  const std::string in = dir / "in.su", out = dir / "in.sgy", reel = dir / "header.sgy";
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    std::string kept(whole.begin(), whole.begin() + static_cast<long>(r.keep));
    // Trace 3's ns field, at 2 x 4336 + 114, is overwritten only when the kept bytes reach past
    // it; 1000 bytes is too short, and 57368 is long enough but is given 1024, its own value.
    if (kept.size() > 2 * 4336 + 116) {
      kept[2 * 4336 + 114] = static_cast<char>(r.ns3 & 0xFF);  // ns, little-endian, at byte 115 of trace 3
      kept[2 * 4336 + 115] = static_cast<char>(r.ns3 >> 8);
    }
    keld::testing::WriteText(in, kept);
    // The chooser and the converter both run on every row so their messages can be compared; the
    // converter's message adds what became of the output.
    auto chosen = ChooseSegySource(in);
    auto x = ConvertSuToSegy(in, out, "", reel);
    // Only the last row is accepted: 3600 + 48 x 4336 = 211728 bytes.
    if (r.segy) {
      ASSERT_TRUE(x.ok()) << x.error();
      EXPECT_EQ(x->bytes, r.segy);
      EXPECT_EQ(static_cast<int64_t>(Bytes(out).size()), r.segy);
      continue;
    }
    EXPECT_EQ(chosen.error(), in + r.refusal);
    EXPECT_EQ(x.error(), in + r.refusal + "; " + out + " not written");
    EXPECT_FALSE(std::filesystem::exists(out));  // nothing is written, not even header.sgy
    EXPECT_FALSE(std::filesystem::exists(reel));
  }
}

TEST_F(SegyExportTest, RefusesSameInputAndOutput) {
  // The input bytes are kept to show that a refused conversion never touched the file.
  auto before = Bytes(su);
  auto r = ConvertSuToSegy(su, su, "", "");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Same Input / Output");
  // An output spelled with /./ still names the input and is refused the same way.
  r = ConvertSuToSegy(su, dir.path() + "/./SHOT1001.su", "", "");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Same Input / Output");
  EXPECT_EQ(Bytes(su), before);
}

TEST_F(SegyExportTest, RefusesFilesThatAreNotSu) {
  // ns = 0 in the first header.
  auto b = Bytes(su);
  // Bytes 114-115 of the first trace header hold ns, little-endian; writing 0 there makes the file
  // no longer read as SU.
  put_i16le(b.data() + 114, 0);
  keld::testing::WriteText(dir / "ns0.su", std::string(b.begin(), b.end()));
  // An existing output, to check that a refused conversion leaves it unchanged.
  keld::testing::WriteText(dir / "ns0.sgy", "old file");
  auto r = ConvertSuToSegy(dir / "ns0.su", dir / "ns0.sgy", "", dir / "header.sgy");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find("samples per trace 0"), std::string::npos) << r.error();
  EXPECT_EQ(keld::testing::ReadText(dir / "ns0.sgy"), "old file");  // left as it was
  // Shorter than a header, shorter than one trace, missing.
  keld::testing::WriteText(dir / "tiny.su", std::string(100, 'x'));
  EXPECT_FALSE(ConvertSuToSegy(dir / "tiny.su", dir / "tiny.sgy", "", "").ok());
  keld::testing::WriteText(dir / "short.su", std::string(b.begin(), b.begin() + 1000));
  auto s = Bytes(dir / "short.su");
  // b still has ns 0, so 1024 is put back: this file is then refused for its length, 1000 bytes
  // against 4336 for one trace, and not for its ns.
  put_i16le(s.data() + 114, 1024);
  keld::testing::WriteText(dir / "short.su", std::string(s.begin(), s.end()));
  auto rs = ConvertSuToSegy(dir / "short.su", dir / "short.sgy", "", "");
  ASSERT_FALSE(rs.ok());
  EXPECT_NE(rs.error().find("shorter than one trace"), std::string::npos) << rs.error();
  EXPECT_FALSE(ConvertSuToSegy(dir / "missing.su", dir / "m.sgy", "", "").ok());
  // None of the three refusals creates its output.
  for (const char* n : {"tiny.sgy", "short.sgy", "m.sgy"}) EXPECT_FALSE(std::filesystem::exists(dir / n)) << n;
  // A third trace shorter than the first two: stopped there, the old output kept.
  for (const std::string& f : keld::testing::WriteLengthChangeFiles(dir.path())) {
    auto rl = ConvertSuToSegy(f, dir / "ns0.sgy", "", "");
    EXPECT_EQ(rl.error(), f + ": " + keld::testing::kThirdTraceInFile + "; " + dir / "ns0.sgy" + " kept as it was");
    EXPECT_EQ(keld::testing::ReadText(dir / "ns0.sgy"), "old file");
  }
}

TEST_F(SegyExportTest, AFailedWriteLeavesNoFileAndSaysSo) {
  // The target folder does not exist, so the write fails and the message must not claim success.
  auto r = ConvertSuToSegy(su, dir / "no/such/folder/out.sgy", "", "");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().find("has been recorded OK"), std::string::npos);
  // header.sgy cannot be written: the message of the template.
  auto h = ConvertSuToSegy(su, dir / "out.sgy", "", dir / "no/such/header.sgy");
  ASSERT_FALSE(h.ok());
  EXPECT_EQ(h.error(), dir / "no/such/header.sgy" + " must be in KORVAN folder !");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.sgy"));
  // Nothing half-written beside the target either.
  for (auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".out.sgy"), std::string::npos) << e.path();
  // A file-size limit below the 211728 bytes of the file (a full card says
  // the same): the reason, and what became of an old file.
  IgnoreFileSizeSignal();  // as korvan's start-up does
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Runs twice: once with no earlier output, and once with an old one that must survive.
  for (const bool had_one : {false, true}) {
    const std::string out = dir / "limited.sgy";
    if (had_one) keld::testing::WriteText(out, "old");
    struct rlimit small = old;
    // 100000 bytes is below the 211728 of the full output, so the write fails partway.
    small.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    auto l = ConvertSuToSegy(su, out, "", "");
    // The limit is restored right after the call, before any check, so later writes in this
    // process are not limited.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(l.error(), "Cannot write " + out + ": File too large; " + out +
                             (had_one ? " kept as it was" : " not written"));
    EXPECT_EQ(std::filesystem::exists(out), had_one);
  }
}

TEST_F(SegyExportTest, AWrongLengthIsFoundBeforeTheOldOutputIsReplaced) {
  // Something else writes into the file being made (here the test, from the
  // per-trace hook, through /proc): 100 bytes more than the 211728 the
  // export writes.
  keld::testing::WriteText(dir / "out.sgy", "old");
  // Set on the first append, so only one file is lengthened, and only once.
  bool meddled = false;
  // The last argument is called per trace; returning true lets the conversion run on to its final
  // length check.
  auto r = ConvertSuToSegy(su, dir / "out.sgy", "", "", [&] {
    for (const std::string& f : keld::testing::UnnamedFilesOf(::getpid(), dir.path())) {
      if (meddled) continue;
      // Appends 211728 + 100 = 211828 bytes to the open file, so its length can no longer match
      // what the export wrote.
      std::ofstream(f, std::ios::binary | std::ios::app) << std::string(211728 + 100, 'x');
      meddled = true;
    }
    return true;
  });
  ASSERT_TRUE(meddled);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find("unexpected length"), std::string::npos) << r.error();
  // The old output survives because the wrong length is found before the replacement.
  EXPECT_TRUE(keld::testing::ReadText(dir / "out.sgy") == "old");
  // Two entries remain, SHOT1001.su and out.sgy; a leftover temporary would make three.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);  // no temporary left
}

TEST_F(SegyExportTest, ReplacesAnExistingOutputOnlyWhenComplete) {
  keld::testing::WriteText(dir / "out.sgy", "old");
  // A three-byte old output is replaced by the full 211728-byte file.
  ASSERT_TRUE(ConvertSuToSegy(su, dir / "out.sgy", "", "").ok());
  EXPECT_EQ(Bytes(dir / "out.sgy").size(), 211728u);
}

}  // namespace
}  // namespace keld::korvan
