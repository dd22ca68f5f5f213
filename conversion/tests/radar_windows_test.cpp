// The radar and ASCII importer windows and our rtoaw window, shown from the
// start window and driven by their control names on the test data.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTextEdit>

#include <filesystem>
#include <tuple>

#include "common/files.hpp"
#include "common/numtext.hpp"
#include "common/su_file.hpp"
#include "conversion/importers/ascii2su_window.hpp"
#include "conversion/importers/radar_windows.hpp"
#include "conversion/importers/su_output.hpp"
#include "conversion/rtoaw/rtoaw_window.hpp"
#include "conversion/tests/conversion_fixture.hpp"
#include "platform/qtbase/work_guard.hpp"

using namespace keld;
using namespace keld::conversion;
using namespace keld::conversion::testing;
using keld::testing::TempDir;

namespace {
struct RadarWindows : ::testing::Test {
  TempDir d;
  ConversionHarness h{d.path()};
  template <typename W>
  W* Open(int option) {
    h.Choose(option);
    return qobject_cast<W*>(h.window->Opened("Option" + std::to_string(option)));
  }
};
}  // namespace

TEST_F(RadarWindows, RamacReadsItsHeaderAndConverts) {
  KELD_REQUIRE_TESTDATA(dir, "ramac");
  auto* w = Open<RadarFWindow>(12);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "RAMAC  file conversion");
  h.dialogs.files.push_back(std::nullopt);
  w->Lit_RAMAC();  // cancelled: nothing changes
  EXPECT_EQ(w->Text1->text(), "XXX");
  h.dialogs.files.push_back(dir + "/impdar_ten_col_nogps.rd3");
  w->Lit_RAMAC();
  EXPECT_TRUE(h.dialogs.asked.back().must_exist);
  EXPECT_EQ(w->Text6->text(), "512");
  EXPECT_EQ(w->Text2->text(), "10");
  EXPECT_EQ(w->Text4->text().toStdString(), CStr(422.061312 / 512));
  EXPECT_EQ(w->Text5->text().toStdString(), dir + "/impdar_ten_col_nogps.SU");
  EXPECT_NE(w->RichTextBox1->toPlainText().indexOf("ANTENNAS:500_shielded_egrip"), -1);
  w->Text5->setText(QString::fromStdString(d / "ramac.su"));
  w->Text8->setText("3");
  w->Command1->click();
  auto su = ReadSuFile(d / "ramac.su");
  ASSERT_TRUE(su.ok()) << (h.messages.shown.empty() ? su.error() : h.messages.last().text);
  ASSERT_EQ(su->size(), 10u);
  EXPECT_EQ((*su)[0].header.ns, 509);
  EXPECT_EQ((*su)[0].header.dt, 824);
  EXPECT_EQ(h.messages.last().text.rfind("OK Conversion done " + d / "ramac.su" + "   ", 0), 0u) << h.messages.last().text;
  // 422.061312 ns over 512 samples is 824.3385 ps: dt holds 824, and says so.
  EXPECT_NE(h.messages.last().text.find("\r\nsample interval 0.8243385 ns written as 0.824 ns: SU holds whole "
                                        "picoseconds in dt"),
            std::string::npos)
      << h.messages.last().text;
  // An existing output and No: nothing is written.
  auto before = std::filesystem::last_write_time(d / "ramac.su");
  h.messages.answer(MsgAnswer::No);
  w->Command1->click();
  EXPECT_EQ(std::filesystem::last_write_time(d / "ramac.su"), before);
  // A zero interval asks for one; a cancelled question writes nothing.
  w->Text4->setText("0");
  w->Text5->setText(QString::fromStdString(d / "zero.su"));
  h.messages.type(std::nullopt);
  w->Command1->click();
  EXPECT_EQ(h.messages.last().text, " Enter the sampling rate (nanoS)");
  EXPECT_FALSE(std::filesystem::exists(d / "zero.su"));
  // A data file without its header.
  std::filesystem::copy_file(dir + "/impdar_ten_col_nogps.rd3", d / "alone.rd3");
  h.dialogs.files.push_back(d / "alone.rd3");
  w->Lit_RAMAC();
  EXPECT_EQ(w->RichTextBox1->toPlainText().toStdString(), " No RAD file available for " + d / "alone.rd3" + "\n");
}

TEST_F(RadarWindows, Dt1ReadsItsHeaderAndConverts) {
  KELD_REQUIRE_TESTDATA(dir, "dt1");
  auto* w = Open<Dt1Window>(17);
  ASSERT_TRUE(w);
  h.dialogs.files.push_back(dir + "/rgpr_cornino_cmp.DT1");
  w->Command1->click();
  EXPECT_EQ(w->Text6->text(), "500");
  EXPECT_EQ(w->Text8->text(), "51");
  EXPECT_EQ(w->Text5->text(), "0.8");
  EXPECT_EQ(w->Text4->text(), "0.49");
  h.dialogs.files.push_back(d / "cmp.su");
  w->Command2->click();  // the output button works
  EXPECT_EQ(w->Text2->text().toStdString(), d / "cmp.su");
  w->Command3->click();
  auto su = ReadSuFile(d / "cmp.su");
  ASSERT_TRUE(su.ok()) << h.messages.last().text;
  ASSERT_EQ(su->size(), 51u);
  EXPECT_EQ((*su)[0].header.ns, 500 - 59);
  EXPECT_EQ((*su)[0].header.dt, 800);
  // Positions every 0.49 do not fit SU's whole-number words: said.
  EXPECT_EQ(h.messages.last().text,
            "OK, Conversion done\r\ntrace positions every 0.49 written rounded to whole numbers: SU's position words "
            "hold whole numbers");
  w->Text2->setText(" ");
  h.messages.clear();
  w->Command3->click();  // an empty output box: nothing, no message
  EXPECT_TRUE(h.messages.shown.empty());
}

TEST_F(RadarWindows, ProfilesCutShortSayFirstWhatWasLeftOutAndNoOk) {
  KELD_REQUIRE_TESTDATA(data, "");
  // RAMAC asked for 12 traces of a file of 10, DT1 for 52 of a file of 51:
  // one closing box each, beginning with the traces left out.
  auto* ramac = Open<RadarFWindow>(12);
  ASSERT_TRUE(ramac);
  h.dialogs.files.push_back(data + "/ramac/impdar_ten_col_nogps.rd3");
  ramac->Lit_RAMAC();
  ramac->Text2->setText("12");
  ramac->Text5->setText(QString::fromStdString(d / "ramac.su"));
  auto* dt1 = Open<Dt1Window>(17);
  ASSERT_TRUE(dt1);
  h.dialogs.files.push_back(data + "/dt1/rgpr_cornino_cmp.DT1");
  dt1->Command1->click();
  dt1->Text8->setText("52");
  dt1->Text2->setText(QString::fromStdString(d / "cmp.su"));
  // Then a run that fails (the output's folder is gone): the bar that showed
  // the last run's progress shows none beside the failure.
  const struct {
    QPushButton* convert;
    QLineEdit* output;
    QProgressBar* bar;
    std::string out, said;
    size_t traces;
  } cases[] = {
      {ramac->Command1, ramac->Text5, ramac->ProgressBar1, d / "ramac.su",
       "Traces 11 to 12 left out: 12 traces asked but the file holds only 10", 10},
      {dt1->Command3, dt1->Text2, dt1->ProgressBar1, d / "cmp.su",
       "Trace 52 left out: 52 traces asked but the file holds only 51", 51},
  };
  for (const auto& k : cases) {
    h.messages.clear();
    k.convert->click();
    ASSERT_EQ(h.messages.shown.size(), 1u) << h.messages.last().text;
    const std::string text = h.messages.last().text;
    EXPECT_EQ(text.rfind(k.said + "\r\n" + k.out + " holds the " + std::to_string(k.traces) + " traces converted", 0), 0u)
        << text;
    EXPECT_EQ(text.find("OK"), std::string::npos) << text;
    EXPECT_EQ(ReadSuFile(k.out)->size(), k.traces);
    ASSERT_GE(k.bar->value(), k.bar->minimum());  // progress shown
    // The next run's question over the old output shows no progress.
    int at_question = 0;
    h.messages.while_shown = [&](const MessageShown&) { at_question = k.bar->value(); };
    h.messages.answer(MsgAnswer::No);
    k.convert->click();
    h.messages.while_shown = nullptr;
    EXPECT_EQ(h.messages.last().text, kOutputExists);
    EXPECT_EQ(at_question, k.bar->minimum() - 1);
    k.output->setText(QString::fromStdString(d / "gone/x.su"));
    k.convert->click();
    EXPECT_EQ(h.messages.last().icon, MsgIcon::Critical) << h.messages.last().text;
    EXPECT_EQ(k.bar->value(), k.bar->minimum() - 1);
  }
}

TEST_F(RadarWindows, AsciiColumnsFromTheQuestions) {
  auto* w = Open<Ascii2SuWindow>(23);
  ASSERT_TRUE(w);
  keld::testing::WriteText(d / "LINE.TXT", "1,2,3,4\r\n5,6,7,8\r\n9,10,11,12\r\n");
  h.dialogs.files.push_back(d / "LINE.TXT");
  h.messages.type("3");
  h.messages.type("100");
  w->Command1->click();
  EXPECT_EQ(w->Text2->text().toStdString(), d / "LINE.SU");
  EXPECT_EQ(w->Text5->text(), "4");
  auto su = ReadSuFile(d / "LINE.SU");
  ASSERT_TRUE(su.ok()) << h.messages.last().text;
  ASSERT_EQ(su->size(), 4u);
  EXPECT_EQ((*su)[1].samples, (std::vector<float>{2, 6, 10}));
  EXPECT_EQ((*su)[1].header.dt, 100);
  EXPECT_EQ(h.messages.last().text, "Conversion OK! " + d / "LINE.SU" + " has been recorded");
  // Radar traces: dt is 1000 x the interval in nanoseconds, nhs 95.
  w->Check1->setChecked(true);
  w->Text4->setText("0.25");
  w->Text2->setText(QString::fromStdString(d / "radar.su"));
  w->Command3->click();
  su = ReadSuFile(d / "radar.su");
  ASSERT_TRUE(su.ok()) << h.messages.last().text;
  EXPECT_EQ((*su)[0].header.dt, 250);
  EXPECT_EQ((*su)[0].header.nhs, 95);
  EXPECT_EQ(h.messages.last().text, "Conversion OK! " + d / "radar.su" + " has been recorded");
  // A seismic interval of 62.5 us: the dt word holds 62 (halves to even), and says so.
  w->Check1->setChecked(false);
  w->Text4->setText("62.5");
  w->Command3->click();
  EXPECT_EQ(ReadSuFile(d / "radar.su")->at(0).header.dt, 62);
  EXPECT_EQ(h.messages.last().text, "Conversion OK! " + d / "radar.su" +
                                        " has been recorded\r\nsample interval 62.5 us written as 62 us: SU holds "
                                        "whole microseconds");
  w->Check1->setChecked(true);
  w->Text4->setText("0.25");
  // More traces than the file holds: refused, nothing written.
  w->Text5->setText("5");
  w->Text2->setText(QString::fromStdString(d / "short.su"));
  w->Command3->click();
  EXPECT_NE(h.messages.last().text.find("fewer than the 15"), std::string::npos) << h.messages.last().text;
  EXPECT_FALSE(std::filesystem::exists(d / "short.su"));
}

// Select's questions and Convert's come before their run: none is on while
// one is up, so that a close under it is dropped and the answer stands (see
// ClosesUnderBoxes); the answers are then converted.
TEST_F(RadarWindows, AsciiColumnsAskEverythingBeforeTheRun) {
  keld::testing::WriteText(d / "LINE.TXT", "1,2,3,4\r\n5,6,7,8\r\n9,10,11,12\r\n");
  auto* w = Open<Ascii2SuWindow>(23);
  ASSERT_TRUE(w);
  const WorkGuard* guard = w->findChild<WorkGuard*>("WorkGuard");
  int questions = 0;
  h.messages.while_shown = [&](const MessageShown& m) {
    if (!m.is_input && m.buttons == MsgButtons::Ok) return;  // what a run says
    ++questions;
    EXPECT_FALSE(guard->running()) << m.text;
  };
  for (const bool select : {true, false}) {
    SCOPED_TRACE(select ? "Select" : "Convert");
    w->Text1->setText(QString::fromStdString(d / "LINE.TXT"));
    w->Text2->setText(QString::fromStdString(d / "LINE.SU"));
    w->Text3->setText("0");
    if (select) h.dialogs.files.push_back(d / "LINE.TXT");
    for (const char* typed : {"3", "4"}) h.messages.type(typed);
    (select ? w->Command1 : w->Command3)->click();
    EXPECT_EQ(questions, select ? 2 : 4);  // samples and rate; samples and "kill this file ?"
    EXPECT_EQ(h.messages.last().text, "Conversion OK! " + d / "LINE.SU" + " has been recorded");
    EXPECT_EQ(ReadSuFile(d / "LINE.SU")->size(), 4u);
  }
  h.messages.while_shown = nullptr;
}

TEST_F(RadarWindows, TraceCountsAre32BitAndTypedOnesBeyondAreRefused) {
  auto* w = Open<Ascii2SuWindow>(23);
  ASSERT_TRUE(w);
  // A long radar profile as rtoaw writes it, 41,600 traces of 2 samples:
  // every trace is taken.
  std::string lines[2];
  for (int t = 0; t < 41600; ++t)
    for (int i : {0, 1}) lines[i] += (t ? "," : "") + std::to_string(t + 100000 * i);
  keld::testing::WriteText(d / "LONG.TXT", lines[0] + "\r\n" + lines[1] + "\r\n");
  h.dialogs.files.push_back(d / "LONG.TXT");
  for (const char* typed : {"2", "100"}) h.messages.type(typed);
  w->Command1->click();
  auto su = ReadSuFile(d / "LONG.SU");
  ASSERT_TRUE(su.ok()) << h.messages.last().text;
  ASSERT_EQ(su->size(), 41600u);
  EXPECT_EQ(su->back().header.tracf, 41600);
  EXPECT_EQ(su->back().samples, (std::vector<float>{41599, 141599}));
  // One value with 512 samples a trace makes no trace: the count is asked.
  keld::testing::WriteText(d / "ONE.TXT", "7\r\n");
  for (const char* typed : {"1000000000000000000000000000000", "99999999999999999999", "2147483648", "-3"}) {
    SCOPED_TRACE(typed);
    h.messages.clear();
    h.dialogs.files.push_back(d / "ONE.TXT");
    h.messages.type("512");
    h.messages.type(typed);
    w->Command1->click();
    EXPECT_EQ(h.messages.last().text, "The number of traces must be between 1 and 2147483647");
    EXPECT_EQ(h.messages.last().title, kTitle);
    EXPECT_EQ(w->Text5->text(), "41600");  // the box keeps what it held
    EXPECT_FALSE(std::filesystem::exists(d / "ONE.SU"));
  }
}

TEST_F(RadarWindows, RadarCountsBeyondTheirWordsNameTheBound) {
  auto* w = Open<RadarFWindow>(12);
  w->Text5->setText(QString::fromStdString(d / "ramac.su"));
  for (auto [box, typed, said] : {std::tuple{w->Text2, "40000", "number of traces 40000 is outside 1 to 32767"},
                                  {w->Text8, "-4e4", "time zero point -4e4 is outside -32768 to 32767"},
                                  {w->Text6, "1e5", "samples per trace 1e5 is outside 1 to 32767"},
                                  {w->Text6, "-5", "samples per trace -5 is outside 1 to 32767"},
                                  {w->Text2, "0", "number of traces 0 is outside 1 to 32767"}}) {
    const QString kept = box->text();
    box->setText(typed);
    w->Command1->click();
    box->setText(kept);
    EXPECT_EQ(h.messages.last().text, std::string("Verify your parameters...\r\nThe ") + said);
  }
}

TEST_F(RadarWindows, GssiInTwoSteps) {
  KELD_REQUIRE_TESTDATA(dir, "dzt");
  auto* w = Open<Dzt2Window>(18);
  ASSERT_TRUE(w);
  w->Command3->click();
  EXPECT_EQ(h.messages.last().text, "rtoaw.exe must be in the same folder as CONVERSION.EXE");
  EXPECT_TRUE(h.launcher.started.empty());
  keld::testing::WriteText(d / "prog/rtoaw", "");
  w->Command3->click();
  w->Command3->click();
  ASSERT_EQ(h.launcher.started.size(), 2u);
  EXPECT_EQ(h.launcher.started[0].program, d / "prog/rtoaw");
  EXPECT_TRUE(h.launcher.started[0].args.empty());
  w->Command1->click();
  auto* ascii = qobject_cast<Ascii2SuWindow*>(h.window->Opened("Option23"));
  ASSERT_TRUE(ascii);

  // Step 1 in our rtoaw window, step 2 in the ASCII window.
  DialogRecorder dialogs;
  MessageRecorder boxes;
  rtoaw::RtoawWindow r(dialogs, boxes);
  dialogs.files.push_back(dir + "/gprpy_FILE____032.DZT");
  r.Command1->click();
  EXPECT_NE(r.Label1->text().indexOf("1040 traces of 512 samples per trace"), -1) << r.Label1->text().toStdString();
  r.Text2->setText(QString::fromStdString(d / "gssi.TXT"));
  r.Command3->click();
  EXPECT_NE(boxes.last().text.find("type 512 into step 2"), std::string::npos) << boxes.last().text;
  h.dialogs.files.push_back(d / "gssi.TXT");
  h.messages.type("512");
  h.messages.type("0.09375");
  ascii->Check1->setChecked(true);
  ascii->Command1->click();
  auto su = ReadSuFile(d / "gssi.SU");
  ASSERT_TRUE(su.ok()) << h.messages.last().text;
  ASSERT_EQ(su->size(), 1040u);
  EXPECT_EQ((*su)[0].header.dt, 94);  // 93.75 ps, said in the result
  EXPECT_EQ(h.messages.last().text, "Conversion OK! " + d / "gssi.SU" +
                                        " has been recorded\r\nsample interval 0.09375 ns written as 0.094 ns: SU "
                                        "holds whole picoseconds in dt");
  auto raw = keld::testing::ReadBytes(dir + "/gprpy_FILE____032.DZT");
  EXPECT_EQ((*su)[700].samples[300], (raw[1024 + 2 * (700 * 512 + 300)] | (raw[1024 + 2 * (700 * 512 + 300) + 1] << 8)) - 32768);
}
