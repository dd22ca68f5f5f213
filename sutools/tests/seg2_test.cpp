// SEG-2: every real file against its blocks walked here, files of both byte
// orders and every data format written here, the header words, the files our
// own dropconv writes, and damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "common/bytes.hpp"
#include "common/testing/testsupport.hpp"
#include "dropconv/seg2_export.hpp"
#include "dropconv/tests/records.hpp"
#include "sutools/formats/seg2_reader.hpp"

using namespace keld;
using namespace keld::formats;

namespace {

// Wraps the vector's bytes as a span without copying them.
std::span<const uint8_t> Span(const std::vector<uint8_t>& v) { return {v.data(), v.size()}; }

// A file of `traces` traces of `format`, each with `data` as its data block,
// in either byte order (`data` already in that order).
std::vector<uint8_t> Seg2(bool be, int format, int ns, const std::vector<uint8_t>& data,
                          const std::vector<std::string>& file_strings, const std::vector<std::string>& trace_strings,
                          int traces = 2) {
  // Appends a 16-bit word in the chosen byte order; u32 below does the same for 32-bit words.
  auto u16 = [&](std::vector<uint8_t>& b, uint16_t v) {
    uint8_t x[2];
    be ? put_u16be(x, v) : put_u16le(x, v);
    b.insert(b.end(), x, x + 2);
  };
  auto u32 = [&](std::vector<uint8_t>& b, uint32_t v) {
    uint8_t x[4];
    be ? put_u32be(x, v) : put_u32le(x, v);
    b.insert(b.end(), x, x + 4);
  };
  auto strings = [&](std::vector<uint8_t>& b, const std::vector<std::string>& list) {
    for (const auto& s : list) {
      // Each string is stored as a length word counting itself, the text and its zero byte: "A"
      // takes a length of 4. A zero length word ends the list.
      u16(b, static_cast<uint16_t>(s.size() + 3));
      b.insert(b.end(), s.begin(), s.end());
      b.push_back(0);
    }
    u16(b, 0);
  };
  std::vector<uint8_t> f;
  // The file descriptor begins with the block id 0x3A55, revision 1, the size of the pointer block
  // (4*traces + 8) and the trace count.
  u16(f, 0x3A55), u16(f, 1), u16(f, static_cast<uint16_t>(4 * traces + 8)), u16(f, static_cast<uint16_t>(traces));
  f.resize(32, 0);
  f[8] = 1, f[11] = 1, f[12] = 0x0A;
  // Byte 32 is where the pointers to the trace descriptors begin; the real-file test reads them
  // there too.
  const size_t pointers = f.size();
  // The pointer block is zeroed here and filled in as each trace is placed.
  f.resize(f.size() + 4 * traces + 8, 0);
  strings(f, file_strings);
  for (int k = 0; k < traces; ++k) {
    std::vector<uint8_t> p;
    // Each pointer is the file's size at that moment, that is, where this trace's descriptor is
    // about to go.
    u32(p, static_cast<uint32_t>(f.size()));
    std::memcpy(&f[pointers + 4 * k], p.data(), 4);
    std::vector<uint8_t> t;
    // The trace descriptor: id 0x4422, a size word patched below, the data block's size in bytes
    // and the sample count; the format code follows at byte 12.
    u16(t, 0x4422), u16(t, 0), u32(t, static_cast<uint32_t>(data.size())), u32(t, static_cast<uint32_t>(ns));
    t.push_back(static_cast<uint8_t>(format));
    t.resize(32, 0);
    auto s = trace_strings;
    // Channel numbers start at 7, so the second trace (k = 1) carries 8, the tracf the format test
    // expects.
    s.push_back("CHANNEL_NUMBER " + std::to_string(k + 7));
    strings(t, s);
    std::vector<uint8_t> size;
    u16(size, static_cast<uint16_t>(t.size()));
    // Only once the strings are appended is the descriptor's size known; it is patched into bytes
    // 2 and 3, and the reader uses it to find the data, which follows at once.
    t[2] = size[0], t[3] = size[1];
    f.insert(f.end(), t.begin(), t.end());
    f.insert(f.end(), data.begin(), data.end());
  }
  return f;
}

}  // namespace

TEST(Seg2Real, EveryFileAgainstItsBlocks) {
  KELD_REQUIRE_TESTDATA(dir, "seg2");
  struct F { const char* file; size_t traces; int ns, dt, format; };
  const F files[] = {
      {"su_thirdparty_329.dat", 3, 4096, 63, 4}, {"su_thirdparty_330.dat", 3, 4096, 63, 4},
      {"obspy_20130107_103041000.CET.3c.cont.0.seg2", 3, 2000, 1000, 2},
      {"refrapy_field_example_02_1.dat", 24, 4000, 250, 4}, {"swprocess_wghs_10.dat", 24, 1500, 1000, 4},
      {"pyrefra_Rec_00001.seg2", 60, 4096, 250, 4}, {"ph5_15001.dat", 60, 4000, 500, 2},
  };
  for (const F& f : files) {
    SCOPED_TRACE(f.file);
    auto bytes = keld::testing::ReadBytes(dir + "/" + f.file);
    auto seg = ReadSeg2(Span(bytes));
    ASSERT_TRUE(seg.ok()) << seg.error();
    auto su = Seg2ToSu(*seg);
    ASSERT_TRUE(su.ok()) << su.error();
    ASSERT_EQ(su->size(), f.traces);
    // The step traces/4 + 1 checks every trace of a 3-trace file, traces 0, 7, 14, 21 of 24 and 0,
    // 16, 32, 48 of 60.
    for (size_t k = 0; k < f.traces; k += f.traces / 4 + 1) {
      // The pointers and descriptors are read little-endian, as every file in the table is.
      const uint32_t at = get_u32le(bytes.data() + 32 + 4 * k);
      ASSERT_EQ(get_u16le(bytes.data() + at), 0x4422);
      const int descriptor = get_u16le(bytes.data() + at + 2);
      EXPECT_EQ(bytes[at + 12], f.format);
      const SuTrace& t = (*su)[k];
      EXPECT_EQ(t.header.ns, f.ns);
      EXPECT_EQ(t.header.dt, f.dt);
      EXPECT_EQ(t.header.trid, 1);
      const uint8_t* data = bytes.data() + at + descriptor;
      // The first and second samples, one a third of the way in, and the last.
      for (int i : {0, 1, f.ns / 3, f.ns - 1}) {
        // Code 4 is a 32-bit float and is compared as it is; code 2 is a 32-bit integer, compared
        // after conversion to float.
        float want = f.format == 4 ? get_f32le(data + 4 * i) : static_cast<float>(get_i32le(data + 4 * i));
        EXPECT_EQ(t.samples[i], want) << "trace " << k + 1 << " sample " << i;
      }
    }
  }
}

TEST(Seg2Real, HeaderWordsFromTheStrings) {
  KELD_REQUIRE_TESTDATA(dir, "seg2");
  auto bytes = keld::testing::ReadBytes(dir + "/su_thirdparty_329.dat");
  auto seg = ReadSeg2(Span(bytes));
  ASSERT_TRUE(seg.ok());
  auto su = Seg2ToSu(*seg);
  ASSERT_TRUE(su.ok());
  const auto& t = seg->traces[1];
  const SuTraceHeader& h = (*su)[1].header;
  EXPECT_EQ(std::to_string(h.tracf), *Seg2Value(t.strings, "CHANNEL_NUMBER"));
  // The reader keeps only the leading number of a string's value, and the header holds it rounded.
  EXPECT_EQ(h.fldr, std::lround(*LeadingNumber(*Seg2Value(t.strings, "SHOT_SEQUENCE_NUMBER"))));
  auto date = ParseSeg2Date(*Seg2Value(seg->strings, "ACQUISITION_DATE"));
  ASSERT_TRUE(date);
  EXPECT_EQ(h.year, date->year);
  const double rec = *LeadingNumber(*Seg2Value(t.strings, "RECEIVER_LOCATION"));
  // A negative scalco divides the coordinates, so gx/10 with scalco -10 is the location in the
  // file's units; a non-negative scalco is taken here as 1.
  const double scale = h.scalco < 0 ? -h.scalco : 1;
  EXPECT_NEAR(h.gx / scale, rec, 1e-6);
}

// Code 3 (20-bit floating point) as a recorder wrote three groups of a
// little-endian trace, with the values it gave for them before the trace's
// descaling factor; the big-endian file holds the same 16-bit words.
TEST(Seg2Formats, TwentyBitGroupsAsRecordersWriteThem) {
  const std::vector<uint8_t> le = {0x00, 0x00, 0xeb, 0xff, 0xe9, 0xff, 0xe4, 0xff, 0xdf, 0xff,
                                   0x00, 0x11, 0x26, 0x68, 0x0b, 0x74, 0x2f, 0x40, 0x98, 0x46,
                                   0x00, 0x10, 0x4a, 0x04, 0xb6, 0xd1, 0x75, 0x9b, 0x10, 0xb1};
  const std::vector<float> want = {-20,  -22,  -27,   -32,    26662,  29707,
                                   32862, 36144, 1098, -11849, -25738, -40414};
  for (bool be : {false, true}) {
    SCOPED_TRACE(be ? "big-endian" : "little-endian");
    std::vector<uint8_t> data = le;
    // Code 3 is stored as 16-bit words, so the big-endian file swaps each pair of bytes.
    if (be)
      for (size_t i = 0; i < data.size(); i += 2) std::swap(data[i], data[i + 1]);
    // One trace of 12 samples, with no file or trace strings.
    auto seg = ReadSeg2(Span(Seg2(be, 3, static_cast<int>(want.size()), data, {}, {}, 1)));
    ASSERT_TRUE(seg.ok()) << seg.error();
    EXPECT_EQ(seg->traces[0].samples, want);
  }
}

TEST(Seg2Formats, BothByteOrdersAndEveryCode) {
  struct Case { int format; std::vector<uint8_t> le; std::vector<float> want; };
  const Case cases[] = {
      {1, {0x01, 0x00, 0xFF, 0xFF, 0x00, 0x80, 0xFF, 0x7F}, {1, -1, -32768, 32767}},
      {2, {0x01, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80, 0, 0, 1, 0}, {1, -2, -2147483648.0f, 65536}},
      {4, {0, 0, 0x80, 0x3F, 0, 0, 0x20, 0xC0, 0, 0, 0xC0, 0x7F, 0, 0, 0, 0}, {1, -2.5f, NAN, 0}},
      {5, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0x04, 0xC0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x7F},
       {1, -2.5f, 0, NAN}},
      // exponent word 0x20F1: exponents 1, 15, 0, 2 from its lowest four bits
      // up; mantissas 0x4000, 0x0001, 0x8000 (one's complement: -32767) and
      // 0xFFFF (one's complement: -0)
      {3, {0xF1, 0x20, 0x00, 0x40, 0x01, 0x00, 0x00, 0x80, 0xFF, 0xFF}, {32768, 32768, -32767, 0}},
  };
  for (const Case& c : cases)
    for (bool be : {false, true}) {
      SCOPED_TRACE(std::to_string(c.format) + (be ? " big-endian" : " little-endian"));
      std::vector<uint8_t> data = c.le;
      // Codes 1 and 3 are 2-byte words, code 5 an 8-byte double, codes 2 and 4 4-byte values; each
      // element is reversed whole to give the big-endian file.
      const int width = c.format == 1 || c.format == 3 ? 2 : c.format == 5 ? 8 : 4;
      if (be)
        for (size_t i = 0; i < data.size(); i += width) std::reverse(data.begin() + i, data.begin() + i + width);
      const int ns = static_cast<int>(c.want.size());
      // Worked through: 0.000125 s gives dt 125 us and -0.01 s gives delrt -10 ms; receiver 2.5
      // and source -1 at scalco -10 give gx 25 and sx -10; and 07/JAN/2013 gives day 7.
      auto file = Seg2(be, c.format, ns, data, {"ACQUISITION_DATE 07/JAN/2013", "ACQUISITION_TIME 10:30:41"},
                       {"SAMPLE_INTERVAL 0.000125", "DELAY -0.01", "RECEIVER_LOCATION 2.5", "SOURCE_LOCATION -1"});
      auto seg = ReadSeg2(Span(file));
      ASSERT_TRUE(seg.ok()) << seg.error();
      EXPECT_EQ(seg->big_endian, be);
      auto su = Seg2ToSu(*seg);
      ASSERT_TRUE(su.ok()) << su.error();
      ASSERT_EQ(su->size(), 2u);
      // The second trace is checked, so a header that only the first trace gets right shows.
      const SuTraceHeader& h = (*su)[1].header;
      EXPECT_EQ(h.tracf, 8);
      EXPECT_EQ(h.ns, ns);
      EXPECT_EQ(h.dt, 125);
      EXPECT_EQ(h.delrt, -10);
      EXPECT_EQ(h.scalco, -10);
      EXPECT_EQ(h.gx, 25);
      EXPECT_EQ(h.sx, -10);
      EXPECT_EQ(h.offset, 4);  // 3.5 m rounded: offset is not scaled
      EXPECT_EQ(h.year, 2013);
      EXPECT_EQ(h.day, 7);
      EXPECT_EQ(h.hour, 10);
      EXPECT_EQ(h.sec, 41);
      for (int i = 0; i < ns; ++i) {
        // NaN never compares equal to itself, so those samples are checked with isnan.
        if (std::isnan(c.want[i])) EXPECT_TRUE(std::isnan((*su)[1].samples[i]));
        else EXPECT_EQ((*su)[1].samples[i], c.want[i]) << "sample " << i;
      }
    }
}

TEST(Seg2Formats, DatesAndTimesAsRecordersWriteThem) {
  // Day first: 2024 is a leap year, so 12 March is 31 + 29 + 12 = day 72, and 31 December is day
  // 366.
  EXPECT_EQ(ParseSeg2Date("12/03/2024")->day_of_year, 72);
  EXPECT_EQ(ParseSeg2Date("31/DEC/2024")->day_of_year, 366);
  // With a four-digit first field, the year comes first.
  EXPECT_EQ(ParseSeg2Date("2013/01/07")->day_of_year, 7);
  EXPECT_EQ(ParseSeg2Date("01/03/99")->year, 1999);
  // 30 February does not exist, so the parse gives no date rather than one rolled over into March.
  EXPECT_FALSE(ParseSeg2Date("30/02/2023"));
  EXPECT_FALSE(ParseSeg2Date(""));
  EXPECT_EQ(ParseSeg2Time("10:30:41.25")->second, 41);
  EXPECT_FALSE(ParseSeg2Time("25:00:00"));
}

TEST(Seg2Dropconv, OurOwnFilesComeBackAsTheRecord) {
  // The record as written, and with a third channel that has no block: that
  // trace comes back as zeros at the record's interval.
  for (const char* channels : {"2", "3"}) {
    SCOPED_TRACE(std::string("channels ") + channels);
    keld::testing::TempDir dir;
    keld::testing::Record r;
    r.channels = channels;
    keld::testing::WriteText(dir / "dati.txt", r.Text());
    ClassSEG2Export shot;
    ASSERT_TRUE(shot.Read(dir / "dati.txt").ok());
    bool ok = false;
    // SaveAs reports success through its second argument, not through a return value.
    shot.SaveAs(dir / "dati.sg2", ok);
    ASSERT_TRUE(ok);
    auto bytes = keld::testing::ReadBytes(dir / "dati.sg2");
    auto seg = ReadSeg2(Span(bytes));
    ASSERT_TRUE(seg.ok()) << seg.error();
    auto su = Seg2ToSu(*seg);
    ASSERT_TRUE(su.ok()) << su.error();
    ASSERT_EQ(su->size(), static_cast<size_t>(std::stoi(channels)));
    for (const SuTrace& t : *su) EXPECT_EQ(t.header.dt, 250);
    // The third receiver, 2.5 m past the second, lies at 5 m, 50 at scalco -10.
    if (su->size() == 3) {
      EXPECT_EQ((*su)[2].samples, std::vector<float>(3, 0.0f));
      EXPECT_EQ((*su)[2].header.gx, 50);
    }
    EXPECT_EQ((*su)[0].samples, (std::vector<float>{1, -1.5f, 3.125E-05f}));
    EXPECT_EQ((*su)[1].samples, (std::vector<float>{.5f, 0, 7}));
    // Receivers 2.5 m apart, the source 3 m before the first.
    EXPECT_EQ((*su)[1].header.scalco, -10);
    EXPECT_EQ((*su)[1].header.gx, 25);
    EXPECT_EQ((*su)[1].header.sx, -30);
    EXPECT_EQ((*su)[1].header.dt, 250);
    EXPECT_EQ((*su)[1].header.year, 2024);
    EXPECT_EQ((*su)[1].header.day, 72);
  }
}

TEST(Seg2Bad, RefusedWithAMessageNeverACrash) {
  auto good = Seg2(false, 2, 3, std::vector<uint8_t>(12, 1), {"A"}, {"SAMPLE_INTERVAL 0.001"});
  // Every prefix of a good file, including the empty one, must be refused, with a message that
  // begins with the name passed in.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    auto seg = ReadSeg2(std::span<const uint8_t>(good.data(), cut), "x.sg2");
    ASSERT_FALSE(seg.ok()) << "cut at " << cut;
    // rfind from position 0 finds the name only at the very start, so the check passes only for a
    // prefix.
    EXPECT_EQ(seg.error().rfind("x.sg2: ", 0), 0u);
  }
  auto bad = good;
  bad[32] = 0xF0;                     // first pointer far past the end
  EXPECT_NE(ReadSeg2(Span(bad)).error().find("outside the file"), std::string::npos);
  // Code 7 is none of the codes 1 to 5 that the format tests cover.
  auto odd = Seg2(false, 7, 3, std::vector<uint8_t>(12, 1), {}, {});
  EXPECT_NE(ReadSeg2(Span(odd)).error().find("format code 7"), std::string::npos);
  auto no_dt = Seg2(false, 2, 3, std::vector<uint8_t>(12, 1), {}, {"SAMPLE_INTERVAL 0"});
  auto seg = ReadSeg2(Span(no_dt));
  ASSERT_TRUE(seg.ok());
  // A zero sample interval is read without complaint, but the conversion to SU refuses it, since a
  // trace needs a dt above 0.
  EXPECT_FALSE(Seg2ToSu(*seg).ok());
  std::vector<uint8_t> text(64, 'x');
  // 64 bytes of 'x' lack the block id at the start.
  EXPECT_NE(ReadSeg2(Span(text)).error().find("not a SEG-2 file"), std::string::npos);
}
