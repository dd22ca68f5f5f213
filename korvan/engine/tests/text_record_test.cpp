/*
 * Checks the text record from its single lines up to the whole file. The pure functions are
 * checked by value: TextRecordHeaderLines on the fixed Inputs, ChannelLine, SampleText and
 * TextRecordPath. The writer tests call TextRecordWriter in its required order: Open, then whole
 * or per-sample channels, then Close or Discard. They read the file back through Lines, so every
 * line must end in CRLF. The failure tests check that a failed or stopped record leaves the file
 * already under the name untouched, with no other file beside it.
 */
#include "korvan/engine/text_record.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>

#include <vector>

#include "common/testing/testsupport.hpp"
#include "korvan/engine/data_paths.hpp"
#include "platform/signals.hpp"

namespace keld::korvan {
namespace {

using keld::testing::ReadText;
using keld::testing::TempDir;

// Fixed panel values shared by the tests. The sample rate 256 comes out in the header as the 250
// usec interval, the spacing 5 as "5 m", and the offset 2.5, negated, as "-2.5 m".
TextRecordInputs Inputs() {
  TextRecordInputs in;
  in.date = "08/12/2024";
  in.time = "14:03:07";
  in.Total_Channel = "2";
  in.Sample_rate = "256";
  in.Nb_Sample = "256";
  in.Text15 = "5";
  in.offset = "2.5";
  return in;
}

// Splits at CRLF; fails the test on a bare LF.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    // A tail with no CRLF is reported and dropped, so a missing final line end also shows up as
    // one line fewer. Empty text gives no lines and no failure.
    if (end == std::string::npos) {
      ADD_FAILURE() << "last line without CRLF";
      break;
    }
    out.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  // A lone LF inside a line passes the CRLF split unnoticed, so each piece is searched for one.
  for (const auto& l : out) EXPECT_EQ(l.find('\n'), std::string::npos) << "bare line feed in " << l;
  return out;
}

std::vector<float> Ramp(int n, float scale) {
  std::vector<float> v(n);
  // The ramp is centred on zero by the integer n / 2. For n = 256 and scale 0.5, index 0 gives
  // -64, index 1 gives -63.5 and index 128 gives 0. With scale -3, index 255 gives 127 * -3 =
  // -381.
  for (int i = 0; i < n; ++i) v[i] = (i - n / 2) * scale;
  return v;
}

TEST(TextRecord, HeaderLinesAsWritten) {
  auto l = TextRecordHeaderLines(Inputs());
  // The header has 16 lines when the offset is a number; the dropped-offset test shows 15
  // otherwise.
  ASSERT_EQ(l.size(), 16u);
  EXPECT_EQ(l[0], "Ditta KORVAN");
  EXPECT_EQ(l[1], "Strumento: QMR650B");
  EXPECT_EQ(l[2], "I dati numerici sono in formato floating point");
  EXPECT_EQ(l[3], "DATA: 08/12/2024");
  EXPECT_EQ(l[4], "ORA: 14:03:07");
  EXPECT_EQ(l[5], "Numero di canali=");
  EXPECT_EQ(l[6], "2");
  EXPECT_EQ(l[7], "Intervallo di campionamento=");
  EXPECT_EQ(l[8], "250 usec");  // 4000 Hz: the exact interval, not the panel's 256
  EXPECT_EQ(l[9], "Numero di campioni=");
  EXPECT_EQ(l[10], "256");
  EXPECT_EQ(l[11], "Distanza tra geofoni=");
  EXPECT_EQ(l[12], "5 m");
  EXPECT_EQ(l[13], std::string("Posizione source rispetto 1") + '\xB0' + " geofono=");
  EXPECT_EQ(l[14], "-2.5 m");
  EXPECT_EQ(l[15], "\"NOTE:\"");
}

TEST(TextRecord, DegreeSignIsOneByte) {
  auto l = TextRecordHeaderLines(Inputs());
  // The label is 27 ASCII characters, then the degree byte at index 27, then the 9 characters of "
  // geofono=", which makes 37 in all. A two-byte UTF-8 sign would make 38.
  EXPECT_EQ(l[13].size(), 37u);
  EXPECT_EQ(static_cast<unsigned char>(l[13][27]), 0xB0);
}

TEST(TextRecord, OffsetLineIsTheNegatedValue) {
  TextRecordInputs in = Inputs();
  in.offset = "5";
  EXPECT_EQ(TextRecordHeaderLines(in)[14], "-5 m");
  in.offset = "-10";
  EXPECT_EQ(TextRecordHeaderLines(in)[14], "10 m");
  in.offset = "0";
  EXPECT_EQ(TextRecordHeaderLines(in)[14], "0 m");
  // Blanks around the number are accepted, and "0" gives "0 m", not "-0 m".
  in.offset = " 7.25 ";
  EXPECT_EQ(TextRecordHeaderLines(in)[14], "-7.25 m");
}

TEST(TextRecord, OffsetLineDroppedWhenNotANumber) {
  TextRecordInputs in = Inputs();
  // Empty text, letters, a number with a unit and a lone sign all fail to parse. The offset line
  // is then left out, so the list shrinks to 15 and the NOTE line moves up to index 14.
  for (const char* bad : {"", "abc", "5 m", "-"}) {
    in.offset = bad;
    auto l = TextRecordHeaderLines(in);
    ASSERT_EQ(l.size(), 15u) << bad;
    EXPECT_EQ(l[13], std::string("Posizione source rispetto 1") + '\xB0' + " geofono=");
    EXPECT_EQ(l[14], "\"NOTE:\"");
  }
}

TEST(TextRecord, EmptySpacingGivesBlankM) {
  TextRecordInputs in = Inputs();
  in.Text15 = "";
  // The unit is appended even to an empty box, leaving a blank before the "m".
  EXPECT_EQ(TextRecordHeaderLines(in)[12], " m");
}

TEST(TextRecord, BoxTextsAreWrittenInLatin1) {
  TextRecordInputs in = Inputs();
  in.Text15 = "5\xC2\xB0";  // UTF-8 degree sign typed into the box
  // The two UTF-8 bytes C2 B0 become the single Latin-1 byte B0, the same byte the header's own
  // literal uses.
  EXPECT_EQ(TextRecordHeaderLines(in)[12], std::string("5") + '\xB0' + " m");
}

TEST(TextRecord, ChannelLineIsQuoted) {
  EXPECT_EQ(ChannelLine(1), "\"Canale numero 1\"");
  EXPECT_EQ(ChannelLine(24), "\"Canale numero 24\"");
}

TEST(TextRecord, SampleValuesInWriteForm) {
  // Samples keep seven significant digits: 106.365898 rounds to 106.3659, 1234567 still fits in
  // plain form, and 12345678 needs the exponent form 1.234568E+07. A leading zero is dropped
  // (.25), and negative zero prints as "0".
  EXPECT_EQ(SampleText(0.0f), "0");
  EXPECT_EQ(SampleText(-0.0f), "0");
  EXPECT_EQ(SampleText(-1.5f), "-1.5");
  EXPECT_EQ(SampleText(1.5f), "1.5");
  EXPECT_EQ(SampleText(12345678.0f), "1.234568E+07");
  EXPECT_EQ(SampleText(-12345678.0f), "-1.234568E+07");
  EXPECT_EQ(SampleText(1234567.0f), "1234567");
  EXPECT_EQ(SampleText(0.25f), ".25");
  EXPECT_EQ(SampleText(-0.25f), "-.25");
  EXPECT_EQ(SampleText(1.5e-5f), "1.5E-05");
  EXPECT_EQ(SampleText(0.1f), ".1");
  EXPECT_EQ(SampleText(106.365898f), "106.3659");
}

TEST(TextRecord, PathIsInTheDataFolder) {
  EXPECT_EQ(TextRecordPath("/data/"), "/data/dati.txt");
  // A missing trailing slash is supplied, and blanks in the folder name are kept.
  EXPECT_EQ(TextRecordPath("/data"), "/data/dati.txt");
  EXPECT_EQ(TextRecordPath("/my data/"), "/my data/dati.txt");
}

TEST(TextRecord, TwoChannelShotIs530Lines) {
  TempDir dir;
  std::string path = TextRecordPath(dir.path());
  std::vector<float> ch1 = Ramp(256, 0.5f), ch2 = Ramp(256, -3.0f);
  TextRecordWriter w;
  ASSERT_TRUE(w.Open(path, Inputs()));
  w.Channel(1, ch1);
  // BeginChannel followed by Sample is the per-value path, and it must give the same lines as
  // Channel in one call.
  w.BeginChannel(2);
  for (float v : ch2) w.Sample(v);  // written as each value is filtered
  ASSERT_TRUE(w.Close());

  auto l = Lines(ReadText(path));
  // The file has 16 header lines plus, for each of the 2 channels, one heading and 256 samples: 16
  // + 2 × 257 = 530. Channel 2's heading sits at 16 + 257 = 273 and its last sample at 529.
  ASSERT_EQ(l.size(), 530u);
  auto header = TextRecordHeaderLines(Inputs());
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(l[i], header[i]) << i + 1;
  EXPECT_EQ(l[16], "\"Canale numero 1\"");
  for (int i = 0; i < 256; ++i) EXPECT_EQ(l[17 + i], SampleText(ch1[i])) << i;
  EXPECT_EQ(l[17], "-64");
  EXPECT_EQ(l[18], "-63.5");
  EXPECT_EQ(l[17 + 128], "0");
  EXPECT_EQ(l[273], "\"Canale numero 2\"");
  for (int i = 0; i < 256; ++i) EXPECT_EQ(l[274 + i], SampleText(ch2[i])) << i;
  EXPECT_EQ(l[529], "-381");
}

TEST(TextRecord, FailedChannelKeepsItsBlockOfZeros) {
  TempDir dir;
  std::string path = TextRecordPath(dir.path());
  std::vector<float> ch1 = Ramp(256, 0.5f);
  TextRecordWriter w;
  ASSERT_TRUE(w.Open(path, Inputs()));
  w.Channel(1, ch1);
  // A dead channel still writes its heading and one "0" per expected sample, so later channels
  // keep their line positions.
  w.DeadChannel(2, 256);
  ASSERT_TRUE(w.Close());
  auto l = Lines(ReadText(path));
  ASSERT_EQ(l.size(), 530u);
  EXPECT_EQ(l[273], "\"Canale numero 2\"");
  for (int i = 0; i < 256; ++i) EXPECT_EQ(l[274 + i], "0") << i;
}

TEST(TextRecord, FailedFirstChannelKeepsLaterNumbers) {
  TempDir dir;
  std::string path = dir / "dati.txt";
  TextRecordWriter w;
  ASSERT_TRUE(w.Open(path, Inputs()));
  w.DeadChannel(1, 3);
  w.Channel(2, std::vector<float>{1.0f, -1.5f, 2.0f});
  ASSERT_TRUE(w.Close());
  auto l = Lines(ReadText(path));
  // Two channels of three samples give 16 + 2 × (1 + 3) = 24 lines. Channel 2's heading is at 16 +
  // 4 = 20, and its second sample, -1.5, at 22.
  ASSERT_EQ(l.size(), 16u + 2 * 4);
  EXPECT_EQ(l[16], "\"Canale numero 1\"");
  EXPECT_EQ(l[17], "0");
  EXPECT_EQ(l[20], "\"Canale numero 2\"");
  EXPECT_EQ(l[22], "-1.5");
}

TEST(TextRecord, AbandonedShotHoldsTheHeaderOnly) {
  TempDir dir;
  std::string path = dir / "dati.txt";
  keld::testing::WriteText(path, std::string(5000, 'x'));  // the last shot's record
  TextRecordWriter w;
  ASSERT_TRUE(w.Open(path, Inputs()));
  // Opening and closing with no channel in between commits the header alone. The 5000-byte file is
  // replaced whole, so none of its bytes trail after the NOTE line.
  ASSERT_TRUE(w.Close());
  auto l = Lines(ReadText(path));
  EXPECT_EQ(l.size(), 16u);
  EXPECT_EQ(l.back(), "\"NOTE:\"");
}

TEST(TextRecord, OpenFailureIsReported) {
  TempDir dir;
  TextRecordWriter w;
  // The parent folder does not exist, so Open fails, and its error must still name the path.
  Status s = w.Open(dir / "missing/dati.txt", Inputs());
  EXPECT_FALSE(s);
  EXPECT_NE(s.error.find("missing/dati.txt"), std::string::npos);
  w.Channel(1, std::vector<float>{1.0f});  // skipped, no crash
  // Close after a failed Open reports that failure again rather than success.
  EXPECT_FALSE(w.Close());
}

TEST(TextRecord, AWriteFailureIsReportedAndLeavesNothingUnderTheName) {
  keld::testing::TempDir dir;
  const std::string path = dir / "dati.txt";
  keld::testing::WriteText(path, "the record before");
  // A disk that fills up: the file-size limit makes writes fail past 16 KiB.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  IgnoreFileSizeSignal();  // as korvan's start-up does
  struct rlimit small = old;
  // Each sample "1.25" plus CRLF is 6 bytes, so 20000 of them, about 120000 bytes, pass the
  // 16384-byte limit long before Close.
  small.rlim_cur = 16384;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  TextRecordWriter w;
  Status s = w.Open(path, Inputs());
  w.Channel(1, std::vector<float>(20000, 1.25f));
  // Close is called only after a good Open; otherwise s keeps the Open error. No ASSERT stands
  // between the two setrlimit calls, so the old limit is always restored before the checks.
  if (s) s = w.Close();
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_FALSE(s);
  EXPECT_NE(s.error.find("dati.txt"), std::string::npos) << s.error;
  EXPECT_EQ(keld::testing::ReadText(path), "the record before");
  size_t files = 0;
  // Counts every entry in the folder; only the earlier record may be there.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1u) << "no partial file left beside it";
}

// The data folder moved away during the shot (a file in its place, or
// nothing): the record cannot take its name, and when the folder comes back
// it holds no temporary of the record, whether the shot ended or was stopped
// (the record is written through a file that has no name until it is whole).
TEST(TextRecord, AFolderMovedAwayDuringTheShotComesBackWithoutTheTemporary) {
  // Each row moves the folder away in the middle of a record. The says text is the system message
  // expected at the end of Close's error. The stopped row calls Discard instead and checks no
  // error.
  const struct { const char* what; bool file_in_its_place, stopped; const char* says; } rows[] = {
      {"a file in its place", true, false, "Not a directory"},
      {"nothing in its place", false, false, "No such file or directory"},
      {"the shot stopped", true, true, nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    TempDir dir;
    const std::string data = dir / "DATA", away = dir / "DATA.away";
    std::filesystem::create_directory(data);
    keld::testing::WriteText(data + "/FILE1000.SU", "a record");
    TextRecordWriter w;
    ASSERT_TRUE(w.Open(data + "/dati.txt", Inputs()));
    w.Channel(1, std::vector<float>{1.0f});
    // The record is still open here, with its header and one channel written.
    std::filesystem::rename(data, away);
    if (r.file_in_its_place) keld::testing::WriteText(data, "a file where the folder was");
    if (r.stopped) w.Discard();
    else EXPECT_EQ(w.Close().error, "cannot write " + data + "/dati.txt: " + r.says);
    // Removes the file put in the folder's place, if there is one, so the folder can be renamed
    // back.
    std::filesystem::remove(data);
    std::filesystem::rename(away, data);
    // Only the file that was there before may remain: no dati.txt and no temporary.
    for (const auto& e : std::filesystem::directory_iterator(data)) EXPECT_EQ(e.path().filename(), "FILE1000.SU");
  }
}

TEST(TextRecord, ADeviceUnderTheNameIsNeverReplaced) {
  TextRecordWriter w;
  // Open sees a character device under the name and refuses it before any file is made. /dev/null
  // must still be a device afterwards.
  EXPECT_FALSE(w.Open("/dev/null", Inputs()));
  EXPECT_FALSE(w.Close());
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

}  // namespace
}  // namespace keld::korvan
