// The window `Hyperbolic` and the curve it lays over a simulated shot.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QScrollBar>

#include "korvan/engine/hyperbola.hpp"
#include "korvan/tests/korvan_fixture.hpp"
#include "korvan/tests/tools_fixture.hpp"
#include "korvan/window/hyperbolic_window.hpp"

using namespace keld;
using namespace keld::korvan;
using namespace keld::korvan::testing;
using keld::testing::TempDir;

namespace {

// The sample of receiver column k's two-way time at 2000 Hz.
double Row(double h, double depth, double velocity) { return TwoWayTimeMs(h, depth, velocity) * 2000 / 1000; }

// The zero line of trace column k (from 0) when every trace is drawn.
double ZeroLine(int k) { return 1000 + 1000 * k + 500; }

}  // namespace

TEST(KorvanHyperbola, CurveOverAShotBeforeAndInsideTheSpread) {
  TempDir d;
  KorvanHarness h(d.path());
  Korvan& w = h.start();
  ASSERT_TRUE(OpenPort(w));
  w.Text15->setText("5");
  w.sx->setText("0");
  w.fr->setText("10");
  Shoot(w, 24);
  ASSERT_TRUE(w.item("hyperbol")->isEnabled());
  w.item("hyperbol")->trigger();
  HyperbolicWindow* hw = w.hyperbolic();
  ASSERT_NE(hw, nullptr);
  EXPECT_TRUE(hw->isVisible());
  EXPECT_EQ(hw->objectName(), "Hyperbolic");
  EXPECT_EQ(hw->Text1->text(), "5");
  // The shot's distance from the first receiver, not its place on the line.
  EXPECT_EQ(hw->Text4->text(), "-10");
  EXPECT_EQ(hw->Text2->text(), "100");
  EXPECT_EQ(hw->HScroll2->value(), 300);
  EXPECT_EQ(hw->HScroll1->value(), 1000);
  EXPECT_TRUE(h.messages.shown.empty());

  // Depth 40 m typed: the bar follows and the curve is drawn from the boxes.
  hw->Text2->setText("40");
  EXPECT_EQ(hw->HScroll2->value(), 40);
  const PictureBox& e = *w.Ecran;
  for (int k : {0, 4, 12, 23})
    EXPECT_GT(RedOverlayNear(e, ZeroLine(k), Row(5.0 * k + 10, 40, 1000)), 0) << "receiver " << k;
  // Nothing where the curve is not: the record's own image has no red.
  EXPECT_EQ(RedOverlayNear(e, ZeroLine(4), Row(30, 40, 1000) + 60), 0);
  EXPECT_EQ(RedPixels(e.image(), 0, e.width()), 0);
  // The velocity bar moves the curve, and its box follows.
  hw->HScroll1->setValue(1500);
  EXPECT_EQ(hw->Text3->text(), "1500");
  EXPECT_GT(RedOverlayNear(e, ZeroLine(12), Row(70, 40, 1500)), 0);
  EXPECT_EQ(RedOverlayNear(e, ZeroLine(12), Row(70, 40, 1000)), 0);  // the old curve is gone

  // Shot 20 m before the first receiver.
  hw->Text4->setText("-20");
  hw->Command1->click();
  EXPECT_GT(RedOverlayNear(e, ZeroLine(0), Row(20, 40, 1500)), 0);
  // Shot inside the spread at 32 m: between the receivers at 30 and 35 m
  // (columns 6 and 7), each at its own distance, both runs falling away to
  // the ends of the spread.
  hw->Text4->setText("32");
  hw->Command1->click();
  EXPECT_GT(RedOverlayNear(e, ZeroLine(6), Row(2, 40, 1500)), 0);
  EXPECT_GT(RedOverlayNear(e, ZeroLine(7), Row(3, 40, 1500)), 0);
  EXPECT_GT(RedOverlayNear(e, ZeroLine(0), Row(32, 40, 1500)), 0);
  EXPECT_GT(RedOverlayNear(e, ZeroLine(23), Row(83, 40, 1500)), 0);
  // A shallow slow reflector for the picture: the two runs fall away from the
  // apex between columns 6 and 7.
  hw->Text2->setText("15");
  hw->Text3->setText("800");
  EXPECT_GT(RedOverlayNear(e, ZeroLine(23), Row(83, 15, 800)), 0);
  Screenshot(&w, "korvan_hyperbola.png");
  Screenshot(hw, "korvan_hyperbola_window.png");

  // "Quit/Cancel" hides the window and keeps its boxes.
  hw->Command2->click();
  EXPECT_FALSE(hw->isVisible());
  w.item("hyperbol")->trigger();
  EXPECT_EQ(w.hyperbolic(), hw);
  EXPECT_EQ(hw->Text4->text(), "32");
}

TEST(KorvanHyperbola, TimesOnAFileOutsideThePanelAreAtItsOwnInterval) {
  // 120 traces of 1000 samples every 2 ms, 20 m apart: a count the samples
  // list lacks, so the panel keeps the next shot's 250 Hz. By hand, depth
  // 100 m at 1000 m/s: trace 1 (h 0) at 200 ms, sample 100 (50 at 250 Hz);
  // trace 11 (h 200) at 2 sqrt(100^2 + 100^2) = 282.84 ms, sample 141.42.
  auto su = keld::testing::TestData("su");
  if (!su) GTEST_SKIP() << "no shared test data";
  TempDir d;
  KorvanHarness h(d.path());
  Korvan& w = h.start();
  const QString hz = w.F_camp->text();
  w.Text15->setText("20");
  w.fr->setText("0");  // the shot, sx, at 0 too
  h.dialogs.files.push_back(*su + "/su_demos_groundroll_raw_le.su");
  w.Lecture_SU();
  EXPECT_EQ(w.Total_Channel->text(), "120");
  EXPECT_EQ(w.F_camp->text(), hz);
  EXPECT_EQ(w.shot_params().channels, 24);  // what a shot records of them
  w.hyperbol_Click();
  w.hyperbolic()->Command1->click();  // depth 100, 1000 m/s
  EXPECT_GT(RedOverlayNear(*w.Ecran, ZeroLine(0), 100), 0);
  EXPECT_GT(RedOverlayNear(*w.Ecran, ZeroLine(10), 141.42), 0);
  EXPECT_EQ(RedOverlayNear(*w.Ecran, ZeroLine(0), 50), 0);
  // The pointer's time and a velocity line (100 samples, 10 spacings of 20 m).
  w.Ecran->send_mouse_move(0, ZeroLine(0), 100);
  EXPECT_EQ(w.Ecran->toolTip(), " 200ms,Trace: 1");
  w.LinVel_Click();
  w.Ecran->send_mouse_down(1, ZeroLine(0), 100);
  w.Ecran->send_mouse_up(1, ZeroLine(10), 200);
  EXPECT_EQ(h.messages.last().text, " 1000 ms  20 ms/trace Intertrace: 20");
}

TEST(KorvanHyperbola, ARecordLeftAtItsOldSizeIsRedrawnBeforeTheCurve) {
  // The window enlarged while another tab shows: the record picture keeps
  // its old size until its tab shows, and is drawn again then, at the new
  // size, to its edges; the curve brings the tab forward the same way.
  TempDir d;
  KorvanHarness h(d.path());
  Korvan& w = h.start();
  ASSERT_TRUE(OpenPort(w));
  w.Text15->setText("5");
  Shoot(w, 12);
  auto ink = [&](int x0, int y0) {  // of the traces, right of x0 and below y0
    const QImage& img = w.Ecran->image();
    int n = 0;
    for (int y = y0; y < img.height(); ++y)
      for (int x = x0; x < img.width(); ++x) n += img.pixel(x, y) != qRgb(255, 255, 255);
    return n;
  };
  for (int behind : {3, 1, 2}) {  // "Geometry control", "Recording parameters", then the curve
    SCOPED_TRACE(behind);
    const QSize old = w.Ecran->size();
    w.SSTab1->setCurrentIndex(behind);
    w.resize(w.width() + 100, w.height() + 100);
    QApplication::processEvents();
    EXPECT_EQ(w.SSTab1->currentIndex(), behind);
    if (behind == 2) {
      w.hyperbol_Click();
      w.hyperbolic()->Text2->setText("20");
    } else {
      w.SSTab1->setCurrentIndex(0);
    }
    ASSERT_EQ(w.SSTab1->currentIndex(), 0);
    ASSERT_GT(w.Ecran->height(), old.height() + 50);
    EXPECT_EQ(w.Ecran->image().size(), w.Ecran->size());
    EXPECT_GT(ink(old.width() + 10, 0), 0);
    EXPECT_GT(ink(0, old.height() + 10), 0);
  }
  EXPECT_GT(RedOverlayNear(*w.Ecran, ZeroLine(0), Row(0, 20, 1000)), 0);
}

TEST(KorvanHyperbola, BoxesOutsideTheBarsAndZeroValues) {
  TempDir d;
  KorvanHarness h(d.path());
  Korvan& w = h.start();
  ASSERT_TRUE(OpenPort(w));
  w.Text15->setText("5");
  Shoot(w, 12);
  w.hyperbol_Click();
  HyperbolicWindow* hw = w.hyperbolic();
  hw->Text2->setText("20");
  ASSERT_GT(RedOverlayNear(*w.Ecran, ZeroLine(0), Row(0, 20, 1000)), 0);
  // A depth above the bar's maximum leaves the bar and draws nothing new...
  hw->Text2->setText("6000");
  EXPECT_EQ(hw->HScroll2->value(), 20);
  EXPECT_GT(RedOverlayNear(*w.Ecran, ZeroLine(0), Row(0, 20, 1000)), 0);
  // ...until "Trace", which reads the boxes.
  hw->Command1->click();
  EXPECT_EQ(RedOverlayNear(*w.Ecran, ZeroLine(0), Row(0, 20, 1000)), 0);
  // A velocity or spacing of 0 draws nothing and fails nothing.
  hw->Text2->setText("20");
  hw->Text3->setText("0");
  hw->Command1->click();
  EXPECT_EQ(RedPixels(w.Ecran->overlay(), 0, w.Ecran->width()), 0);
  hw->Text3->setText("1000");
  hw->Text1->setText("0");
  EXPECT_EQ(h.state.Intertrace, 0);
  hw->Command1->click();
  EXPECT_EQ(RedPixels(w.Ecran->overlay(), 0, w.Ecran->width()), 0);
  hw->Text1->setText("5");
  EXPECT_EQ(h.state.Intertrace, 5);
  // Maxima of the bars.
  h.messages.type(std::string("50000"));
  hw->depth->click();
  EXPECT_EQ(hw->HScroll2->maximum(), 30000);
  EXPECT_EQ(h.messages.last().text, "Maximum depth value");
  EXPECT_EQ(h.messages.last().default_text, "1000");
  h.messages.type(std::string("3"));
  hw->depth->click();
  EXPECT_EQ(hw->HScroll2->maximum(), 10);
  h.messages.type(std::nullopt);  // cancel keeps it
  hw->depth->click();
  EXPECT_EQ(hw->HScroll2->maximum(), 10);
  h.messages.type(std::string("abc"));
  hw->velo->click();
  EXPECT_EQ(hw->HScroll1->maximum(), 30000);
  EXPECT_EQ(h.messages.last().text, "Maximum velocity value");
  EXPECT_EQ(h.messages.last().default_text, "5000");
  h.messages.type(std::string("2500.4"));
  hw->velo->click();
  EXPECT_EQ(hw->HScroll1->maximum(), 2500);
}

TEST(KorvanHyperbola, LoadingWithoutSpacingAsksForIt) {
  TempDir d;
  KorvanHarness h(d.path());
  Korvan& w = h.start();
  w.Text15->setText("");
  w.sx->setText("7");
  w.fr->setText("2.5");
  h.messages.type(std::string("0"));
  w.hyperbol_Click();
  EXPECT_EQ(h.messages.last().text, "Receiever spacing (m or ft)");
  EXPECT_EQ(h.messages.last().default_text, "5");
  EXPECT_EQ(h.state.Intertrace, 1);
  EXPECT_EQ(w.hyperbolic()->Text1->text(), "1");
  EXPECT_EQ(w.hyperbolic()->Text4->text(), "4.5");
  // Closed by its close box it is loaded afresh at the next showing.
  w.hyperbolic()->Text2->setText("55");
  w.hyperbolic()->close();
  w.Text15->setText("2.5");
  w.hyperbol_Click();
  EXPECT_EQ(w.hyperbolic()->Text1->text(), "2.5");
  EXPECT_EQ(w.hyperbolic()->Text2->text(), "100");
  // A cancelled spacing box keeps the spacing as it was.
  w.hyperbolic()->close();
  w.Text15->setText("0");
  h.messages.type(std::nullopt);
  w.hyperbol_Click();
  EXPECT_EQ(h.state.Intertrace, 0);
  EXPECT_EQ(w.hyperbolic()->Text1->text(), "0");
}
