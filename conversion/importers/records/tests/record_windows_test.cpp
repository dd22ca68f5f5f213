// Each record importer window shown from the start window, driven by its
// control names: select records, convert, and the SU file read back here and
// by segyio as an outside check.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <cstring>
#include <filesystem>
#include <functional>
#include <tuple>

#include "common/files.hpp"
#include "common/su_file.hpp"
#include "common/text.hpp"
#include "conversion/importers/records/abem.hpp"
#include "conversion/importers/records/windows/record_windows.hpp"
#include "conversion/tests/conversion_fixture.hpp"

using namespace keld;
using namespace keld::conversion;
using namespace keld::conversion::testing;
using keld::testing::TempDir;

namespace {
using Buf = std::string;
// Grows the buffer with zero bytes when the write would pass its end, then copies the bytes in
// host order, so gaps between writes stay zero.
void Put(Buf& b, std::size_t at, const void* p, std::size_t n) {
  if (b.size() < at + n) b.resize(at + n, '\0');
  std::memcpy(&b[at], p, n);
}
void Put16(Buf& b, std::size_t at, int16_t v) { Put(b, at, &v, 2); }
void Put32(Buf& b, std::size_t at, int32_t v) { Put(b, at, &v, 4); }

// A record of 3 channels of 4 samples (value 10 c + i) in each format.
Buf Abem() {
  Buf b;
  for (int l = 1; l <= 113; ++l) b += (l == 7 ? "1000" : l == 113 ? "3" : "") + std::string("\r\n");
  b.resize(2048, '\0');
  for (int c = 1; c <= 3; ++c)
    for (int i = 0; i < 4; ++i) Put16(b, 2048 + ((c - 1) * 4 + i) * 2, static_cast<int16_t>(10 * c + i));
  return b;
}
// Each channel's 8 zero bytes come before its samples: channel 1 samples sit at 24..39, channel
// 2's header at 40..47, and sample (2, 0) at 16 + 16 + 16 = 48.
Buf Layout() {  // H 16, T 8, 32-bit integers
  Buf b(16, 'h');
  for (int c = 1; c <= 3; ++c)
    for (int i = 0; i < 4; ++i) Put32(b, 16 + c * 8 + ((c - 1) * 4 + i) * 4, 10 * c + i);
  return b;
}
Buf Es1225() {
  // 100 + 3 * 56 = 268 bytes; each channel takes a 56-byte block whose samples begin at 98 + (c -
  // 1) * 56, so channel 2 starts at byte 154.
  Buf b(100 + 3 * (48 + 8), '\0');
  for (int c = 1; c <= 3; ++c)
    for (int i = 0; i < 4; ++i) Put16(b, 98 + (c - 1) * 56 + i * 2, static_cast<int16_t>(10 * c + i));
  return b;
}
Buf Bison() {
  Buf b = "BISN\r\n";
  for (int l = 2; l <= 18; ++l) b += (l == 15 ? "03" : l == 17 ? "04" : l == 18 ? "1.00" : "xx") + std::string("\r\n");
  b += "\x03\x03";
  const std::size_t h = b.size();
  for (int c = 1; c <= 3; ++c)
    for (int i = 0; i < 5; ++i) Put16(b, h + ((c - 1) * 5 + i) * 2, static_cast<int16_t>(i == 4 ? 0 : 10 * c + i));
  return b;
}
Buf Pasi() {
  Buf b;
  // One CRLF-ended text row per channel, e.g. "20, 21, 22, 23" for channel 2.
  for (int c = 1; c <= 3; ++c)
    for (int i = 0; i < 4; ++i) b += std::to_string(10 * c + i) + (i == 3 ? "\r\n" : ", ");
  return b;
}
Buf Oyo() {
  // 6144 spaces hold fixed-column text fields; the first Put32 past byte 6144 grows the buffer for
  // the 32-bit samples.
  Buf b(6144, ' ');
  auto text = [&](std::size_t at, const char* s) { std::memcpy(&b[at], s, std::strlen(s)); };
  text(2816, "   7");
  text(2866, "   3");
  text(2870, "   4");
  text(2875, "1.000");
  for (int c = 1; c <= 3; ++c)
    for (int i = 0; i < 4; ++i) Put32(b, 6144 + ((c - 1) * 4 + i) * 4, 10 * c + i);
  return b;
}
Buf AmbrogeoDated(const char* date) {
  Buf b;
  for (int l = 1; l <= 37; ++l) b += (l == 5 ? date : l == 8 ? "12" : l == 9 ? "4" : l == 11 ? "1000" : "0") + std::string("\n");
  for (int i = 0; i < 4; ++i)
    for (int k = 1; k <= 24; ++k) b += std::to_string(k <= 3 ? 10 * k + i : 0) + (k == 24 ? "\n" : ",");
  return b;
}
// The default date, which the window reads without a left-out box; the last case's " 15032003" is
// the one it refuses.
Buf Ambrogeo() { return AmbrogeoDated(" 01 02  09"); }

// One window's run: which start-window option opens it, its object name, controls and record, and
// what record 2, channel 2 must look like in the SU file.
struct Case {
  int option;
  const char* window;
  const char* select;  // button that selects the records
  Buf (*record)();
  // Called after the records are selected, to type what the window needs beyond the record itself.
  std::function<void(QWidget*, MessageRecorder&)> fill;  // boxes the header does not give
  int channels;
  int fldr2;  // fldr of the second record's traces
  int dt = 1000;
  // The closing box when it says first what was left out ("@" for the folder).
  const char* left_out = nullptr;
  // Asked over an old output before the run; nullptr: replaced with no word,
  // as Ambrogeo's window does and LCM-12's, whose dialog asks.
  const char* replace = kOutputExists;
  // nullptr types the output into Text2 instead of using a dialog.
  const char* pick_output = "Command4";  // the output dialog's button (Ambrogeo has none)
};

void SetBox(QWidget* w, const char* name, const char* text) { Find<QLineEdit>(w, name)->setText(text); }
}  // namespace

// Each case writes the same record twice, converts both into one SU file, and checks the traces
// both through ReadSuFile and through Python's segyio.
TEST(RecordWindows, EachWindowConvertsTwoRecords) {
  const Case cases[] = {
      {5, "abem", "Command4", Abem, nullptr, 3, 2, 1000, nullptr, kOutputExists, "Command3"},
      {7, "sisforme", "Command5", Layout,
       [](QWidget* w, MessageRecorder&) {
         SetBox(w, "Text3", "3"), SetBox(w, "Text4", "4"), SetBox(w, "Text7", "16"), SetBox(w, "Text8", "8");
         SetBox(w, "Text5", "1000");
         Find<QRadioButton>(w, "Option2")->setChecked(true);
       },
       3, 2},
      {4, "es1225", "Command3", Es1225,
       [](QWidget* w, MessageRecorder&) {
         SetBox(w, "Text3", "3"), SetBox(w, "Text4", "4");
         Find<QComboBox>(w, "Combo1")->setCurrentIndex(0);  // 25 ms over 4 samples
       },
       3, 0, 6250},
      {14, "Bison", "Command5", Bison, nullptr, 3, 0},
      {16, "pasi", "Command5", Pasi,
       [](QWidget* w, MessageRecorder&) { SetBox(w, "Text3", "3"), SetBox(w, "Text4", "4"), SetBox(w, "Text5", "1E3"); },
       3, 2, 1000, nullptr, nullptr},
      {10, "oyo", "Command3", Oyo, nullptr, 3, 7, 1000, nullptr,
       "@/out.su file name already exists, this will will remplaced !"},
      {19, "Ambrogeo", "Command5", Ambrogeo, [](QWidget* w, MessageRecorder&) { SetBox(w, "Text1", "3"); }, 3, 2,
       1000, nullptr, nullptr, nullptr},
      {19, "Ambrogeo", "Command5", [] { return AmbrogeoDated(" 15032003"); },
       [](QWidget* w, MessageRecorder&) { SetBox(w, "Text1", "3"); }, 3, 2, 1000,
       "@/r1.rec line 5 \" 15032003\" is not a date (day 150 of month 32): its traces hold year and day 0\r\n"
       "@/r2.rec line 5 \" 15032003\" is not a date (day 150 of month 32): its traces hold year and day 0\r\n"
       "@/out.su holds the 6 traces converted", nullptr, nullptr},
  };
  // Each case gets its own temporary folder and harness, so no output or queued answer carries
  // over.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.window);
    TempDir d;
    ConversionHarness h(d.path());
    h.Choose(k.option);
    // The harness finds the window by the name "Option" plus the number chosen.
    QWidget* w = h.window->Opened("Option" + std::to_string(k.option));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->objectName(), k.window);
    for (const char* r : {"r1.rec", "r2.rec"}) keld::testing::WriteText(d / r, k.record());
    // Queued answer for the window's multi-file open dialog.
    h.dialogs.multi.push_back(std::vector<std::string>{d / "r1.rec", d / "r2.rec"});
    h.messages.type(std::string(k.option == 10 ? "3" : "1000"));  // oyo's channels, Ambrogeo's rate
    Find<QPushButton>(w, k.select)->click();
    if (k.fill) k.fill(w, h.messages);
    const std::string out = d / "out.su";
    if (k.pick_output) {  // a new name, from a dialog that asks about an old file only where Convert does not
      h.dialogs.files.push_back(out);
      Find<QPushButton>(w, k.pick_output)->click();
      // Exactly one save dialog, and it asks about an old file only when Convert does not, so the
      // user is asked once either way.
      EXPECT_TRUE(h.dialogs.saves == 1 && h.dialogs.asked.back().confirm_overwrite == !k.replace);
    } else {
      SetBox(w, "Text2", out.c_str());
    }
    // An output already exists before every run, so each window meets its replace rule.
    keld::testing::WriteText(out, "old");
    if (k.replace) {  // No (or Cancel) to the question keeps the old output; Yes (OK) below replaces it
      std::string asked = k.replace;
      // "@" stands for the temporary folder, whose path is only known at run time.
      Remplace_Chaine(asked, "@", d.path());
      h.messages.while_shown = [&](const MessageShown& m) {
        // A Yes/No box gets No, an OK/Cancel box gets Cancel; both must leave "old" in place.
        h.messages.answer(m.buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Cancel);
      };
      Find<QPushButton>(w, "Command1")->click();
      h.messages.while_shown = nullptr;
      EXPECT_EQ(h.messages.last().text, asked);
      EXPECT_EQ(keld::testing::ReadText(out), "old");
    }
    Find<QPushButton>(w, "Command1")->click();
    auto su = ReadSuFile(out);
    // Shows the window's last message when the file cannot be read.
    ASSERT_TRUE(su.ok()) << h.messages.last().text;
    if (k.left_out) {
      std::string said = k.left_out;
      Remplace_Chaine(said, "@", d.path());
      EXPECT_EQ(h.messages.last().text, said);
      EXPECT_EQ(h.messages.last().icon, MsgIcon::Exclamation);
    }
    ASSERT_EQ(su->size(), 2u * k.channels);
    // With 3 channels the index is 4: record 1 fills traces 0 to 2, and record 2, channel 2 is
    // trace 4.
    const SuTrace& t = (*su)[k.channels + 1];  // record 2, channel 2
    EXPECT_EQ(t.header.tracf, 2);
    EXPECT_EQ(t.header.fldr, k.fldr2);
    EXPECT_EQ(t.header.ns, 4);
    EXPECT_EQ(t.header.dt, k.dt);
    // Channel 2's values 10 * 2 + i for i = 0..3.
    EXPECT_EQ(t.samples, (std::vector<float>{20, 21, 22, 23}));
    std::string said;
    // segyio reads the little-endian SU file without geometry and prints the trace count, the
    // sample count, and trace 4, sample 1.
    ASSERT_EQ(keld::testing::RunCommand("/usr/bin/python3 -c \"import segyio; f = segyio.su.open('" + out +
                                            "', endian='little', ignore_geometry=True); "
                                            "print(f.tracecount, len(f.samples), f.trace[4][1])\"",
                                        &said),
              0)
        << said;
    // For 3 channels: "6 4 21.0".
    EXPECT_EQ(said, std::to_string(2 * k.channels) + " 4 21.0\n");
  }
}

// 22 copies of the 3-channel record, but the user types 100,000,000 channels, which the file
// cannot hold.
TEST(RecordWindows, AHugeTypedChannelCountIsRefusedAndTheBarHoldsIt) {
  TempDir d;
  ConversionHarness h(d.path());
  h.Choose(5);
  QWidget* w = h.window->Opened("Option5");
  ASSERT_TRUE(w);
  keld::testing::WriteText(d / "r.abm", Abem());
  h.dialogs.multi.push_back(std::vector<std::string>(22, d / "r.abm"));
  Find<QPushButton>(w, "Command4")->click();
  SetBox(w, "Text3", "100000000");
  SetBox(w, "Text2", (d / "out.su").c_str());
  Find<QPushButton>(w, "Command1")->click();
  const std::string said = h.messages.last().text;
  EXPECT_NE(said.find("100000000 channels"), std::string::npos) << said;
  // 2072 is the record's size: a 2048-byte header plus 3 * 4 * 2 sample bytes.
  EXPECT_NE(said.find("holds 2072 bytes"), std::string::npos) << said;
  EXPECT_FALSE(std::filesystem::exists(d / "out.su"));
  // 22 records of 100,000,000 traces pass an int: the bar counts two traces
  // a step, so its end stands for the last trace; the failed run leaves it
  // showing no progress.
  auto* bar = Find<QProgressBar>(w, "ProgressBar1");
  // 22 * 100,000,000 = 2,200,000,000 steps exceed INT_MAX, so scale = 2,200,000,000 /
  // 2,147,483,647 + 1 = 2 and the maximum is 1,100,000,000.
  EXPECT_EQ(bar->maximum(), 1'100'000'000);
  // QProgressBar::reset sets the value to one below the minimum, which a bar shows as empty.
  EXPECT_EQ(bar->value(), bar->minimum() - 1);
}

TEST(RecordWindows, RecordsPastTheNinetyNinthAreSaidLeftOutAndNoOk) {
  TempDir d;
  ConversionHarness h(d.path());
  h.Choose(5);
  QPointer<QWidget> w = h.window->Opened("Option5");
  ASSERT_TRUE(w);
  keld::testing::WriteText(d / "r.abm", Abem());
  // 101 copies of one record: two past the 99 that a run converts.
  h.dialogs.multi.push_back(std::vector<std::string>(101, d / "r.abm"));
  Find<QPushButton>(w, "Command4")->click();
  SetBox(w, "Text2", (d / "out.su").c_str());
  Find<QPushButton>(w, "Command1")->click();
  // The limit is said before the run, then the left-out box takes the place of the closing box.
  EXPECT_EQ(h.messages.texts(),
            (std::vector<std::string>{"Maximum 99 records", "Records 100 to 101 left out: Maximum 99 records\r\n" +
                                                                d / "out.su" + " holds the first 99"}));
  // 99 records of 3 channels each.
  EXPECT_EQ(ReadSuFile(d / "out.su")->size(), 99u * 3);
  QApplication::processEvents();
  EXPECT_TRUE(w && w->isVisible());  // the window closes itself only after a whole conversion
}

TEST(RecordWindows, ACloseDuringTheClosingBoxWaitsForTheConversion) {
  TempDir d;
  ConversionHarness h(d.path());
  h.Choose(5);
  QPointer<QWidget> w = h.window->Opened("Option5");
  ASSERT_TRUE(w);
  keld::testing::WriteText(d / "r1.rec", Abem());
  h.dialogs.multi.push_back(std::vector<std::string>{d / "r1.rec"});
  Find<QPushButton>(w, "Command4")->click();
  SetBox(w, "Text2", (d / "out.su").c_str());
  // Set by the box callback, to prove the closing box was really shown.
  bool during = false;
  h.messages.while_shown = [&](const MessageShown&) {
    // The user, while the box is up: Convert and the selection are off, a
    // close waits for the conversion to end.
    during = true;
    EXPECT_FALSE(Find<QPushButton>(w, "Command1")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(w, "Command4")->isEnabled());
    // The close comes while the conversion still holds the window, so it must stay visible.
    w->close();
    EXPECT_TRUE(w->isVisible());
  };
  Find<QPushButton>(w, "Command1")->click();
  h.messages.while_shown = nullptr;
  EXPECT_TRUE(during);
  // The single 3-channel record is written in full despite the close.
  EXPECT_EQ(ReadSuFile(d / "out.su")->size(), 3u);
  // Pumps events and deferred deletes up to 50 times, until the QPointer shows the window deleted.
  for (int i = 0; i < 50 && w; ++i) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_TRUE(w.isNull());
}

TEST(RecordWindows, AHeaderIsReadFromTheFrontWithTheWholeFileReadersWords) {
  TempDir d;
  const std::string rec = Abem();
  keld::testing::WriteText(d / "r.abm", rec);
  // Reads only the header bytes, yet reports the size of the whole file.
  auto front = ReadFront(d / "r.abm", kAbemHeaderBytes);
  ASSERT_TRUE(front);
  EXPECT_EQ(front->size, static_cast<int64_t>(rec.size()));
  EXPECT_EQ(std::string(front->bytes.begin(), front->bytes.end()), rec.substr(0, kAbemHeaderBytes));
  auto whole = ReadWholeFile(d / "r.abm");
  ASSERT_TRUE(whole);
  // Parsing the front with the file's full size must give the same dt, channel count and ns as
  // parsing the whole file.
  const AbemHeader a = ReadAbemHeader(Bytes(front->bytes.data(), front->bytes.size()), front->size);
  const AbemHeader b = ReadAbemHeader(Bytes(whole->data(), whole->size()));
  EXPECT_EQ(a.dt, b.dt);
  EXPECT_EQ(a.channels, b.channels);
  EXPECT_EQ(a.ns, b.ns);
  ASSERT_TRUE(b.ns);
  // Asking for 100 bytes past the end returns the whole file, not an error.
  auto shorter = ReadFront(d / "r.abm", rec.size() + 100);  // all of a shorter file
  ASSERT_TRUE(shorter);
  EXPECT_EQ(shorter->bytes.size(), rec.size());
  for (const std::string& path : {d / "missing.abm", d.path()}) {  // no such file; a folder
    auto w = ReadWholeFile(path);
    auto f = ReadFront(path, kAbemHeaderBytes);
    ASSERT_FALSE(w);
    ASSERT_FALSE(f);
    // Both readers must fail the same way on a missing file and on a folder.
    EXPECT_EQ(f.error(), w.error());
  }
}

TEST(RecordWindows, QuestionsAfterTheDialogBelongToTheWindowAndACancelAbandonsTheSelection) {
  TempDir d;
  ConversionHarness h(d.path());
  // 7000 bytes of 'x', which the OYO window reads as 0 channels, so it asks.
  keld::testing::WriteText(d / "foreign.org", Buf(7000, 'x'));  // no McSeis fields: 0 channels
  keld::testing::WriteText(d / "r.dta", Ambrogeo());
  for (auto [option, select, file, box] :
       {std::tuple{10, "Command3", "foreign.org", "Text3"}, {19, "Command5", "r.dta", "Text4"}}) {
    h.Choose(option);
    QWidget* w = h.window->Opened("Option" + std::to_string(option));
    const QString before = Find<QLineEdit>(w, box)->text();
    h.dialogs.multi.push_back(std::vector<std::string>{d / file});
    QWidget* owner = nullptr;
    // Records which widget owns the box at the moment it is shown.
    h.messages.while_shown = [&](const MessageShown&) { owner = h.owner; };
    Find<QPushButton>(w, select)->click();  // the question is cancelled
    EXPECT_EQ(owner, w);
    // A cancelled question leaves the box's earlier value.
    EXPECT_EQ(Find<QLineEdit>(w, box)->text(), before);
    EXPECT_EQ(w->findChild<QListWidget*>("List1")->count(), option == 10 ? 0 : 1);  // OYO lists nothing
  }
}

TEST(RecordWindows, AFailedRunLeavesTheBarEmpty) {
  TempDir d;
  ConversionHarness h(d.path());
  h.Choose(16);
  QWidget* w = h.window->Opened("Option16");
  keld::testing::WriteText(d / "r1.asc", Pasi());
  // The second record is too short for 3 channels of 4 samples, so any run that reaches it fails.
  keld::testing::WriteText(d / "r2.asc", "1, 2\n");
  h.dialogs.multi.push_back(std::vector<std::string>{d / "r1.asc", d / "r2.asc"});
  Find<QPushButton>(w, "Command5")->click();
  SetBox(w, "Text3", "3"), SetBox(w, "Text4", "4"), SetBox(w, "Text2", (d / "out.su").c_str());
  auto* bar = Find<QProgressBar>(w, "ProgressBar1");
  // With one record the bar ends at its maximum, 1 * 3 = 3; with two the run fails and reset
  // leaves minimum - 1 = 0.
  for (auto [records, value] : {std::pair{"1", 3}, {"2", 0}}) {  // a whole run; one that fails: reset
    SetBox(w, "Text6", records);
    Find<QPushButton>(w, "Command1")->click();
    EXPECT_EQ(bar->value(), value) << h.messages.last().text;
  }
}
