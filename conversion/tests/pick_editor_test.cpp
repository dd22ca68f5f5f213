// The header-word viewer and the text editor driven by their control names:
// words of real SU and SEG-Y files against segyio, the Other mode, and the
// editor's open, find, replace, print to PDF and save.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QPointer>
#include <QPrinter>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

#include <filesystem>
#include <tuple>

#include "common/files.hpp"
#include "conversion/shell/editor_window.hpp"
#include "conversion/shell/pick_window.hpp"
#include "conversion/tests/conversion_fixture.hpp"
#include "platform/qtbase/print_job.hpp"

using namespace keld;
using namespace keld::conversion;
using namespace keld::conversion::testing;
using keld::testing::TempDir;

namespace {
struct PickTest : ::testing::Test {
  TempDir d;
  ConversionHarness h{d.path()};
  PickWindow* w = nullptr;
  void SetUp() override {
    // Clicking Command4 on the start window is what creates the viewer, so every test begins with
    // a PickWindow already open.
    h.window->Command4->click();
    w = qobject_cast<PickWindow*>(h.window->Opened("Command4"));
    ASSERT_TRUE(w);
  }
  // Runs one pick: word is the 1-based header word, while the combo is 0-based, so word 39 selects
  // index 38. segy picks Option2 over Option1, swap sets Check1, and Command2 reads the value into
  // Text3 and its byte position into Text2.
  void Go(const std::string& file, int word, bool segy, bool swap) {
    w->Text1->setText(QString::fromStdString(file));
    (segy ? w->Option2 : w->Option1)->click();
    w->Combo1->setCurrentIndex(word - 1);
    w->Check1->setChecked(swap);
    w->Command2->click();
  }
  // segyio's value of a trace-header field of the first trace (or "" without it).
  std::string Segyio(const std::string& file, const char* field, bool su) {
    std::string out;
    std::string open = su ? "segyio.su.open(sys.argv[1],endian=\"little\",ignore_geometry=True)"
                          : "segyio.open(sys.argv[1],ignore_geometry=True)";
    int rc = keld::testing::RunCommand("/usr/bin/python3 -c 'import segyio,sys\nf=" + open +
                                           "\nprint(f.header[0][segyio.TraceField." + field + "])' " +
                                           keld::testing::ShellQuote(file),
                                       &out, false);
    if (rc != 0) return "";
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
};
// Matches the viewer's sign column: "115" becomes " 115", while "-3" and "" stay unchanged.
std::string Blank(const std::string& v) { return v.empty() || v[0] == '-' ? v : " " + v; }
}  // namespace

TEST_F(PickTest, TheWindowAtStart) {
  EXPECT_EQ(w->windowTitle(), "Pick any header word");
  // The combo holds 79 words, and the default selection is word 39, the sample count.
  EXPECT_EQ(w->Combo1->count(), 79);
  EXPECT_EQ(w->Combo1->currentText(), "39  Number of samples in this trace.");
  EXPECT_TRUE(w->Option1->isChecked());
  EXPECT_TRUE(w->Option4->isChecked());
  EXPECT_FALSE(w->Frame2->isEnabled());
  EXPECT_TRUE(w->Text2->isReadOnly());
  EXPECT_EQ(w->Text2->text(), "0");
  w->Option3->click();
  EXPECT_TRUE(w->Frame2->isEnabled());
  EXPECT_FALSE(w->Combo1->isEnabled());
  EXPECT_FALSE(w->Text2->isReadOnly());
  w->Command3->click();
  // rfind with start position 0 can only match at index 0, so this checks that the help text
  // begins with that line.
  EXPECT_EQ(h.messages.last().text.rfind("How to use this module ? \r\n", 0), 0u);
}

TEST_F(PickTest, WordsOfRealFilesAgreeWithSegyio) {
  KELD_REQUIRE_TESTDATA(su, "su");
  KELD_REQUIRE_TESTDATA(segy, "segy");
  struct Case {
    std::string file;
    int word;
    const char* field;
    bool segy, swap;
    const char* position;
  } cases[] = {
      {su + "/su_sub_i386-segy.sample.su", 39, "TRACE_SAMPLE_COUNT", false, false, " 115"},
      {su + "/su_sub_i386-segy.sample.su", 12, "offset", false, false, " 37"},
      {su + "/su_sub_i386-stly.su", 21, "SourceGroupScalar", false, false, " 71"},
      {su + "/su_demos_shots_static_nmo_w_le.su", 3, "FieldRecord", false, false, " 9"},
      {segy + "/sedaman_ibm.sgy", 39, "TRACE_SAMPLE_COUNT", true, true, " 3715"},
      {segy + "/sedaman_ibm.sgy", 40, "TRACE_SAMPLE_INTERVAL", true, true, " 3717"},
      {segy + "/su_demos_junk.sgy", 39, "TRACE_SAMPLE_COUNT", true, true, " 3715"},
  };
  // Positions are 1-based bytes in the file. A SEG-Y trace header starts after the 3600-byte
  // textual and binary file headers, so word 39 sits at 115 in SU and at 3715 in SEG-Y.
  for (const auto& c : cases) {
    Go(c.file, c.word, c.segy, c.swap);
    EXPECT_EQ(w->Text2->text().toStdString(), c.position) << c.file;
    const std::string want = Segyio(c.file, c.field, !c.segy);
    // GTEST_SKIP ends the whole test at the first case segyio cannot answer, and the later checks
    // are skipped along with it.
    if (want.empty()) GTEST_SKIP() << "segyio is not available";
    EXPECT_EQ(w->Text3->text().toStdString(), Blank(want)) << c.file << " word " << c.word;
  }
  // The picks above leave Option4 checked. Word 1 then reports "Not available" and switches to
  // Option5, and its value still matches segyio's TRACE_SEQUENCE_LINE.
  EXPECT_TRUE(w->Option4->isChecked());
  Go(su + "/su_sub_i386-segy.sample.su", 1, false, true);
  EXPECT_EQ(h.messages.last().text, "Not available");
  EXPECT_TRUE(w->Option5->isChecked());
  EXPECT_EQ(w->Text3->text().toStdString(), Blank(Segyio(su + "/su_sub_i386-segy.sample.su", "TRACE_SEQUENCE_LINE", true)));
  const QString shown = w->Text3->text();
  // Word 72 is refused with "Not possible", and Text3 keeps the previous value rather than being
  // cleared.
  Go(su + "/su_sub_i386-segy.sample.su", 72, false, false);
  EXPECT_EQ(h.messages.last().text, "Not possible");
  EXPECT_EQ(w->Text3->text(), shown);
}

TEST_F(PickTest, OtherModeReadsATypedPositionInsideTheFile) {
  std::string bytes(16, '\0');
  bytes[1] = 0x10;  // position 1: short 4096 (00 10); position 2: 16 (10 00)
  const float half = 0.5f;
  // 0.5f is stored as the little-endian bytes 00 00 00 3F, so read as a 4-byte integer (Option5)
  // it is 1056964608. As a float (Option7) it shows " .5", with no leading zero.
  std::memcpy(&bytes[4], &half, 4);  // position 5
  keld::testing::WriteText(d / "v.bin", bytes);
  w->Text1->setText(QString::fromStdString(d / "v.bin"));
  w->Option3->click();
  struct {
    const char* pos;
    QRadioButton* type;
    const char* want;
  } cases[] = {{"2.5", w->Option4, " 16"}, {"1", w->Option4, " 4096"}, {"3.5", w->Option4, " 0"}, {"5", w->Option7, " .5"},
               {"5", w->Option5, " 1056964608"}, {"1", w->Option6, ""}};
  for (auto c : cases) {
    w->Text2->setText(c.pos);
    c.type->click();
    w->Command2->click();
    EXPECT_EQ(w->Text3->text().toStdString(), c.want) << c.pos;
  }
  h.messages.clear();
  w->Text2->setText("15");
  w->Option5->click();
  w->Command2->click();
  // A 4-byte read at position 15 needs bytes 15 to 18 of a 16-byte file, so it ends in a Critical
  // box.
  EXPECT_EQ(h.messages.last().icon, MsgIcon::Critical);  // runs past the end
  h.messages.clear();
  // A three-character file name makes Command2 do nothing at all, with no box shown.
  w->Text1->setText("abc");
  w->Command2->click();
  EXPECT_TRUE(h.messages.shown.empty());  // a name of 3 characters: nothing
}

namespace {
struct EditorTest : ::testing::Test {
  TempDir d;
  ConversionHarness h{d.path()};
  // Sets the document in shared state and shows the editor through the window context, as the rest
  // of the program does.
  EditorWindow* Open(const std::string& doc) {
    h.state.Editor_Document = doc;
    h.window->context().show("Editor");
    return qobject_cast<EditorWindow*>(h.window->Opened("Editor"));
  }
};
}  // namespace

TEST_F(EditorTest, MissingDocumentAndTheViewersEditButton) {
  EditorWindow* e = Open(d / "none.txt");
  ASSERT_TRUE(e);
  // The text is compared exactly as the window produces it, grammar included.
  EXPECT_EQ(h.messages.last().text, d / "none.txt" + " file does not exists ");
  EXPECT_TRUE(e->RichTextBox1->toPlainText().isEmpty());
  EXPECT_TRUE(e->windowTitle().endsWith(QString::fromStdString("text editor: " + d / "none.txt")));
  EXPECT_EQ(e->Toolbar1->findChild<QAction*>("stop")->toolTip(), "Exit file editor");
  e->Toolbar1_ButtonClick("stop");
  // Flushes the deleteLater of the closed editor, so the later Opened("Editor") finds the new
  // window and not the old one.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // "Edit File" of the viewer opens the file it shows.
  keld::testing::WriteText(d / "LINE1.txt", "sunmo vnmo=1500\n");
  h.window->Command4->click();
  auto* pick = qobject_cast<PickWindow*>(h.window->Opened("Command4"));
  pick->Text1->setText(QString::fromStdString(d / "LINE1.txt"));
  // Command4 of the viewer opens the file named in Text1 in the editor.
  pick->Command4->click();
  auto* e2 = qobject_cast<EditorWindow*>(h.window->Opened("Editor"));
  ASSERT_TRUE(e2);
  EXPECT_EQ(e2->RichTextBox1->toPlainText(), "sunmo vnmo=1500\n");
}

TEST_F(EditorTest, FindGoesToOverlappingMatchesInTurn) {
  const std::string doc = d / "aa.txt";
  keld::testing::WriteText(doc, "xaaaa");
  EditorWindow* e = Open(doc);
  ASSERT_TRUE(e);
  std::vector<int> found;
  for (int k = 0; k < 4; ++k) {
    // Each Find asks for its search text through an input box, so one answer is queued per
    // trigger.
    h.messages.type("aa");
    e->Find->trigger();
    found.push_back(e->RichTextBox1->textCursor().selectionStart());
  }
  // "aa" in "xaaaa" matches at 1, 2 and 3. The fourth search fails, leaves the selection at 3 and
  // beeps once.
  EXPECT_EQ(found, (std::vector<int>{1, 2, 3, 3}));  // the fourth finds nothing
  EXPECT_EQ(h.beeps, 1);
}

TEST_F(EditorTest, FindReplaceSaveAndPrint) {
  const std::string doc = d / "LINE1.txt";
  keld::testing::WriteText(doc, "a velocity then velocity\r\nend velocity\r\n");
  EditorWindow* e = Open(doc);
  ASSERT_TRUE(e);
  std::vector<int> found;
  for (int k = 0; k < 4; ++k) {
    h.messages.type("velocity");
    e->Find->trigger();
    auto c = e->RichTextBox1->textCursor();
    found.push_back(c.hasSelection() ? c.selectionStart() : -1);
  }
  // The CR LF counts as one character in the editor: "velocity" ends at 24, the line break is at
  // 24, and "end " brings the third match to 29.
  EXPECT_EQ(found, (std::vector<int>{2, 16, 29, 29}));
  EXPECT_EQ(h.beeps, 1);  // the last search finds nothing and never wraps
  // Replacement asks two questions, first the text to find and then its replacement, so two
  // answers are queued in that order.
  h.messages.type("velocity");
  h.messages.type("v");
  e->Replacement->trigger();
  EXPECT_EQ(e->RichTextBox1->toPlainText(), "a v then v\nend v\n");
  // A cancelled save writes nothing; a save keeps the document's CR LF.
  h.dialogs.files.push_back(std::nullopt);
  e->save->trigger();
  EXPECT_EQ(keld::testing::ReadText(doc), "a velocity then velocity\r\nend velocity\r\n");
  h.dialogs.files.push_back(doc);
  e->Toolbar1_ButtonClick("save");
  EXPECT_TRUE(h.dialogs.asked.back().confirm_overwrite);  // it asks nothing itself: the dialog asks
  EXPECT_EQ(keld::testing::ReadText(doc), "a v then v\r\nend v\r\n");
  // A folder that cannot be written: the old file stays and the box says why.
  h.dialogs.files.push_back("/proc/version");
  const std::string before = keld::testing::ReadText("/proc/version");
  e->save->trigger();
  EXPECT_EQ(h.messages.last().icon, MsgIcon::Critical);
  EXPECT_NE(h.messages.last().text.find("was not saved"), std::string::npos);
  EXPECT_EQ(keld::testing::ReadText("/proc/version"), before);
  // After the failed save, the editor still names the last file it saved.
  EXPECT_EQ(h.state.Editor_Document, doc);
  // Print: Qt's dialog offers no page range, and the selection only over one.
  const auto qt_dialog = e->print_dialog;
  for (bool selected : {true, false}) {
    std::vector<bool> hidden;
    // The zero-delay timer only fires once exec has started the modal dialog's event loop.
    QTimer::singleShot(0, [&] {  // once the dialog is up
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      for (const char* name : {"printAll", "printRange", "from", "to", "pagesRadioButton", "printSelection"})
        hidden.push_back(dialog->findChild<QWidget*>(name)->isHidden());
      dialog->reject();
    });
    QPrinter printer;
    EXPECT_FALSE(qt_dialog(printer, selected));
    // Only the "all" choice stays visible; the range widgets are always hidden, and the selection
    // choice shows only when a selection exists.
    EXPECT_EQ(hidden, (std::vector<bool>{false, true, true, true, true, !selected}));
  }
  // A PDF file chosen in the dialog is drawn beside its name: one that
  // cannot be made there is said.
  e->print_dialog = [&](QPrinter& p, bool) {
    // The comma operator sets the file name and then returns true. The folder "no" does not exist,
    // so the PDF cannot be created.
    return p.setOutputFileName(QString::fromStdString(d / "no/a.pdf")), true;
  };
  e->Print->trigger();
  EXPECT_EQ(h.messages.last().text, "LINE1.txt could not be printed on the PDF file: " + d / "no/a.pdf" +
                                        ": No such file or directory");
  // What the range says goes to the PDF file chosen in the dialog, or as a
  // PDF of its own whole to the print system under the document's name; the
  // system's answer, or a close meanwhile, is told.
  const std::string refused = "The printer or class is not accepting jobs.";
  const std::tuple<bool, QPrinter::PrintRange, std::string, bool, std::string> rows[] = {
      // to the file, range (over the selection "end v"), the system's answer, whole text printed, said
      {true, QPrinter::AllPages, "", true, ""},
      {true, QPrinter::Selection, "", false, ""},
      {false, QPrinter::Selection, "", false, "LINE1.txt has been printed on the default printer"},
      {false, QPrinter::AllPages, refused, true, "LINE1.txt could not be printed on the default printer: " + refused},
      {false, QPrinter::AllPages, "close", true, "Printing stopped while LINE1.txt was handed to the default "
                                                 "printer: the print system may hold a part of it, see its queue"}};
  // QPointer becomes null when the window is deleted, which lets the end of the test see the
  // deferred destruction.
  QPointer<EditorWindow> alive(e);
  for (const auto& [to_file, range, answer, whole, said] : rows) {
    auto c = e->RichTextBox1->textCursor();
    // After the replacement the text is "a v then v\nend v\n", so positions 11 to 16 select
    // exactly "end v".
    c.setPosition(11);
    c.setPosition(16, QTextCursor::KeepAnchor);
    e->RichTextBox1->setTextCursor(c);
    const auto as_text = [&](const std::string& pdf) {
      keld::testing::RunCommand("pdftotext " + keld::testing::ShellQuote(pdf) + " " + d / "out.txt");
    };
    std::filesystem::remove(d / "out.txt");
    e->print_dialog = [&](QPrinter& p, bool selection) {
      p.setPrintRange(range);
      p.setPageOrder(QPrinter::LastPageFirst);  // "Reverse": the print system reverses the pages
      if (to_file) p.setOutputFileName(QString::fromStdString(d / "out.pdf"));  // a PDF file
      return selection;  // offered
    };
    e->hand_off = [&](const PrintJob& job, const std::function<bool()>& stopped) {
      // The "close" row closes the window during the hand-off. The next line expects the window
      // still to be visible then, so the close waits until the print has returned.
      if (answer == "close") e->close();
      EXPECT_EQ(std::make_tuple(job.title, job.queue, alive->isVisible()), std::make_tuple("LINE1.txt", "", true));
      // The last three arguments built for the print system must be the reverse order option and
      // the job's file.
      const std::vector<std::string> args = LpArguments(job), last{"-o", "outputorder=reverse", job.file};
      EXPECT_EQ(std::vector(args.end() - 3, args.end()), last);
      as_text(job.file);
      return Status::failure(stopped() ? "stopped" : answer);  // "": taken
    };
    h.messages.clear();
    e->Print->trigger();
    // For a chosen PDF file the output is read from out.pdf; otherwise hand_off has already
    // converted the job's file into out.txt.
    if (to_file) as_text(d / "out.pdf");
    const std::string text = keld::testing::ReadText(d / "out.txt");
    EXPECT_NE(text.find("end v"), std::string::npos) << text;
    // whole is false for the Selection rows: only "end v" may appear, without the first line.
    EXPECT_EQ(text.find("a v then v") != std::string::npos, whole) << text;
    EXPECT_EQ(h.messages.shown.empty() ? "" : h.messages.last().text, said);
  }
  // Up to 100 rounds of events let the closed window's print unwind and its deferred delete run.
  for (int i = 0; i < 100 && alive; ++i) {  // the closed window goes once its print has unwound
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_FALSE(alive);
}

TEST_F(EditorTest, RichTextAndBytesSurviveTheEditor) {
  keld::testing::WriteText(d / "seg.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 How to {\\b convert}\\par SEG-Y}");
  EditorWindow* e = Open(d / "seg.rtf");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->RichTextBox1->toPlainText(), "How to convert\nSEG-Y");
  auto c = e->RichTextBox1->textCursor();
  // Position 9 lies inside "convert", which the RTF source sets bold with \b.
  c.setPosition(9);
  EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
  h.dialogs.files.push_back(d / "seg.txt");
  e->save->trigger();
  EXPECT_EQ(keld::testing::ReadText(d / "seg.txt"), "How to convert\nSEG-Y");  // saved without formatting
  e->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Bytes that are not UTF-8, control characters, no-break spaces: unchanged.
  std::string odd;
  // Every byte value 0 to 255, including invalid UTF-8 and control bytes, must come back byte for
  // byte after a save.
  for (int b = 0; b < 256; ++b) odd += static_cast<char>(b);
  odd += "\nend\n";
  keld::testing::WriteText(d / "odd.bat", odd);
  EditorWindow* e2 = Open(d / "odd.bat");
  h.dialogs.files.push_back(d / "odd.bat");
  e2->save->trigger();
  auto back = keld::testing::ReadText(d / "odd.bat");
  EXPECT_EQ(back.size(), odd.size());
  EXPECT_EQ(back, odd);
}
