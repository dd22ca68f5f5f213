// rtoaw: the DZT header of each test file against the numbers its README
// gives, every channel and sample width on files written here, the two
// steps of the GSSI road (DZT to text, text to SU) on real files, a file cut
// short, and its window's run (and seg2su's) closed midway or as its output is
// committed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <filesystem>
#include <limits>
#include <tuple>

#include "common/bytes.hpp"
#include "common/testing/file_rights.hpp"
#include "common/testing/testsupport.hpp"
#include "common/testing/wait_until.hpp"
#include "conversion/importers/columns_run.hpp"
#include "conversion/importers/records/tests/collect_traces.hpp"
#include "conversion/rtoaw/dzt.hpp"
#include "conversion/rtoaw/rtoaw_window.hpp"
#include "platform/qtbase/testing/queued_input.hpp"
#include "platform/qtbase/work_guard.hpp"
#include "sutools/seg2su_window.hpp"

using namespace keld;
using namespace keld::rtoaw;
namespace kt = keld::testing;

namespace {
// A DZT file of `channels` x `scans` scans of `samples` samples of `bits`
// bits: sample i of scan s of channel c holds c * 1000 + s * 10 + i (8 and 16
// bits stored unsigned about the middle of their range, 32 bits signed).
std::vector<uint8_t> Dzt(int bits, int channels, int scans, int samples) {
  std::vector<uint8_t> b(1024 * static_cast<size_t>(channels), 0);
  put_u16le(&b[0], 0x00FF);
  put_u16le(&b[2], 1024);
  put_u16le(&b[4], static_cast<uint16_t>(samples));
  put_u16le(&b[6], static_cast<uint16_t>(bits));
  put_f32le(&b[26], 20.0f);
  put_u16le(&b[52], static_cast<uint16_t>(channels));
  const int64_t mid = bits == 32 ? 0 : int64_t{1} << (bits - 1);
  for (int s = 0; s < scans; ++s)
    for (int c = 0; c < channels; ++c)
      for (int i = 0; i < samples; ++i) {
        const uint64_t v = static_cast<uint64_t>(mid + c * 1000 + s * 10 + i - (bits == 8 ? 1000 * c + 5 * s : 0));
        for (int k = 0; k < bits / 8; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
      }
  return b;
}
}  // namespace

TEST(Dzt, RealFilesAsTheirReadmeDescribesThem) {
  KELD_REQUIRE_TESTDATA(dir, "dzt");
  struct F { const char* file; int64_t scans; double range; };
  for (const F& f : {F{"rgpr_datacube_FILE____001.DZT", 451, 50}, F{"gprpy_FILE____032.DZT", 1040, 48}}) {
    SCOPED_TRACE(f.file);
    auto bytes = keld::testing::ReadBytes(dir + "/" + f.file);
    std::span<const uint8_t> b(bytes.data(), bytes.size());
    auto h = ReadDztHeader(b);
    ASSERT_TRUE(h.ok()) << h.error();
    EXPECT_EQ(h->samples, 512);
    EXPECT_EQ(h->bits, 16);
    EXPECT_EQ(h->channels, 1);
    EXPECT_EQ(h->data_offset, 1024);
    EXPECT_EQ(h->scans, f.scans);
    EXPECT_DOUBLE_EQ(h->range_ns, f.range);
    EXPECT_EQ(h->antenna, "400MHz");
    // Step 1 then step 2: the SU samples are the file's, signed about 32768.
    const std::string text = DztColumnsText(b, *h, 0);
    conversion::ColumnValues values;
    ASSERT_TRUE(values.feed(text) && values.end());
    EXPECT_EQ(conversion::ColumnTraces(values.count(), h->samples), f.scans);
    auto su = conversion::testing::Collect(
        conversion::ReadColumnsRecord, conversion::Bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
        std::string("f"), conversion::ColumnParams{h->samples, static_cast<int>(f.scans), 100, true});
    ASSERT_TRUE(su) << su.error().what;
    for (int64_t s : {int64_t{0}, f.scans / 2, f.scans - 1})
      for (int i : {0, 2, 255, 511})
        EXPECT_EQ((*su)[s].samples[i],
                  static_cast<int>(get_u16le(bytes.data() + 1024 + 2 * (s * 512 + i))) - 32768);
  }
}

TEST(Dzt, EveryWidthAndChannel) {
  for (int bits : {8, 16, 32}) {
    SCOPED_TRACE(bits);
    auto b = Dzt(bits, 2, 3, 4);
    auto h = ReadDztHeader(b);
    ASSERT_TRUE(h.ok()) << h.error();
    EXPECT_EQ(h->data_offset, 2048);
    EXPECT_EQ(h->scans, 3);
    EXPECT_DOUBLE_EQ(h->interval_ns(), 5);
    if (bits != 8) {
      EXPECT_EQ(DztSample(b, *h, 1, 2, 3), 1023);
      EXPECT_EQ(DztColumnsText(b, *h, 0), "0,10,20\n1,11,21\n2,12,22\n3,13,23\n");
    } else {
      EXPECT_EQ(DztSample(b, *h, 1, 2, 3), 13);
    }
  }
  EXPECT_EQ(ChannelFileName("/a/line.txt", 1, 2), "/a/line_ch2.txt");
  EXPECT_EQ(ChannelFileName("/a.b/line", 0, 2), "/a.b/line_ch1");
  EXPECT_EQ(ChannelFileName("/a/line.txt", 0, 1), "/a/line.txt");
}

TEST(Dzt, SampleValuesFromTheirBytes) {
  // Each sample's bytes as the file holds them (little-endian) and the value
  // a radar reader gives: unsigned about the middle for 8 and 16 bits, two's
  // complement for 32 bits.
  struct Case {
    int bits;
    std::vector<uint8_t> bytes;
    int64_t value;
  };
  const Case cases[] = {
      {8, {0x80}, 0},
      {8, {0x00}, -128},
      {8, {0xFF}, 127},
      {8, {0x85}, 5},
      {16, {0x00, 0x80}, 0},
      {16, {0x00, 0x00}, -32768},
      {16, {0xFF, 0xFF}, 32767},
      {16, {0x2C, 0x7F}, -212},
      {32, {0x00, 0x00, 0x00, 0x00}, 0},
      {32, {0xE8, 0x03, 0x00, 0x00}, 1000},
      {32, {0x18, 0xFC, 0xFF, 0xFF}, -1000},
      {32, {0xFF, 0xFF, 0xFF, 0xFF}, -1},
      {32, {0xFF, 0xFF, 0xFF, 0x7F}, 2147483647},
      {32, {0x00, 0x00, 0x00, 0x80}, -2147483648LL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " bits, expected " + std::to_string(c.value));
    std::vector<uint8_t> b = Dzt(c.bits, 1, 0, 1);
    b.insert(b.end(), c.bytes.begin(), c.bytes.end());
    auto h = ReadDztHeader(b);
    ASSERT_TRUE(h.ok()) << h.error();
    EXPECT_EQ(DztSample(b, *h, 0, 0, 0), c.value);
    EXPECT_EQ(DztColumnsText(b, *h, 0), std::to_string(c.value) + "\n");
  }
}

TEST(Dzt, DamagedHeadersAreRefused) {
  auto good = Dzt(16, 1, 2, 8);
  for (size_t cut : {size_t{0}, size_t{500}, size_t{1024}, size_t{1024 + 15}})
    EXPECT_FALSE(ReadDztHeader(std::span<const uint8_t>(good.data(), cut)).ok()) << cut;
  auto odd = good;
  put_u16le(&odd[6], 12);
  EXPECT_NE(ReadDztHeader(odd).error().find("12 bits"), std::string::npos);
  odd = good;
  put_u16le(&odd[52], 0);
  EXPECT_FALSE(ReadDztHeader(odd).ok());
  // Refused with what is wrong, never shown as a range of -inf ns; a profile
  // recorded in time has 0 scans per metre.
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const std::string outside =
      "puts the data at byte 921600, outside the file of " + std::to_string(good.size()) + " bytes";
  for (auto [at, v, said] : {std::tuple<int, float, std::string>{2, 900.0f, outside},
                             {2, 0.0f, "puts the data at byte 0, inside the header's first 128 bytes"},
                             {26, -inf, "gives a time range of -Infinity ns, where a number above 0 is needed"},
                             {10, nan, "gives NaN scans per second, where a number of 0 or more is needed"},
                             {14, -2.0f, "gives -2 scans per metre, where a number of 0 or more is needed"},
                             {14, 0.0f, ""}}) {
    odd = good;
    at == 2 ? put_u16le(&odd[2], static_cast<uint16_t>(v)) : put_f32le(&odd[at], v);
    EXPECT_EQ(ReadDztHeader(odd).error(), said.empty() ? "" : std::string("the DZT header ") + said);
  }
}

TEST(Dzt, TheProgramWritesOneFilePerChannel) {
  keld::testing::TempDir d;
  auto b = Dzt(16, 2, 3, 4);
  keld::testing::WriteText(d / "two.DZT", std::string(b.begin(), b.end()));
  std::string out;
  const std::string prog = keld::testing::ShellQuote(keld::testing::BinDir() + "/rtoaw");
  ASSERT_EQ(keld::testing::RunCommand(prog + " " + keld::testing::ShellQuote(d / "two.DZT") + " " +
                                          keld::testing::ShellQuote(d / "two.txt"),
                                      &out),
            0)
      << out;
  EXPECT_NE(out.find("3 traces of 4 samples per trace"), std::string::npos) << out;
  EXPECT_EQ(keld::testing::ReadText(d / "two_ch2.txt"), "1000,1010,1020\n1001,1011,1021\n1002,1012,1022\n1003,1013,1023\n");
  keld::testing::WriteText(d / "cut.DZT", std::string(b.begin(), b.begin() + 2060));
  EXPECT_NE(keld::testing::RunCommand(prog + " " + keld::testing::ShellQuote(d / "cut.DZT") + " " +
                                          keld::testing::ShellQuote(d / "cut.txt"),
                                      &out),
            0);
  EXPECT_NE(out.find("no whole scan"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(d / "cut.txt"));
  // Scans of 2 channels x 4 samples x 2 bytes, the third 3 bytes short: the
  // two whole scans are written, the third named, and the status is 1.
  keld::testing::WriteText(d / "cut.DZT", std::string(b.begin(), b.end() - 3));
  EXPECT_EQ(kt::RunCommand("(" + prog + " " + kt::ShellQuote(d / "cut.DZT") + " " + kt::ShellQuote(d / "cut.txt") +
                               " 2>&1 >/dev/null)", &out), 1);
  EXPECT_EQ(out, "rtoaw: " + d / "cut.DZT" + ": scan 3 left out, cut after 13 of its 16 bytes\n");
  EXPECT_EQ(keld::testing::ReadText(d / "cut_ch2.txt"), "1000,1010\n1001,1011\n1002,1012\n1003,1013\n");
  // The second channel's name taken meanwhile (a folder): the first keeps
  // its old text, and nothing is left beside them.
  const auto count = [&] { return std::distance(std::filesystem::directory_iterator(d.path()), {}); };
  kt::WriteText(d / "cut_ch1.txt", "old");
  const auto files = count();
  EXPECT_FALSE(ConvertDzt(d / "cut.DZT", d / "cut.txt", nullptr, [&](int64_t done, int64_t all) {
    return done < all || (std::filesystem::remove(d / "cut_ch2.txt") && std::filesystem::create_directory(d / "cut_ch2.txt"));
  }));
  EXPECT_EQ(kt::ReadText(d / "cut_ch1.txt"), "old");
  EXPECT_EQ(count(), files);
}

// rtoaw's and seg2su's windows over an old output, Yes to "Replace it?": closed
// by EXIT or the close box two steps into 10,000 scans or 400 SEG-2 files,
// they stop, keep the old output, say so and go; 345 scans, the last 3 bytes
// short, are written but that scan, which is said first. Of two channels the
// question and the stop name the files of each channel.
TEST(Dzt, TheWindowsStopWhenClosedAndNameACutScan) {
  KELD_REQUIRE_TESTDATA(seg2, "seg2");
  kt::TempDir d;
  const std::string in = d / "in.DZT", out = d / "out.txt", shot = seg2 + "/su_thirdparty_329.dat";
  const std::string stopped = "Conversion stopped: " + out + " kept as it was";
  const struct { int scans, cut; const char* closer; std::string box, old = ""; } rows[] = {
      {10000, 0, "EXIT", stopped},
      {5000, 0, "EXIT of two channels",
       "Conversion stopped: " + d / "out_ch1.txt" + " kept as it was\n" + d / "out_ch2.txt" + " not written",
       d / "out_ch1.txt"},
      {0, 0, "close box", stopped},  // seg2su
      {345, 3, "", in + ": scan 345 left out, cut after 1021 of its 1024 bytes\n" + out +
                       "\nhas been recorded without it: 344 traces of 512 samples per trace (type 512 into step 2), "
                       "sample interval 0.039062 ns"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.closer);
    const std::string old = r.old.empty() ? out : r.old;
    const auto b = Dzt(16, r.old.empty() ? 1 : 2, r.scans, 512);
    kt::WriteText(in, std::string(b.begin(), b.end() - r.cut));
    kt::WriteText(old, "old");
    DialogRecorder dialogs;
    MessageRecorder msg;
    std::unique_ptr<QWidget> w;
    if (r.scans) w = std::make_unique<rtoaw::RtoawWindow>(dialogs, msg), dialogs.files.push_back(in);
    else w = std::make_unique<sutools::Seg2suWindow>(dialogs, msg), dialogs.multi.push_back(std::vector(400, shot));
    w->show();
    w->findChild<QPushButton*>("Command1")->click();
    w->findChild<QLineEdit*>(r.scans ? "Text2" : "Text1")->setText(QString::fromStdString(out));
    msg.answer(MsgAnswer::Yes);
    bool run_under_question = true;  // the question comes before the run
    msg.while_shown = [&](const MessageShown& m) {
      if (m.text.ends_with("Replace it?")) run_under_question = w->findChild<WorkGuard*>("WorkGuard")->running();
    };
    bool acted = false;
    QTimer t;
    QObject::connect(&t, &QTimer::timeout, [&] {
      if (acted || !*r.closer || w->findChild<QProgressBar*>("ProgressBar1")->value() < 2) return;
      acted = true;
      for (auto* c : w->findChildren<QPushButton*>()) EXPECT_EQ(c->isEnabled(), c->objectName() == "Command4");
      QCloseEvent close;
      r.scans ? w->findChild<QPushButton*>("Command4")->click()
              : (void)QApplication::sendEvent(w->windowHandle(), &close);
      EXPECT_TRUE(w->isVisible());  // held until the run has unwound
    });
    t.start(2);
    w->findChild<QPushButton*>("Command3")->click();
    EXPECT_EQ(msg.texts(), (std::vector<std::string>{old + " already exists. Replace it?", r.box}));
    EXPECT_FALSE(run_under_question);
    if (!*r.closer) {  // sample 511 of scan 344, from 1: 343 * 10 + 511 as Dzt() writes it
      EXPECT_EQ(kt::ReadText(out).substr(kt::ReadText(out).rfind(',')), ",3941\n");
      continue;
    }
    EXPECT_TRUE(acted);
    EXPECT_TRUE(kt::WaitUntil([&] { return QApplication::processEvents(), !w->isVisible(); }));
    EXPECT_EQ(kt::ReadText(old), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.path()), {}), 2);
    std::filesystem::remove(old);
  }
}

// EXIT pressed while the finished output is committed, under a box that
// blocks the window as a real one does: the press is taken at the run's last
// step, the output said recorded, and the window goes once the box is answered.
TEST(Dzt, AnExitPressedAsTheOutputIsCommittedIsNotLostUnderTheBox) {
  KELD_REQUIRE_TESTDATA(seg2, "seg2");
  kt::TempDir d;
  const auto b = Dzt(16, 1, 4, 8);
  kt::WriteText(d / "in.DZT", std::string(b.begin(), b.end()));
  for (const bool dzt : {true, false}) {
    SCOPED_TRACE(dzt ? "rtoaw" : "seg2su");
    DialogRecorder dialogs;
    MessageRecorder msg;
    std::unique_ptr<QWidget> w;
    if (dzt) w = std::make_unique<rtoaw::RtoawWindow>(dialogs, msg), dialogs.files.push_back(d / "in.DZT");
    else w = std::make_unique<sutools::Seg2suWindow>(dialogs, msg),
         dialogs.multi.push_back({{seg2 + "/su_thirdparty_329.dat"}});
    w->show();
    w->findChild<QPushButton*>("Command1")->click();
    w->findChild<QLineEdit*>(dzt ? "Text2" : "Text1")->setText(QString::fromStdString(d / "out"));
    QObject::connect(w->findChild<WorkGuard*>("WorkGuard"), &WorkGuard::at_last_step,
                     [&] { kt::PostClick(w->findChild<QPushButton*>("Command4")); });
    msg.while_shown = [&](const MessageShown&) { kt::ModalBox(w.get()); };
    w->findChild<QPushButton*>("Command3")->click();
    EXPECT_NE(msg.last().text.find("has been recorded"), std::string::npos) << msg.last().text;
    EXPECT_TRUE(kt::WaitUntil([&] { return QApplication::processEvents(), !w->isVisible(); }));
  }
}

// Channel files that lead to one file (a link between their names) or to the
// input, or an old one the user may not write, or another user's link:
// refused before anything is written, by the conversion the command line
// runs and by the window before it asks to replace anything. Root loses its file override for the while.
TEST(Dzt, ChannelFilesThatAreOneFileTheInputOrNotWritableAreRefused) {
  kt::TempDir d;
  const std::string in = d / "two.DZT", ch1 = d / "two_ch1.txt", ch2 = d / "two_ch2.txt";
  const auto b = Dzt(16, 2, 3, 4);
  kt::WriteText(in, std::string(b.begin(), b.end()));
  const struct { const char* what; std::function<void()> make; std::string out, refusal; } rows[] = {
      {"a link between them", [&] { kt::WriteText(ch2, "old 2"), std::filesystem::create_symlink("two_ch2.txt", ch1); },
       d / "two.txt", ch1 + " and " + ch2 + " are one file: each channel needs its own"},
      {"a link to the input", [&] { std::filesystem::create_symlink("two.DZT", d / "in_ch2.txt"); }, d / "in.txt",
       "Same Input / Output"},
      {"not writable", [&] { kt::WriteText(ch1, "old 1"), std::filesystem::permissions(ch1, std::filesystem::perms(0444)); },
       d / "two.txt", ch1 + ": Permission denied"},
      // In a folder others may write, to a file of the user's: not followed.
      {"another user's link", [&] {
         kt::WriteText(d / "mine", "mine"), std::filesystem::create_symlink(d / "mine", ch1);
         (void)::lchown(ch1.c_str(), 4321, 4321), ::chmod(d.path().c_str(), 0775);
       }, d / "two.txt", ch1 + ": Permission denied"}};
  const auto listing = [&] {  // every name, and what it reads as
    std::string all;
    for (const auto& e : std::filesystem::directory_iterator(d.path()))
      all += e.path().filename().string() + "=" + kt::ReadText(e.path()).substr(0, 8) + ";";
    return all;
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    if (std::string(r.what) == "another user's link" && ::geteuid() != 0) continue;  // root makes it another's
    for (const char* n : {"two_ch1.txt", "two_ch2.txt", "in_ch2.txt"}) std::filesystem::remove(d / n);
    r.make();
    const std::string before = listing();
    keld::testing::WithoutFileOverride plain;
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(ConvertDzt(in, r.out).error(), r.refusal);
    DialogRecorder dialogs;
    MessageRecorder msg;
    RtoawWindow w(dialogs, msg);
    w.findChild<QLineEdit*>("Text1")->setText(QString::fromStdString(in));
    w.findChild<QLineEdit*>("Text2")->setText(QString::fromStdString(r.out));
    w.findChild<QPushButton*>("Command3")->click();
    EXPECT_EQ(msg.texts(), std::vector<std::string>{r.refusal});
    EXPECT_EQ(listing(), before);
  }
}
