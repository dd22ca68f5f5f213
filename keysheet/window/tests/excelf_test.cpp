// The main window: start-up on real and broken files, the range rules of both
// editors, the word selection, the file dialog and the help page.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include "keysheet/window/tests/keysheet_fixture.hpp"

using namespace keld;
using namespace keld::keysheet;
using namespace keld::keysheet::testing;

// Each file in the su test-data folder gets a fresh harness, so no message or count carries over
// from one file to the next. Only segyio_small.su is expected to be refused, with exactly one box
// and no traces, yet the file box shows the path in every case.
TEST(Excelf, StartsOnEveryTestFileAndRefusesBigEndianAndTruncatedOnes) {
  KELD_REQUIRE_TESTDATA(su, "su");
  for (const auto& e : std::filesystem::directory_iterator(su)) {
    KeysheetHarness h;
    Excelf& w = h.start(e.path().string());
    const bool big_endian = e.path().filename() == "segyio_small.su";
    EXPECT_EQ(h.messages.shown.size(), big_endian ? 1u : 0u) << e.path();
    EXPECT_EQ(h.st.Nb_traces > 0, !big_endian) << e.path();
    EXPECT_EQ(w.Text1->text().toStdString(), e.path().string());
  }
  // Cut copies: the ground-roll shot (120 traces of 4240 bytes) at 507800
  // bytes keeps 119 traces and names the cut one as it opens; one cut in its
  // first trace is refused, and the transfer button says why, with no grid.
  const struct { const char* from; size_t size; std::string says; int64_t traces; } cuts[] = {
      {"su_demos_groundroll_raw_le.su", 507800, ": not a whole number of traces (507800 bytes: 119 traces of 1000 "
       "samples, then 3240 bytes of trace 120): its 119 whole traces are used, trace 120 is left out.", 119},
      {"su_tutorial_data.su", 200, ": not an SU file (200 bytes, shorter than one 240-byte trace header)", 0},
  };
  // Each cut copy is the first size bytes of a test-data file. The single box must be that path
  // followed by the expected text, and the count must be the traces left whole: 507800 is 119 ×
  // 4240 + 3240, where 4240 is a 240-byte header plus 1000 four-byte samples.
  for (const auto& c : cuts) {
    KeysheetHarness h;
    keld::testing::WriteText(h.dir / "cut.su", keld::testing::ReadText(su + "/" + c.from).substr(0, c.size));
    h.start(h.dir / "cut.su");
    EXPECT_EQ(h.messages.texts(), std::vector<std::string>{h.dir / "cut.su" + c.says});
    EXPECT_EQ(h.st.Nb_traces, c.traces);
    h.messages.clear();
    // With the boxes cleared, the transfer button opens a grid only when whole traces remain;
    // otherwise it shows one box and nothing else.
    h.window->Command2_Click();
    EXPECT_EQ(h.window->grid_window() != nullptr, c.traces > 0);
    EXPECT_EQ(h.messages.shown.size(), c.traces > 0 ? 0u : 1u);
  }
}

// On 300 traces the last box stays 120 above the first. A start of 250 is pulled back to 180 so
// that 180 to 300 fits inside the file.
TEST(Excelf, GridRangeRules) {
  KeysheetHarness h;
  Excelf& w = h.start(h.su("t300.su", 300, 10));
  EXPECT_EQ(h.st.Nb_traces, 300);
  EXPECT_EQ(w.Text2->text(), "1");
  EXPECT_EQ(w.Text3->text(), "121");
  EXPECT_FALSE(w.Text3->isEnabled());
  Type(w.Text2, "250");
  EXPECT_EQ(w.Text2->text(), "180");
  EXPECT_EQ(w.Text3->text(), "300");

  // With only 48 traces no start but 1 leaves room for a full range, so 40 falls back to 1 and the
  // end stays at 48.
  KeysheetHarness h48;
  Excelf& w48 = h48.start(h48.su("t48.su", 48, 10));
  EXPECT_EQ(w48.Text3->text(), "48");
  Type(w48.Text2, "40");
  EXPECT_EQ(w48.Text2->text(), "1");
  EXPECT_EQ(w48.Text3->text(), "48");
}

// In spreadsheet mode the last box is enabled and starts at the file's last trace. A first trace
// past the file comes back as 76, and a last one past it as 100.
TEST(Excelf, SpreadsheetRangeRulesAndWordSelection) {
  KeysheetHarness h;
  Excelf& w = h.start(h.su("t100.su", 100, 10));
  w.Option1->click();
  EXPECT_EQ(w.Command2->text(), "Header Value to EXCEL");
  EXPECT_EQ(w.Text3->text(), "100");
  EXPECT_TRUE(w.Text3->isEnabled());
  EXPECT_TRUE(w.Combo1->isHidden());  // All is ticked
  Type(w.Text2, "150");
  EXPECT_EQ(w.Text2->text(), "76");
  Type(w.Text3, "500");
  EXPECT_EQ(w.Text3->text(), "100");

  // Unticking All shows the word list. Choosing the option again must refill it rather than append
  // to it, which leaves 86 entries.
  w.Check1->click();
  EXPECT_FALSE(w.Combo1->isHidden());
  w.Option1->click();  // filled again, never twice over
  ASSERT_EQ(w.Combo1->count(), 86);
  EXPECT_EQ(w.Combo1->itemText(75).left(3), "76 ");
  // Indices count from 0, so 4 and 11 pick words 5 and 12. Picking 4 again repeats 5 in the text
  // box, but Mot_choisi only holds 1 for chosen words, and word 6 stays 0.
  w.Combo1_Click(4);
  w.Combo1_Click(11);
  w.Combo1_Click(4);
  EXPECT_EQ(w.Text4->text(), "  5, 12, 5,");
  EXPECT_EQ(h.st.Mot_choisi[5], 1);
  EXPECT_EQ(h.st.Mot_choisi[12], 1);
  EXPECT_EQ(h.st.Mot_choisi[6], 0);

  // Back in grid mode the first trace returns to 1 and the last box is disabled again.
  w.Option2->click();
  EXPECT_EQ(w.Command2->text(), "Header Value to GRID");
  EXPECT_EQ(w.Text2->text(), "1");
  EXPECT_EQ(w.Text3->text(), "100");
  EXPECT_FALSE(w.Text3->isEnabled());
}

TEST(Excelf, FileDialogCancelledChangesNothingAndChosenFileIsSummed) {
  KeysheetHarness h;
  Excelf& w = h.start(h.su("a.su", 48, 10));
  // A nullopt answer stands for a cancelled dialog. It must leave the file, the count and the
  // layout as they were.
  h.dialogs.files.push_back(std::nullopt);
  w.Command1->click();
  ASSERT_EQ(h.dialogs.asked.size(), 1u);
  EXPECT_EQ(h.dialogs.asked[0].title, "Visual_KELD File selection");
  EXPECT_EQ(h.dialogs.asked[0].filter, "Seismic Unix (SU)|*.SU|All files|*.*|");
  EXPECT_TRUE(h.dialogs.asked[0].must_exist);
  EXPECT_EQ(w.Text1->text().toStdString(), h.dir / "data/a.su");
  EXPECT_EQ(h.st.Nb_traces, 48);

  // The helper's arguments give b.su 300 traces of 20 samples at dt 500, and the grid range again
  // ends at 121.
  h.dialogs.files.push_back(h.su("b.su", 300, 20, 500));
  w.Command1->click();
  EXPECT_EQ(w.Text1->text().toStdString(), h.dir / "data/b.su");
  EXPECT_EQ(h.st.ns, 20);
  EXPECT_EQ(h.st.dt, 500);
  EXPECT_EQ(h.st.Nb_traces, 300);
  EXPECT_EQ(w.Text3->text(), "121");
}

// An empty start leaves a single space in the file box. With no file, the transfer button stays
// silent.
TEST(Excelf, HelpPageOpensOrIsNamedAsMissing) {
  KeysheetHarness h;
  Excelf& w = h.start("");
  EXPECT_EQ(w.Text1->text(), " ");
  w.Command2_Click();  // no file: nothing happens
  EXPECT_TRUE(h.messages.shown.empty());
  // With no help page, the box names the file. Once the page is written, F1 opens it through the
  // launcher instead.
  w.Command5->click();
  ASSERT_EQ(h.messages.shown.size(), 1u);
  EXPECT_NE(h.messages.last().text.find("keysheet_help.html"), std::string::npos);
  keld::testing::WriteText(h.dir / "prog/keysheet_help.html", "<html></html>");
  QTest::keyClick(&w, Qt::Key_F1);
  ASSERT_EQ(h.launcher.opened.size(), 1u);
  EXPECT_EQ(h.launcher.opened[0], h.dir / "prog/keysheet_help.html");
}

// A file with a trace of another length anywhere, the last one too, is
// refused as it is opened, with one box naming that trace, whichever way it
// is chosen; the file shown before stays, with its range; at start-up the
// range shows no trace. A cut last trace is not counted.
TEST(Excelf, AFileWithATraceOfAnotherLengthIsRefusedOnceAsItIsOpened) {
  const struct {
    std::vector<int> ns;
    const char* fault;
  } files[] = {
      {{100, 100, 50, 100, 100}, "trace 3 has 50 samples, the first trace 100"},
      {{100, 100, 100, 100, 50}, "trace 5 has 50 samples, the first trace 100"},
  };
  // Each bad file is tried three ways: from the command line, through the main window's file
  // button, and by a double-click on the grid's file box.
  enum Way { kCommandLine, kFileButton, kGridDialog };
  for (const auto& f : files)
    for (Way way : {kCommandLine, kFileButton, kGridDialog}) {
      SCOPED_TRACE(f.fault + std::string(" way ") + std::to_string(way));
      KeysheetHarness h;
      const std::string bad = h.dir / "data/bad.su", good = h.su("good.su", 5, 100);
      keld::testing::WriteText(bad, keld::testing::SuOfLengths(f.ns));
      h.start(way == kCommandLine ? bad : good);
      if (way == kFileButton) {
        h.dialogs.files.push_back(bad);
        h.window->Command1->click();
      } else if (way == kGridDialog) {
        Grille& g = h.grid();
        h.dialogs.files.push_back(bad);
        QTest::mouseDClick(g.Text1, Qt::LeftButton);
        // The grid keeps the good file it was showing.
        EXPECT_EQ(g.Fichier_SU, good);
      }
      EXPECT_EQ(h.messages.texts(),
                std::vector<std::string>{bad + ": not an SU file of fixed trace length (" + f.fault + ")"});
      // A command-line start loads nothing, so the count and the last box read 0. The other two
      // ways keep the good file's 5 traces.
      EXPECT_EQ(h.st.Nb_traces, way == kCommandLine ? 0 : 5);
      EXPECT_EQ(h.window->Text2->text(), "1");
      EXPECT_EQ(h.window->Text3->text(), way == kCommandLine ? "0" : "5");
    }
  std::string cut = keld::testing::SuOfLengths({100, 100, 100, 100, 100});
  // A trace of 100 samples takes 640 bytes, so 4 × 640 + 300 gives four whole traces and 300 bytes
  // of a fifth, 2860 bytes in all.
  cut.resize(4 * 640 + 300);
  for (Way way : {kCommandLine, kFileButton, kGridDialog}) {
    SCOPED_TRACE("a cut last trace, way " + std::to_string(way));
    KeysheetHarness h;
    keld::testing::WriteText(h.dir / "data/cut.su", cut);
    h.start(way == kCommandLine ? h.dir / "data/cut.su" : h.su("good.su", 5, 100));
    // The dialog answer is queued every time, but only the button and the grid ways ask for it.
    h.dialogs.files.push_back(h.dir / "data/cut.su");
    if (way == kFileButton) h.window->Command1->click();
    if (way == kGridDialog) QTest::mouseDClick(h.grid().Text1, Qt::LeftButton);
    EXPECT_EQ(h.messages.texts(), std::vector<std::string>{h.dir / "data/cut.su" +
                                                           ": not a whole number of traces (2860 bytes: 4 traces of "
                                                           "100 samples, then 300 bytes of trace 5): its 4 whole "
                                                           "traces are used, trace 5 is left out."});
    EXPECT_EQ(h.st.Nb_traces, 4);
    EXPECT_EQ(h.window->Text3->text(), "4");
  }
}
