// The comma-separated columns reader: the counts of the window's questions,
// columns into traces, refusals, and the columns export read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "common/testing/testsupport.hpp"
#include "conversion/importers/columns_run.hpp"
#include "conversion/importers/records/tests/collect_traces.hpp"
#include "conversion/shell/su_ascii.hpp"

using namespace keld;
using namespace keld::conversion;
using keld::conversion::testing::Collect;
using keld::testing::TempDir;

namespace {
// The traces the conversion makes of `text`.
Imported<std::vector<SuTrace>> Columns(std::string_view text, const ColumnParams& p) {
  return Collect(ReadColumnsRecord, Bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                 std::string("f"), p);
}
}  // namespace

TEST(AsciiColumns, ColumnsBecomeTraces) {
  const std::string_view v = "1,2,3,4\r\n5, 6 ,7,8\r\n\r\n9,10,11,-1.5e1\n";
  EXPECT_EQ(ColumnTraces(12, 3), 4);
  EXPECT_EQ(ColumnTraces(1024, 512), 2);
  EXPECT_EQ(ColumnTraces(5, 2), 2);  // 2.5 to even
  EXPECT_EQ(ColumnTraces(1, 1), 1);  // one value of one sample is one trace
  EXPECT_EQ(ColumnTraces(10, 0), 0);
  auto t = Columns(v, {3, 4, 100, true});
  ASSERT_TRUE(t) << t.error().what;
  ASSERT_EQ(t->size(), 4u);
  EXPECT_EQ((*t)[3].samples, (std::vector<float>{4, 8, -15}));
  EXPECT_EQ((*t)[0].samples, (std::vector<float>{1, 5, 9}));
  const SuTraceHeader& h = (*t)[2].header;
  EXPECT_EQ(h.tracl, 0);
  EXPECT_EQ(h.fldr, 1);
  EXPECT_EQ(h.tracf, 3);
  EXPECT_EQ(h.cdp, 3);
  EXPECT_EQ(h.nhs, 95);
  EXPECT_EQ(h.trid, 1);
  EXPECT_EQ(h.dt, 100);
  EXPECT_EQ(Columns(v, {3, 4, 100, false})->at(0).header.nhs, 1);
}

TEST(AsciiColumns, ShortFilesAndBadValuesAreRefused) {
  const std::string_view v = "1,2    \n3,4    \n";  // room for 8 values, 4 given
  EXPECT_EQ(Columns(v, {3, 2, 1, false}).error().what, "f: The file holds 4 values, fewer than the 6 of 2 traces of 3 samples");
  EXPECT_EQ(Columns(v, {5, 2, 1, false}).error().what, "f: 16 bytes cannot hold the 10 values of 2 traces of 5 samples");
  EXPECT_FALSE(Columns(v, {0, 2, 1, false}));
  EXPECT_FALSE(Columns(v, {2, -1, 1, false}));
  // One comma at a line's end ends its last value; any other empty value is
  // refused. Read whole and in two pieces cut anywhere, alike.
  const std::tuple<std::string, std::vector<float>, std::string> texts[] = {
      {"", {}, ""},
      {"1,2,\r\n3,4,\r\n", {1, 2, 3, 4}, ""},
      {"1.5,-2, \r\n\r\n3e1 ,4\n5,", {1.5f, -2, 30, 4, 5}, ""},
      {"1,2\n3,x4\n", {}, "Line 2, value 2: \"x4\" is not a number"},
      {"1,,2\n", {}, "Line 1, value 2: \"\" is not a number"},
      {"1,2,,\r\n", {}, "Line 1, value 3: \"\" is not a number"},
      {"7\n,\n", {}, "Line 2, value 1: \"\" is not a number"}};
  for (const auto& [text, want, why] : texts)
    for (size_t cut = 0; cut <= text.size(); ++cut) {
      std::vector<float> v;
      ColumnValues r(&v);
      Status s = r.feed(std::string_view(text).substr(0, cut));
      if (s) s = r.feed(std::string_view(text).substr(cut));
      if (s) s = r.end();
      EXPECT_EQ(s.error, why) << text << " cut at " << cut;
      EXPECT_EQ(v, s ? want : v) << text << " cut at " << cut;
    }
}

TEST(AsciiColumns, TheColumnsExportReadsBack) {
  // SU -> "1 file with x channels" -> ASCII to SU: every sample back as it
  // was (nine significant digits name a float), counts and all.
  KELD_REQUIRE_TESTDATA(su, "su");
  TempDir d;
  const std::string in = su + "/su_sub_i386-segy.sample.su", txt = d / "SAMPLE.txt", out = d / "SAMPLE.SU";
  const auto traces = ReadSuFile(in);
  ASSERT_TRUE(traces);
  ASSERT_TRUE(ExportColumns(in, txt, 1, 40));
  const ColumnCount n = CountColumns(txt);
  ASSERT_FALSE(n.error) << *n.error;
  EXPECT_EQ(n.values, 40 * 256);
  EXPECT_EQ(ColumnTraces(n.values, 256), 40);
  const RecordOutcome r = ConvertColumns(txt, RecordRun{.files = {}, .output = out}, {256, 40, 4000, false});
  ASSERT_TRUE(r.ok()) << r.error->what;
  const auto back = ReadSuFile(out);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 40u);
  for (size_t t = 0; t < 40; ++t) EXPECT_EQ((*back)[t].samples, (*traces)[t].samples) << "trace " << t + 1;
  // Counts the file's length cannot hold are refused before room is made.
  const RecordOutcome big = ConvertColumns(txt, RecordRun{.files = {}, .output = d / "big.su"}, {32767, 32767, 4000, false});
  EXPECT_EQ(big.error->what, txt + ": " + std::to_string(std::filesystem::file_size(txt)) +
                                 " bytes cannot hold the 1073676289 values of 32767 traces of 32767 samples");
}
