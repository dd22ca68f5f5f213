// The per-channel ASCII importer window driven by its control names: the
// selection, the information file, the conversion and its refusals.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>

#include "common/files.hpp"
#include "common/su_file.hpp"
#include "conversion/importers/korvan_window.hpp"
#include "conversion/tests/conversion_fixture.hpp"

using namespace keld;
using namespace keld::conversion;
using namespace keld::conversion::testing;
using keld::testing::TempDir;
using keld::testing::WriteText;

namespace {
// Each test opens menu option 6 through the harness and works on the KorvanWindow it opened. SetUp
// writes two records of two channels, each channel four samples, plus the information file
// REC1.ADT.
struct KorvanTest : ::testing::Test {
  TempDir d;
  ConversionHarness h{d.path()};
  KorvanWindow* w = nullptr;
  void SetUp() override {
    h.Choose(6);
    // qobject_cast gives null when the opened window is not a KorvanWindow, and the ASSERT then
    // ends the test before any control is touched.
    w = qobject_cast<KorvanWindow*>(h.window->Opened("Option6"));
    ASSERT_TRUE(w);
    // Two records of two channels; the information file in upper case.
    for (const char* r : {"REC1", "REC2"})
      for (const char* c : {".A01", ".A02"}) WriteText(d / (std::string(r) + c), "1\r\n2\r\n3\r\n4\r\n");
    WriteText(d / "REC1.ADT", "a,b,c,d\r\n2,2,0,2,4,0\r\nx,0,1,2,3,4,5,6\r\n");
  }
  // Reads a line edit's text, found by object name under the window.
  QString Box(const char* name) { return Find<QLineEdit>(w, name)->text(); }
};
}  // namespace

// Checks the defaults shown before any selection or reading.
TEST_F(KorvanTest, TheWindowAsDesigned) {
  EXPECT_EQ(w->windowTitle(), "Korvan to SU ver. 1.2");
  EXPECT_EQ(w->objectName(), "KORVAN");
  EXPECT_EQ(Box("Text5"), "*.SU");
  EXPECT_EQ(Box("Text2"), "24");
  EXPECT_EQ(Box("Text3"), "1");
  EXPECT_EQ(Box("Text8"), "ADT file");
  EXPECT_EQ(w->Command6->text(), "Select ALL channel files");
  EXPECT_EQ(w->Command6->toolTip(), "Select all channel files of all shots !");
  w->Command4->click();
  // rfind at position 0 can only match at the start, so this checks that the help text begins with
  // that heading.
  EXPECT_EQ(h.messages.last().text.rfind("How to convert KORVAN files \r\n", 0), 0u);
  EXPECT_EQ(h.messages.last().title, kTitle);
}

// The harness answers dialogs from queues in order. The multi-file answer goes to the channel
// selection and the single-file answer to the information-file dialog, which Command6 opens
// second.
TEST_F(KorvanTest, SelectReadAndConvert) {
  h.dialogs.multi.push_back(
      std::vector<std::string>{d / "REC1.A01", d / "REC1.A02", d / "REC1.ADT", d / "REC2.A01", d / "REC2.A02"});
  h.dialogs.files.push_back(d / "REC1.ADT");
  w->Command6->click();
  // Five names are picked but only four are listed: the .ADT file is not taken as a channel.
  ASSERT_EQ(w->List1->count(), 4);
  EXPECT_EQ(w->List1->item(0)->text().toStdString(), d / "REC1.A01");  // case kept
  EXPECT_EQ(h.state.Input_File, d / "REC1.A01");
  EXPECT_EQ(h.state.Work_Dir, d.path() + "/");
  ASSERT_EQ(h.dialogs.asked.size(), 2u);
  EXPECT_EQ(h.dialogs.asked[0].title, "KORVAN file selection");
  EXPECT_EQ(h.dialogs.asked[1].title, "KORVAN Info File selection");
  EXPECT_EQ(h.dialogs.asked[1].name, d / "REC1.ADT");  // the companion, found ignoring case
  // These values are filled from reading REC1.ADT after the selection, not typed by the test.
  EXPECT_EQ(Box("Text2"), "2");
  EXPECT_EQ(Box("Text3"), "2");
  EXPECT_EQ(Box("Text7"), "2");
  EXPECT_EQ(Box("Text6"), "4");
  EXPECT_EQ(Box("Text4"), "500");
  // The output name comes from the first record: REC1 plus .SU, in the same folder.
  EXPECT_EQ(Box("Text5").toStdString(), d / "REC1.SU");
  w->Command1->click();
  EXPECT_EQ(h.messages.last().text, "OK Conversion done");
  auto traces = ReadSuFile(d / "REC1.SU");
  ASSERT_TRUE(traces);
  // Two records times two channels gives four traces. The last, index 3, comes from REC2.A02, so
  // both fldr and tracf are 2.
  ASSERT_EQ(traces->size(), 4u);
  EXPECT_EQ(traces->at(3).header.fldr, 2);
  EXPECT_EQ(traces->at(3).header.tracf, 2);
  EXPECT_EQ(traces->at(3).samples, (std::vector<float>{1, 2, 3, 4}));
  // The bar counts converted files, 4 here, and the label keeps the last file named.
  EXPECT_EQ(w->ProgressBar1->value(), 4);
  EXPECT_EQ(w->Label8->text().toStdString(), "Converting " + d / "REC2.A02");

  // Both dialogs of the selection belong to the window.
  EXPECT_EQ(h.owners, (std::vector<ConversionHarness::OwnerChange>{{w, 0, 0}, {nullptr, 2, 0}}));

  // A missing or short channel file is named, nothing is written and the
  // output of the run before stays.
  const std::string before = keld::testing::ReadText(d / "REC1.SU");
  // With one channel file removed, the run must stop with a critical message that names it.
  std::filesystem::remove(d / "REC2.A01");
  w->Command1->click();
  EXPECT_EQ(h.messages.last().icon, MsgIcon::Critical);
  EXPECT_NE(h.messages.last().text.find("REC2.A01"), std::string::npos);
  // Three lines where four samples are expected is refused as short.
  WriteText(d / "REC2.A01", "1\r\n2\r\n3\r\n");
  w->Command1->click();
  EXPECT_EQ(h.messages.last().text, d / "REC2.A01" + " holds 3 of 4 samples: nothing written");
  EXPECT_EQ(keld::testing::ReadText(d / "REC1.SU"), before);
  // After a failure the bar is left one below its minimum.
  EXPECT_EQ(w->ProgressBar1->value(), w->ProgressBar1->minimum() - 1);  // no progress beside the failure
}

// Selecting twice replaces the list instead of appending, so only shot B's two channels remain.
TEST_F(KorvanTest, ASecondChoiceReplacesTheList) {
  // Shot A chosen, then shot B: B's channels are converted under B's name.
  WriteText(d / "REC2.A01", "5\r\n6\r\n7\r\n8\r\n");
  WriteText(d / "REC2.A02", "9\r\n10\r\n11\r\n12\r\n");
  h.dialogs.multi.push_back(std::vector<std::string>{d / "REC1.A01", d / "REC1.A02"});
  h.dialogs.multi.push_back(std::vector<std::string>{d / "REC2.A01", d / "REC2.A02"});
  w->Select_i();
  w->Select_i();
  ASSERT_EQ(w->List1->count(), 2);
  EXPECT_EQ(w->List1->item(0)->text().toStdString(), d / "REC2.A01");
  EXPECT_EQ(h.state.Input_File, d / "REC2.A01");
  w->Text2->setText("2");
  w->Text3->setText("1");
  // The exponent form parses to 500, which then appears as the trace header's dt.
  w->Text4->setText("5E2");  // typed in exponent form
  w->Text6->setText("4");
  w->Text5->setText(QString::fromStdString(d / "REC2.SU"));
  w->Command1->click();
  EXPECT_EQ(h.messages.last().text, "OK Conversion done");
  auto traces = ReadSuFile(d / "REC2.SU");
  ASSERT_TRUE(traces);
  ASSERT_EQ(traces->size(), 2u);
  EXPECT_EQ(traces->at(0).samples, (std::vector<float>{5, 6, 7, 8}));
  EXPECT_EQ(traces->at(0).header.dt, 500);
  EXPECT_EQ(traces->at(1).samples, (std::vector<float>{9, 10, 11, 12}));
}

// A nullopt entry stands for a cancelled dialog.
TEST_F(KorvanTest, RefusalsChangeNothing) {
  // Cancelled dialogs change nothing.
  h.dialogs.multi.push_back(std::nullopt);
  h.dialogs.files.push_back(std::nullopt);
  w->Command6->click();
  EXPECT_EQ(w->List1->count(), 0);
  EXPECT_EQ(Box("Text8"), "ADT file");
  // No sample rate: nothing written.
  WriteText(d / "old.su", "old");
  w->Text5->setText(QString::fromStdString(d / "old.su"));
  w->Command1->click();
  // With the sample rate box still empty, the run is refused before the file count is checked.
  EXPECT_EQ(h.messages.last().text, "Sample rate missing, you must read the ADT file");
  // Fewer files than records x channels.
  w->Text4->setText("500");
  w->Text6->setText("4");
  w->List1->addItem(QString::fromStdString(d / "REC1.A01"));
  w->Command1->click();
  // The defaults still in Text2 and Text3, 24 and 1, multiply to 24 needed files, but only one is
  // listed.
  EXPECT_NE(h.messages.last().text.find("need 24 channel files"), std::string::npos);
  w->Text6->setText("40000");
  w->Command1->click();
  // An oversized sample count is refused, and old.su keeps its content through every refusal.
  EXPECT_EQ(h.messages.last().text, "Samples per trace 40000 is too large");
  EXPECT_EQ(keld::testing::ReadText(d / "old.su"), "old");
  // A missing information file is named.
  w->Text8->setText(QString::fromStdString(d / "none.adt"));
  // Lecture_adt reads the information file named in Text8.
  w->Lecture_adt();
  EXPECT_EQ(h.messages.last().text, d / "none.adt" + " does not exist");
}

TEST_F(KorvanTest, NamesPastTheNinetyNinthAreSaidWhenPicked) {
  // Of 101 picked names, 99 are listed and a single message names the range that was left out.
  h.dialogs.multi.push_back(std::vector<std::string>(101, d / "REC1.A01"));
  w->Select_i();
  EXPECT_EQ(w->List1->count(), 99);
  EXPECT_EQ(h.messages.texts(), (std::vector<std::string>{"Files 100 to 101 left out: at most 99 are taken"}));
}
