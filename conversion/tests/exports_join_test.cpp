// The ASCII exports run from the start window and the SU joining window,
// driven as a user would: boxes answered, dialogs chosen or cancelled.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>

#include <algorithm>
#include <iterator>
#include <tuple>

#include <sys/stat.h>

#include "common/files.hpp"
#include "common/su_file.hpp"
#include "common/testing/file_rights.hpp"
#include "common/bytes.hpp"
#include "conversion/shell/add_su_window.hpp"
#include "conversion/shell/convert_window.hpp"
#include "conversion/shell/su2sgy_window.hpp"
#include "conversion/shell/whole_check.hpp"
#include "conversion/tests/conversion_fixture.hpp"
#include "sutools/seg2su_window.hpp"

using namespace keld;
using namespace keld::conversion;
using namespace keld::conversion::testing;
using keld::testing::TempDir;

namespace {
std::string WriteSu(const std::string& path, int traces, float base) {
  std::vector<SuTrace> v(static_cast<size_t>(traces));
  for (int i = 0; i < traces; ++i) {
    v[static_cast<size_t>(i)].header.tracf = i + 1;
    v[static_cast<size_t>(i)].header.ns = 8;
    v[static_cast<size_t>(i)].samples.assign(8, base + static_cast<float>(i));
  }
  EXPECT_TRUE(WriteSuFile(path, v));
  return path;
}
}  // namespace

TEST(Exports, PerChannelFromTheStartWindow) {
  TempDir d;
  ConversionHarness h(d.path());
  const std::string su = WriteSu(d / "LINE1.SU", 12, 0.5f);
  h.dialogs.files.push_back(su);
  h.messages.type("3");
  h.messages.type("5");
  h.Choose(8);
  EXPECT_EQ(h.messages.last().text, "Conversion OK");
  EXPECT_EQ(h.messages.shown[1].default_text, "1");
  EXPECT_EQ(h.messages.shown[2].default_text, " 12");  // the channel count found
  EXPECT_EQ(keld::testing::ReadText(d / "LINE1.01").substr(0, 16), "2.50000000E+00\r\n");
  EXPECT_TRUE(Existe_file(d / "LINE1.03"));
  EXPECT_FALSE(Existe_file(d / "LINE1.04"));
  // Channel 1 goes through a link, channel 2 cannot take its name (a folder
  // holds it): the link stays, and its file gets its old contents back.
  std::filesystem::create_directory(d / "real");
  keld::testing::WriteText(d / "real/one", "old channel");
  std::filesystem::remove(d / "LINE1.01");
  std::filesystem::create_symlink("real/one", d / "LINE1.01");
  std::filesystem::remove(d / "LINE1.02");
  std::filesystem::create_directory(d / "LINE1.02");
  h.dialogs.files.push_back(su);
  h.messages.type("1");
  h.messages.type("2");
  h.Choose(8);
  EXPECT_NE(h.messages.last().text.find("no file written"), std::string::npos) << h.messages.last().text;
  EXPECT_TRUE(std::filesystem::is_symlink(d / "LINE1.01"));
  EXPECT_EQ(keld::testing::ReadText(d / "real/one"), "old channel");
  for (const std::string& folder : {d.path(), d / "real"})
    for (const auto& e : std::filesystem::directory_iterator(folder))
      EXPECT_NE(e.path().filename().string()[0], '.') << "left behind: " << e.path();
  // First beyond last, and a cancelled box: a message, never "Conversion OK".
  for (auto answers : {std::vector<std::optional<std::string>>{"5", "3"}, {std::nullopt}}) {
    h.messages.clear();
    h.dialogs.files.push_back(su);
    for (auto& a : answers) h.messages.type(a);
    h.Choose(8);
    EXPECT_FALSE(h.messages.saw("Conversion OK"));
    EXPECT_EQ(h.messages.last().title, kTitle);
  }
  // A cancelled dialog: nothing read, nothing written.
  h.messages.clear();
  h.dialogs.files.push_back(std::nullopt);
  h.Choose(8);
  EXPECT_EQ(h.messages.last().text, "Export abandoned: no file written");
}

TEST(Exports, ColumnsAskBeforeReplacingTheHistoryFile) {
  TempDir d;
  ConversionHarness h(d.path());
  const std::string su = WriteSu(d / "LINE1.SU", 5, 1.0f);
  keld::testing::WriteText(d / "LINE1.txt", "history");
  h.dialogs.files.push_back(su);
  h.messages.type("1");
  h.messages.type("0");
  h.messages.answer(MsgAnswer::Yes);  // continue
  h.messages.answer(MsgAnswer::No);   // do not replace
  h.Choose(24);
  EXPECT_EQ(keld::testing::ReadText(d / "LINE1.txt"), "history");
  h.dialogs.files.push_back(su);
  h.messages.type("4");
  h.messages.type("2");
  h.messages.answer(MsgAnswer::Yes);
  h.messages.answer(MsgAnswer::Yes);
  h.Choose(24);
  EXPECT_EQ(h.messages.last().text, d / "LINE1.txt" + " has been recorded");
  EXPECT_EQ(keld::testing::ReadText(d / "LINE1.txt").substr(0, 47),
            "2.00000000E+00,3.00000000E+00,4.00000000E+00,\r\n");
}

TEST(Join, ThreeFilesJoinedAndDeletedOnlyWhenSafe) {
  TempDir d;
  ConversionHarness h(d.path());
  h.Choose(20);
  auto* w = qobject_cast<AddSuWindow*>(h.window->Opened("Option20"));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Add Seismic Unix files");
  std::vector<std::string> files;
  std::vector<unsigned char> all;
  for (int k = 0; k < 3; ++k) {
    files.push_back(WriteSu(d / ("S" + std::to_string(k) + ".su"), 4 + k, 10.0f * k));
    auto b = keld::testing::ReadBytes(files.back());
    all.insert(all.end(), b.begin(), b.end());
  }
  // An output folder that cannot be written (here a file stands where the
  // folder should be, which stops root as well): reported, nothing deleted.
  const std::string locked = d / "locked";
  keld::testing::WriteText(locked, "not a folder");
  h.dialogs.multi.push_back(files);
  w->Command1->click();
  EXPECT_EQ(w->List1->count(), 3);
  EXPECT_EQ(w->Text2->text().toStdString(), d / "data_raw.su");
  EXPECT_EQ(w->Text4->text(), "8");
  EXPECT_EQ(w->Text5->text(), "4");
  w->Check1->setChecked(true);
  w->Text2->setText(QString::fromStdString(locked + "/out.su"));
  w->Command2->click();
  EXPECT_EQ(h.messages.last().icon, MsgIcon::Critical);
  for (const auto& f : files) EXPECT_TRUE(Existe_file(f));
  // The output is one of the inputs.
  w->Text2->setText(QString::fromStdString(files[1]));
  w->Command2->click();
  EXPECT_EQ(h.messages.last().text, "Same Input / Output");
  // An existing output kept when "Erase" is answered No.
  keld::testing::WriteText(d / "data_raw.su", "old");
  w->Text2->setText(QString::fromStdString(d / "data_raw.su"));
  h.messages.answer(MsgAnswer::Yes);
  h.messages.answer(MsgAnswer::No);
  w->Command2->click();
  EXPECT_EQ(keld::testing::ReadText(d / "data_raw.su"), "old");
  h.messages.answer(MsgAnswer::Yes);
  h.messages.answer(MsgAnswer::Yes);
  w->Command2->click();
  EXPECT_EQ(keld::testing::ReadBytes(d / "data_raw.su"), all);
  for (const auto& f : files) EXPECT_FALSE(Existe_file(f));
  EXPECT_EQ(h.messages.last().text, d / "data_raw.su" + " has been recorded OK size: " + std::to_string(all.size()));
}

// Over an old output, answered Yes twice: the files that could be joined
// replace it, and what was left out is said first.
TEST(Join, InputsLeftOutAreToldFirstAndTheRestReplacesAnOldOutput) {
  TempDir d;
  ConversionHarness h(d.path());
  h.Choose(20);
  auto* w = qobject_cast<AddSuWindow*>(h.window->Opened("Option20"));
  ASSERT_TRUE(w);
  std::vector<std::string> files;
  for (int k = 0; k < 3; ++k) {
    files.push_back(d / ("S" + std::to_string(k) + ".su"));
    keld::testing::WriteText(files.back(), keld::testing::SuOfLengths({100, 100}));
  }
  files.push_back(keld::testing::WriteLengthChangeFiles(d.path())[0]);  // read, and refused
  h.dialogs.multi.push_back(files);
  w->Command1->click();
  std::filesystem::remove(files[1]);  // gone since the pick
  const std::string out = d / "data_raw.su", left_out = "Not added (could not be read):\n" + files[1] +
                                                        " (No such file or directory)\nNot added (refused):\n" + files[3] + " (" +
                                                        keld::testing::kThirdTraceInFile + ")\n";
  keld::testing::WriteText(out, "old");
  h.messages.answer(MsgAnswer::Yes);
  h.messages.answer(MsgAnswer::Yes);
  w->Command2->click();
  EXPECT_EQ(keld::testing::ReadText(out), keld::testing::ReadText(files[0]) + keld::testing::ReadText(files[2]));
  // Two files of two traces of 240 + 4 x 100 bytes.
  EXPECT_EQ(h.messages.last().text, left_out + out + " has been recorded without them, size: 2560");
}

TEST(Join, ASelectionPast99FilesSaysWhatItLeftOutAndIsNeverOk) {
  TempDir d;
  ConversionHarness h(d.path());
  h.Choose(20);
  auto* w = qobject_cast<AddSuWindow*>(h.window->Opened("Option20"));
  ASSERT_TRUE(w);
  std::vector<std::string> files;
  for (int k = 1; k <= 101; ++k) files.push_back(WriteSu(d / ("S" + std::to_string(k) + ".su"), 1, 1.0f));
  const std::string said = "Files 100 to 101 left out: at most 99 are taken";
  h.dialogs.multi.push_back(files);
  w->Command1->click();
  EXPECT_EQ(h.messages.texts(), std::vector<std::string>{said});
  EXPECT_EQ(w->List1->count(), 99);
  EXPECT_EQ(w->Text3->text(), "99");
  w->Command2->click();
  // 99 traces of 240 + 4 x 8 bytes.
  EXPECT_EQ(h.messages.last().text, said + "\n" + d / "data_raw.su" + " has been recorded without them, size: 26928");
  EXPECT_EQ(h.messages.last().icon, MsgIcon::Exclamation);
}

// Several files of a line, joined as SU files and converted by seg2su from
// SEG-2: a file whose sample count or interval is not the first file's is
// left out with its reason, and the rest is written, never said to be all;
// over an old output (Yes to every question) the rest replaces it, in both.
// Every trace's interval counts, not only the first one's.
// The shapes are the data folder's README's: su_tutorial_data.su 32 traces
// of 64 samples at 4000 us (15,872 bytes), su_demos_groundroll_raw_le.su
// 1000 samples at 2000 us; the SEG-2 files 329 and 330 4096 samples at
// 62.5 us (63 in SU), swprocess_wghs_10 1500 at 1 ms, pyrefra_Rec_00001
// 4096 at 0.25 ms.
TEST(Join, FilesOfAnotherSampleCountOrIntervalAreLeftOutOfJoinsAndSeg2su) {
  KELD_REQUIRE_TESTDATA(data, "");
  TempDir d;
  ConversionHarness h(d.path());
  h.Choose(20);
  auto* w = qobject_cast<AddSuWindow*>(h.window->Opened("Option20"));
  ASSERT_TRUE(w);
  const std::string tutorial = data + "/su/su_tutorial_data.su", slow = d / "slow.su", copy = d / "copy.su",
                    last_slow = d / "last slow.su";
  auto bytes = keld::testing::ReadBytes(tutorial);
  std::filesystem::copy_file(tutorial, copy);
  for (size_t at = 116; at < bytes.size(); at += 240 + 4 * 64) bytes[at] = 0xD0, bytes[at + 1] = 0x07;  // dt 2000
  keld::testing::WriteText(slow, std::string(bytes.begin(), bytes.end()));
  auto last = keld::testing::ReadBytes(tutorial);  // the last trace alone at 2000 us
  std::copy(bytes.end() - 496, bytes.end(), last.end() - 496);
  keld::testing::WriteText(last_slow, std::string(last.begin(), last.end()));
  const std::string seg2 = data + "/seg2/", a = seg2 + "su_thirdparty_329.dat", b = seg2 + "su_thirdparty_330.dat";
  const std::string rounded = ": sample interval 62.5 us written as 63 us: SU holds whole microseconds";
  struct Row {
    const char* what;
    std::string su_odd, su_why, seg2_odd, seg2_why;
    bool old = false;  // an output of each name exists already
  };
  const Row rows[] = {
      {"sample count differs", data + "/su/su_demos_groundroll_raw_le.su", "1000 samples per trace where the first file has 64",
       seg2 + "swprocess_wghs_10.dat", "1500 samples per trace where the first file has 4096"},
      {"interval differs, over old outputs", slow, "sample interval 2000 us where the first file has 4000 us",
       seg2 + "pyrefra_Rec_00001.seg2", "sample interval 250 us where the first file has 63 us", true},
      {"last trace's interval differs", last_slow, "trace 32: sample interval 2000 us where the first file has 4000 us",
       "", ""},
      {"both alike", "", "", "", ""}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string out = d / (std::string(row.what) + ".su"), su2 = d / (std::string(row.what) + " seg2.su");
    std::vector<std::string> su = {tutorial}, sg = {a};
    if (!row.su_odd.empty()) su.push_back(row.su_odd);
    if (!row.seg2_odd.empty()) sg.push_back(row.seg2_odd);
    su.push_back(copy), sg.push_back(b);
    if (row.old) {
      keld::testing::WriteText(out, "the old join");
      keld::testing::WriteText(su2, "the old seg2su output");
      h.messages.answer(MsgAnswer::Yes);  // append new files ?
      h.messages.answer(MsgAnswer::Yes);  // Erase ... ?
    }
    // What was left out comes first; the rest is never said to be all.
    auto said = [&](const std::string& odd, const std::string& why, const std::string& all, const std::string& rest) {
      return odd.empty() ? all : "Not added (refused):\n" + odd + " (" + why + ")\n" + rest;
    };
    h.dialogs.multi.push_back(su);
    w->Command1->click();
    w->Text2->setText(QString::fromStdString(out));  // not beside the data
    w->Command2->click();
    EXPECT_EQ(h.messages.last().text, said(row.su_odd, row.su_why, out + " has been recorded OK size: 31744",
                                           out + " has been recorded without them, size: 31744"));
    EXPECT_EQ(keld::testing::ReadBytes(out).size(), 31744u);
    sutools::Seg2suWindow s(h.dialogs, h.messages);
    h.dialogs.multi.push_back(sg);
    s.Command1_Click();
    s.Text1->setText(QString::fromStdString(su2));
    if (row.old) h.messages.answer(MsgAnswer::Yes);  // Replace it?
    s.Command3_Click();
    const std::string notes = "\r\n" + a + rounded + "\r\n" + b + rounded;
    EXPECT_EQ(h.messages.last().text, said(row.seg2_odd, row.seg2_why, su2 + " has been recorded" + notes,
                                           su2 + " has been recorded without them" + notes));
    auto traces = ReadSuFile(su2);
    EXPECT_EQ(traces ? traces->size() : 0u, 6u);  // 3 traces of each of the two alike files
  }
}

// A file whose third trace is shorter: the export stops there and writes no
// channel, the join leaves the file out with that reason.
TEST(Exports, ATraceOfAnotherLengthStopsTheExportAndIsLeftOutOfTheJoin) {
  TempDir d;
  ConversionHarness h(d.path());
  const std::string good = d / "good.su", out = d / "data_raw.su";
  keld::testing::WriteText(good, keld::testing::SuOfLengths({100, 100, 100}));
  h.Choose(20);
  auto* w = qobject_cast<AddSuWindow*>(h.window->Opened("Option20"));
  ASSERT_TRUE(w);
  for (const std::string& bad : keld::testing::WriteLengthChangeFiles(d.path())) {
    SCOPED_TRACE(bad);
    const std::string said = std::string(keld::testing::kThirdTraceInFile), channel = bad.substr(0, bad.size() - 2) + "01";
    keld::testing::WriteText(channel, "old channel");
    h.messages.clear();
    h.dialogs.files.push_back(bad);
    h.messages.type("1");
    h.messages.type("4");
    h.Choose(8);
    EXPECT_EQ(h.messages.last().text, bad + ": " + said);
    EXPECT_FALSE(h.messages.saw("Conversion OK"));
    EXPECT_EQ(keld::testing::ReadText(channel), "old channel");
    std::filesystem::remove(out);
    h.dialogs.multi.push_back(std::vector<std::string>{good, bad});
    w->Command1->click();
    w->Command2->click();
    EXPECT_EQ(h.messages.last().text, "Not added (refused):\n" + bad + " (" + said + ")\n" + out +
                                          " has been recorded without them, size: 1920");
    EXPECT_EQ(keld::testing::ReadBytes(out), keld::testing::ReadBytes(good));
  }
}

// Both exports check every trace up to the last one asked, naming the first
// that differs, and name an output they cannot write once, as the user gave
// it (a link, not its file). Nothing is written.
TEST(Exports, BothCheckEveryTraceUpToTheLastAskedAndNameWhatCannotBeWritten) {
  namespace fs = std::filesystem;
  enum Out { Free, LinkToPipe, LinkIntoReadOnlyFolder };
  const std::vector<int> eight = {100, 100, 20, 20, 20, 20, 100, 100}, five = {100, 100, 50, 150, 100},
                         two = {100, 100};
  const std::string fixed = ": not an SU file of fixed trace length (trace 3 has ";
  const std::tuple<std::vector<int>, const char*, const char*, Out, std::string> rows[] = {
      {eight, "5", "6", Free, fixed + "20 samples, the first trace 100)"},
      {five, "4", "5", Free, fixed + "50 samples, the first trace 100)"},
      {two, "1", "2", LinkToPipe, ": not a regular file"},
      {two, "1", "2", LinkIntoReadOnlyFolder, ": Permission denied"}};
  TempDir d;
  int k = 0;
  for (const auto& [lengths, first, last, out, said] : rows)
    for (const int option : {8, 24}) {  // one file per channel, columns
      const std::string folder = d / std::to_string(++k), su = folder + "/LINE1.SU";
      const std::string name = option == 8 ? "LINE1.01" : "LINE1.txt", output = folder + "/" + name;
      SCOPED_TRACE(output);
      fs::create_directories(folder + "/ro");
      keld::testing::WriteText(su, keld::testing::SuOfLengths(lengths));
      const bool linked = out == LinkToPipe || out == LinkIntoReadOnlyFolder;
      ASSERT_TRUE(out != LinkToPipe || ::mkfifo((folder + "/pipe").c_str(), 0644) == 0);
      if (linked) fs::create_symlink(out == LinkToPipe ? "pipe" : "ro/" + name, output);
      fs::permissions(folder + "/ro", fs::perms(0555));
      keld::testing::WithoutFileOverride rights;  // root passes the folder's mode
      ConversionHarness h(d.path());
      h.dialogs.files.push_back(su);
      h.messages.type(first);
      h.messages.type(last);
      h.Choose(option);
      const std::string end = option == 8 && out != Free ? "; no file written" : "";
      EXPECT_EQ(h.messages.last().text, (out == Free ? su : "Cannot write " + output) + said + end);
      // The SU file, ro/ (empty), and the link and the pipe (still one) where they were.
      EXPECT_EQ(std::distance(fs::recursive_directory_iterator(folder), {}), 2 + linked + (out == LinkToPipe));
      EXPECT_TRUE(out != LinkToPipe || fs::is_fifo(folder + "/pipe"));
    }
}

// su_demos_groundroll_raw_le.su (120 traces of 4240 bytes, the data
// folder's README) cut to 507800 bytes, 119 traces and 3240 bytes: every
// SU export refuses it when picked, never OK. A KGS integer file of 10.6
// traces of 500 samples (10 x 1240 + 744 bytes) gives 10, trace 11 named.
TEST(Exports, ACutLastTraceIsRefusedByEverySuExportAndNamedFromKgs) {
  KELD_REQUIRE_TESTDATA(data, "su");
  TempDir d;
  ConversionHarness h(d.path());
  const std::string su = d / "ROLL.SU", kgs = d / "SHOT.EVD";
  std::filesystem::copy_file(data + "/su_demos_groundroll_raw_le.su", su);
  std::filesystem::resize_file(su, 507800);
  std::vector<uint8_t> k(10 * 1240 + 744);
  for (size_t at = 114; at < k.size(); at += 1240) put_i16le(&k[at], 500);
  keld::testing::WriteText(kgs, std::string(k.begin(), k.end()));
  const std::string refused =
      su + ": not a whole number of traces (507800 bytes: 119 traces of 1000 samples, then 3240 bytes of trace 120)";
  const struct { int option; std::string input, said, output; size_t traces; } rows[] = {  // traces: 0, none written
      {8, su, refused, d / "ROLL.01", 0}, {24, su, refused, d / "ROLL.txt", 0},
      {11, su, "File conversion error\r\n" + refused, d / "ROLL.DAT", 0},
      {15, su, refused, d / "ROLL.SGY", 0},
      {3, kgs, kgs + ": trace 11 left out, cut after 744 of its 1240 bytes\n" + kCheckFile, d / "SHOT.SU", 10},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.option);
    h.messages.clear();
    h.dialogs.files.push_back(row.input);
    h.Choose(row.option);  // the ASCII exports run at once
    QWidget* w = h.window->Opened("Option" + std::to_string(row.option));
    if (auto* c = qobject_cast<ConvertWindow*>(w)) c->Command3->click(), c->Command2->click();  // prompts cancelled: 0
    if (auto* s = qobject_cast<Su2SgyWindow*>(w)) s->Command3->click();
    EXPECT_EQ(h.messages.last().text, row.said);
    auto out = ReadSuFile(row.output);
    EXPECT_EQ(out ? out->size() : 0u, row.traces);
    EXPECT_TRUE(row.traces || !Existe_file(row.output)) << row.output;
  }
}
