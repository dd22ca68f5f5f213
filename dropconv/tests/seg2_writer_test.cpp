/*
 * Tests the SEG-2 writer of ClassSEG2Export. A fixture writes a Record's text into a temporary
 * folder, reads it with Read and saves it with SaveAs, which reports success through a bool
 * reference. The tests compare bytes of the written file with layouts worked out by hand: the
 * 32-byte file descriptor head, the trace pointers, trace descriptors, string lists and float
 * samples. They also check the block sizes the class reports, the 32767-byte limit on a descriptor
 * block, and that a failed save leaves the target as it was and adds no file to the folder.
 */
#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "common/testing/testsupport.hpp"
#include "dropconv/seg2_export.hpp"
#include "dropconv/tests/records.hpp"

using namespace keld;
using keld::testing::ReadBytes;
using keld::testing::Record;
using Bytes = std::vector<unsigned char>;

namespace {

// Each test gets a fresh folder; out is built from dir, so dir must stay declared before it, since
// members are initialised in declaration order.
struct WriteFixture : ::testing::Test {
  keld::testing::TempDir dir;
  ClassSEG2Export shot;
  std::string out = dir / "shot.sg2";
  void Load(const Record& r) {
    keld::testing::WriteText(dir / "dati.txt", r.Text());
    // A failed Read ends this helper through the fatal assertion.
    ASSERT_TRUE(shot.Read(dir / "dati.txt").ok());
  }
  bool Save() {
    bool ok = true;
    shot.SaveAs(out, ok);
    return ok;
  }
  // Only the files the test made: no temporary file left beside the target.
  size_t Files() const {
    size_t n = 0;
    // Counts every entry, folders too, so the target left as a folder counts as one.
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++n;
    return n;
  }
};

}  // namespace

TEST_F(WriteFixture, TwoChannelsOfThreeSamples) {
  Load(Record{});
  ASSERT_TRUE(Save());
  Bytes f = ReadBytes(out);
  // Bytes 4–5 hold the pointer-block size, four bytes per trace (8 here), and bytes 6–7 hold the
  // trace count 2, both little-endian.
  const Bytes head = {0x55, 0x3A, 1, 0, 8, 0, 2, 0, 1, 0, 0, 1, 0x0A, 0};
  EXPECT_EQ(Bytes(f.begin(), f.begin() + 14), head);
  // The rest of the 32-byte head is zeros.
  EXPECT_EQ(Bytes(f.begin() + 14, f.begin() + 32), Bytes(18, 0));

  int64_t file_s = StringListSize(shot.FileStrings());
  int64_t trace1_s = StringListSize(shot.Channel(1).strings);
  int64_t trace2_s = StringListSize(shot.Channel(2).strings);
  // The trace pointers start at byte 32, one little-endian i32 per trace.
  int32_t p1 = get_i32le(&f[32]), p2 = get_i32le(&f[36]);
  // The first trace starts after the 32-byte head, the 8-byte pointer block and the file string
  // list, which is the same offset FileBlockSize reports.
  EXPECT_EQ(p1, 32 + 8 + file_s);
  EXPECT_EQ(*shot.FileBlockSize(), p1);
  // Each trace block holds its 32-byte descriptor, its strings and three 4-byte samples (12
  // bytes).
  EXPECT_EQ(p2, p1 + 32 + trace1_s + 12);
  EXPECT_EQ(*shot.TraceBlockSize(1), 32 + trace1_s + 12);
  // The file ends exactly where the last trace block ends.
  EXPECT_EQ(f.size(), static_cast<size_t>(p2 + 32 + trace2_s + 12));

  // Bytes 2–3 hold the descriptor size, written as one byte here, so the test assumes it stays
  // under 256. Bytes 4–7 hold the data size 12 and bytes 8–11 the sample count 3.
  const Bytes trace = {0x22, 0x44, static_cast<unsigned char>(32 + trace1_s), 0, 12, 0, 0, 0,
                       3, 0, 0, 0, 4};
  EXPECT_EQ(Bytes(f.begin() + p1, f.begin() + p1 + 13), trace);
  EXPECT_EQ(Bytes(f.begin() + p1 + 13, f.begin() + p1 + 32), Bytes(19, 0));
  // "CHANNEL_NUMBER 1" (16 characters) first, then "DELAY 0".
  size_t delay = static_cast<size_t>(p1) + 32 + 16 + 3;
  // Each entry starts with its length + 3 as an i16 (7 + 3 = 10), then the characters, then a
  // zero.
  const Bytes delay_bytes = {0x0A, 0, 'D', 'E', 'L', 'A', 'Y', ' ', '0', 0};
  EXPECT_EQ(Bytes(f.begin() + delay, f.begin() + delay + 10), delay_bytes);
  // The last 12 bytes are trace 2's three floats, from 0.5 up to 7.0.
  EXPECT_EQ(get_f32le(&f[f.size() - 4]), 7.0f);
  EXPECT_EQ(get_f32le(&f[f.size() - 12]), 0.5f);
}

TEST_F(WriteFixture, TwelveChannelsInTheHeader) {
  Record r;
  r.channels = "12";
  // Channels 3 to 12 get blocks of three zero samples beside the record's own two, so bytes 4–5
  // become 48 (4 × 12) and bytes 6–7 become 12.
  for (int c = 3; c <= 12; ++c) r.blocks.push_back({c, {"0", "0", "0"}});
  Load(r);
  ASSERT_TRUE(Save());
  Bytes f = ReadBytes(out);
  EXPECT_EQ(f[4], 0x30);
  EXPECT_EQ(f[5], 0x00);
  EXPECT_EQ(f[6], 0x0C);
  EXPECT_EQ(f[7], 0x00);
}

TEST_F(WriteFixture, AChannelWithoutBlockIsWrittenWithTheStringsOfARecordedOne) {
  // The record of a shot whose last unit did not answer: its trace carries
  // the strings every recorded trace has (readers take the interval from
  // them), then ns zeros. The layout worked by hand: each entry is its
  // length + 3 (i16), the characters, 0x00; the list ends with 0x00 0x00.
  Record r;
  r.channels = "3";
  Load(r);
  ASSERT_TRUE(Save());
  Bytes f = ReadBytes(out);
  // Builds one list entry: a low byte with the offset to the next entry, a zero high byte, the
  // text, and a closing zero.
  auto entry = [](unsigned char next, const std::string& text) {
    Bytes b(text.size() + 3, 0);
    b[0] = next;
    std::copy(text.begin(), text.end(), b.begin() + 2);
    return b;
  };
  // 19 + 10 + 21 + 22 + 26 + 21 + 2 = 121 bytes of strings: 153 (0x99) in all.
  Bytes want = {0x22, 0x44, 0x99, 0, 12, 0, 0, 0, 3, 0, 0, 0, 4};
  // The descriptor is padded with zeros to its 32-byte size.
  want.resize(32, 0);
  for (const Bytes& e : {entry(19, "CHANNEL_NUMBER 3"), entry(10, "DELAY 0"),
                         entry(21, "DESCALING_FACTOR 1"), entry(22, "RECEIVER_LOCATION 5"),
                         entry(26, "SAMPLE_INTERVAL 0.00025"), entry(21, "SOURCE_LOCATION -3")})
    want.insert(want.end(), e.begin(), e.end());
  want.insert(want.end(), 2 + 12, 0);  // the end of the list, three zero samples
  // f[40] is the third pointer (32 + 2 × 4); the block of the channel without data must run to the
  // end of the file.
  ASSERT_EQ(f.size(), static_cast<size_t>(get_i32le(&f[40])) + want.size());
  EXPECT_EQ(Bytes(f.begin() + get_i32le(&f[40]), f.end()), want);
}

TEST_F(WriteFixture, FileStringsUpToTheLimitOfTheirBlock) {
  Load(Record{});
  // Fill the file descriptor block to exactly 32767 bytes with one string.
  int64_t room = 32767 - *shot.FileBlockSize() - 3;
  shot.AddFileString(std::string(static_cast<size_t>(room), 'x'));
  EXPECT_EQ(*shot.FileBlockSize(), 32767);
  ASSERT_TRUE(Save());
  // Even an empty string costs 3 bytes, which pushes the block past the limit, so no size is
  // reported and the save must fail.
  shot.AddFileString("");
  EXPECT_FALSE(shot.FileBlockSize().has_value());
  Bytes before = ReadBytes(out);
  EXPECT_FALSE(Save());
  EXPECT_EQ(ReadBytes(out), before) << "the older file stays as it was";
  // Only dati.txt and the target are present, so the failed save left no temporary file.
  EXPECT_EQ(Files(), 2u);
}

TEST_F(WriteFixture, TraceStringsUpToTheLimitOfTheirBlock) {
  Load(Record{});
  // 32735 is 32767 minus the descriptor's 32-byte head: the room left for trace strings.
  int64_t room = 32735 - StringListSize(shot.Channel(2).strings) - 3;
  shot.AddTraceString(std::string(static_cast<size_t>(room), 'y'), 2);
  EXPECT_EQ(*shot.TraceDescriptorSize(2), 32767);
  ASSERT_TRUE(Save());
  shot.AddTraceString("", 2);
  EXPECT_FALSE(shot.TraceDescriptorSize(2).has_value());
  EXPECT_FALSE(shot.TraceBlockSize(2).has_value());
  // With the target removed first, the failed save must create nothing.
  std::filesystem::remove(out);
  EXPECT_FALSE(Save());
  EXPECT_FALSE(std::filesystem::exists(out));
  // A two-channel record has no channel 3, so the addition is refused.
  EXPECT_FALSE(shot.AddTraceString("x", 3));
}

TEST_F(WriteFixture, ShotsThatCannotBeWrittenLeaveNoFile) {
  // A shot that has read nothing has no channel count.
  EXPECT_FALSE(Save()) << "no channel count";
  EXPECT_FALSE(shot.FileBlockSize().has_value());
  Record r;
  r.channels = "8191";  // its pointers fill the block: no room for the strings
  r.samples = "0";
  r.blocks.clear();
  // 8191 pointers take 32764 bytes.
  for (int c = 1; c <= 8191; ++c) r.blocks.push_back({c, {}});
  Load(r);
  EXPECT_FALSE(Save());
  keld::testing::WriteText(dir / "late.txt", "Numero di campioni=\r\n0\r\nNumero di canali=\r\n2\r\n");
  ClassSEG2Export late;
  EXPECT_FALSE(late.Read(dir / "late.txt").ok()) << "no interval, no channel blocks";
  bool ok = true;
  late.SaveAs(out, ok);
  EXPECT_FALSE(ok) << "channels without a sample count";
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_EQ(Files(), 2u);
}

TEST_F(WriteFixture, ReplacesALongerOlderFileWhole) {
  // The 5000 bytes are longer than the new file; the size check shows the old tail is cut off, not
  // left behind.
  keld::testing::WriteText(out, std::string(5000, 'z'));
  Load(Record{});
  ASSERT_TRUE(Save());
  EXPECT_EQ(ReadBytes(out).size(), static_cast<size_t>(*shot.FileBlockSize() +
                                                       *shot.TraceBlockSize(1) +
                                                       *shot.TraceBlockSize(2)));
}

TEST_F(WriteFixture, AFolderOrAMissingFolderIsNoTarget) {
  Load(Record{});
  // A folder at the target path refuses the save and stays a folder.
  std::filesystem::create_directory(out);
  EXPECT_FALSE(Save());
  EXPECT_TRUE(std::filesystem::is_directory(out));
  EXPECT_EQ(Files(), 2u);
  out = dir / "no/such/folder.sg2";
  EXPECT_FALSE(Save());
}

TEST_F(WriteFixture, NoSamplesAndNoChannels) {
  Record r;
  r.samples = "0";
  // With zero samples each trace's data size is 0, and the last trace ends exactly at the end of
  // the file.
  r.blocks = {{1, {}}, {2, {}}};
  Load(r);
  ASSERT_TRUE(Save());
  auto seg = keld::testing::WalkSeg2(ReadBytes(out));
  EXPECT_EQ(seg.trace[0].data_size, 0);
  EXPECT_EQ(seg.trace[1].end, static_cast<int64_t>(ReadBytes(out).size()));

  // With zero channels the file is only the 32-byte head plus the file strings.
  r.channels = "0";
  r.blocks.clear();
  ClassSEG2Export none;
  keld::testing::WriteText(dir / "none.txt", r.Text());
  ASSERT_TRUE(none.Read(dir / "none.txt").ok());
  bool ok = false;
  none.SaveAs(out, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ReadBytes(out).size(), static_cast<size_t>(32 + StringListSize(none.FileStrings())));
}
