// The composed page of a real file through every output: PDF rasterised by
// pdftoppm, and SVG rendered back by Qt, against the renderer's own image.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <sys/resource.h>

#include <filesystem>
#include <functional>

#include "common/files.hpp"
#include "common/su_file.hpp"
#include "common/testing/testsupport.hpp"
#include "ombrix/page/colours.hpp"
#include "ombrix/page/compose.hpp"
#include "ombrix/render/render.hpp"
#include "ombrix/tests/image_compare.hpp"
#include "ombrix/tests/ombrix_testing.hpp"
#include "platform/signals.hpp"

namespace keld::ombrix {
namespace {

using keld::testing::RunCommand;
using keld::testing::ShellQuote;

bool HasTool(const char* name) { return RunCommand(std::string("command -v ") + name + " >/dev/null") == 0; }

// The first shot of the demo file on an A4 page, with the given extras.
Page DemoPage(const std::string& su_path, std::function<void(Controls&)> extra = {},
              const std::string& vel_file = {}, PageSetup page = {}) {
  auto L = ReadSuLayout(su_path);
  EXPECT_TRUE(L.ok());
  SuSummary su{su_path, L->ns, L->dt, L->traces};
  Controls c;
  c.Text1 = "Shots static NMO";
  c.Text2 = "1";
  c.Text3 = "96";
  c.Text4 = "160";
  c.Text5 = "200";
  c.Text6 = "250";
  c.Text7 = "50";
  c.Text13 = "West";
  c.Text14 = "East";
  if (extra) extra(c);
  ComposeValues mv;
  if (c.combo1 >= 0) SetModeWord(mv.mode_word, c.combo1);  // as a choice in the list does
  Document vp;
  MessageRecorder msg;
  ComposeHooks h;
  h.messages = &msg;
  h.locate_vel = [&](const std::string&) { return std::optional<std::string>(vel_file); };
  EXPECT_TRUE(DoDocument(vp, page, c, su, mv, h).composed);
  return vp.page();
}

struct Exports : ::testing::Test {
  void SetUp() override { InstallFontSubstitutes(); }
  keld::testing::TempDir dir;
};

TEST_F(Exports, PdfRasterisedMatchesTheRenderersImageAndCarriesTheTitle) {
  KELD_REQUIRE_TESTDATA(su, "su");
  if (!HasTool("pdftoppm") || !HasTool("pdftotext")) GTEST_SKIP() << "poppler-utils (pdftoppm, pdftotext) missing";
  // A quarter of the shot: hairlines are drawn a little wider by the rasteriser,
  // so the comparison keeps the page from being all hairlines.
  const Page page = DemoPage(su + "/su_demos_shots_static_nmo_w_le.su", [](Controls& c) { c.Text3 = "24"; });
  const std::string pdf = dir / "page.pdf";
  ASSERT_TRUE(SavePicture(page, pdf).ok());
  // 0.25 pt lines are one dot wide at 288 dots per inch.
  ASSERT_EQ(RunCommand("pdftoppm -r 288 -png -singlefile " + ShellQuote(pdf) + " " + ShellQuote(dir / "page")), 0);
  QImage raster(QString::fromStdString(dir / "page.png"));
  ASSERT_FALSE(raster.isNull());
  const QImage own = PageImage(page, 288, std::nullopt, kPaperHairline);
  EXPECT_LE(std::abs(raster.width() - own.width()), 1);
  EXPECT_LE(std::abs(raster.height() - own.height()), 1);
  EXPECT_TRUE(testing::SameImage(raster, own, 4.0));
  std::string text;
  ASSERT_EQ(RunCommand("pdftotext " + ShellQuote(pdf) + " -", &text, false), 0);
  EXPECT_NE(text.find("Shots static NMO"), std::string::npos) << text;
  EXPECT_NE(text.find("Depth (m)"), std::string::npos);
}

TEST_F(Exports, APageWithEveryOverlayReachesThePdfWithItsTexts) {
  KELD_REQUIRE_TESTDATA(su, "su");
  if (!HasTool("pdftoppm") || !HasTool("pdftotext")) GTEST_SKIP() << "poppler-utils (pdftoppm, pdftotext) missing";
  const std::string file = su + "/su_demos_shots_static_nmo_w_le.su";
  SuReader r;
  ASSERT_TRUE(r.open(file).ok());
  SuTraceHeader h;
  ASSERT_TRUE(r.read_header(4, h));
  const std::string vel = dir / "model.vel";
  keld::testing::WriteText(vel, std::to_string(h.cdp) + " 120 180 240 0 0 0 0 0 0 0\n" +
                                    "2980 3010 3050 0 0 0 0 0 0 0\n3333 3111 3222 0 0 0 0 0 0 0\n");
  const Page page = DemoPage(file, [](Controls& c) {
    c.Text3 = "24";
    c.fold = c.topo = c.velocity = 1;
    c.Text15 = "5";
    c.Text5 = "180";
  }, vel);
  const std::string pdf = dir / "full.pdf";
  ASSERT_TRUE(SavePicture(page, pdf).ok());
  std::string text;
  ASSERT_EQ(RunCommand("pdftotext " + ShellQuote(pdf) + " -", &text, false), 0);
  for (const char* want : {"Fold 1", "Fold 5", "Vnmo", "Vint", "3010", "3222", "150", "250", "Trace"})
    EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
  ASSERT_EQ(RunCommand("pdftoppm -r 288 -png -singlefile " + ShellQuote(pdf) + " " + ShellQuote(dir / "full")), 0);
  EXPECT_TRUE(testing::SameImage(QImage(QString::fromStdString(dir / "full.png")),
                                 PageImage(page, 288, std::nullopt, kPaperHairline), 4.0));
}

TEST_F(Exports, SvgRendersBackToTheSamePageAndCropKeepsOnlyTheSection) {
  KELD_REQUIRE_TESTDATA(su, "su");
  const Page page = DemoPage(su + "/su_demos_shots_static_nmo_w_le.su");
  const std::string svg = dir / "page.svg";
  ASSERT_TRUE(SavePicture(page, svg).ok());
  QSvgRenderer r(QString::fromStdString(svg));
  ASSERT_TRUE(r.isValid());
  const QImage own = PageImage(page, 50, std::nullopt, kPaperHairline);
  QImage back(own.size(), QImage::Format_RGB32);
  back.fill(Qt::white);
  {
    QPainter p(&back);
    r.render(&p, QRectF(0, 0, back.width(), back.height()));
  }
  EXPECT_TRUE(testing::SameImage(back, own));
  // Cropped to the section: 160 x 200 mm at 15 twips a dot.
  const QRect crop(1134, 2268, 9072, 11340);
  QSvgRenderer rc(PageSvg(page, crop));
  EXPECT_TRUE(rc.isValid());
  EXPECT_NEAR(rc.viewBoxF().width(), 9072 / 15.0, 1);
  EXPECT_NEAR(rc.viewBoxF().height(), 11340 / 15.0, 1);
}

TEST_F(Exports, TheSvgDrawsInOtherProgramsAsMuchInkAsThePdf) {
  KELD_REQUIRE_TESTDATA(su, "su");
  if (!HasTool("pdftoppm") || !HasTool("rsvg-convert")) GTEST_SKIP() << "pdftoppm or rsvg-convert missing";
  const Page page = DemoPage(su + "/su_demos_shots_static_nmo_w_le.su", [](Controls& c) { c.Text3 = "48"; });
  ASSERT_TRUE(SavePicture(page, dir / "ink.svg").ok() && SavePicture(page, dir / "ink.pdf").ok());
  // At 288 dots per inch (the SVG has 96) a 0.25 pt line is one dot wide.
  ASSERT_EQ(RunCommand("rsvg-convert -z 3 -b white -o " + ShellQuote(dir / "svg.png") + " " + ShellQuote(dir / "ink.svg")), 0);
  ASSERT_EQ(RunCommand("pdftoppm -r 288 -png -singlefile " + ShellQuote(dir / "ink.pdf") + " " + ShellQuote(dir / "pdf")), 0);
  auto ink = [](const std::string& png) {  // the share of dark pixels
    const QImage g = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_Grayscale8);
    long dark = 0;
    for (int y = 0; y < g.height(); ++y)
      for (int x = 0; x < g.width(); ++x) dark += g.constScanLine(y)[x] < 128;
    return double(dark) / std::max(1.0, double(g.width()) * g.height());
  };
  const double pdf = ink(dir / "pdf.png");
  EXPECT_GT(pdf, 0.02);
  EXPECT_NEAR(ink(dir / "svg.png"), pdf, 0.05 * pdf);
}

// Ten traces of 250 equal samples on 199 mm, all in the darkest grey (0x0F):
// rows 45.132 twips apart, so 45 or 46 apart at whole twips. Neither on the
// screen (96 dots per inch), nor at one dot a twip, nor in the SVG as a
// smoothing reader draws it, does paper show between them; and the first row
// begins on the section's top edge, not above it.
TEST_F(Exports, AGreySectionHasNoLightLineBetweenItsRows) {
  const std::string su = dir / "flat.su";
  testing::WriteSection(su, 10, 250, 1000, [](int, SuTrace& t) { t.samples.assign(250, 1.0f); });
  Controls c;
  c.Text3 = "10", c.Text4 = "100", c.Text5 = "199", c.Text6 = "250", c.combo1 = 4;
  PageSetup page;
  ComposeValues mv;
  Document vp;
  ComposeHooks h;
  ASSERT_TRUE(DoDocument(vp, page, c, SuSummary{su, 250, 1000, 10}, mv, h).composed);
  const QRect rows(page.left + 2000, page.top + 100, 3000, int(mv.Haut_plot) - 200);  // twips
  auto lightest = [](const QImage& img, QRect r) {
    int most = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) most = std::max(most, qGray(img.pixel(r.center().x(), y)));
    return most;
  };
  for (double dpi : {96.0, 1440.0}) {
    const QImage img = PageImage(vp.page(), dpi, rows);
    EXPECT_LE(lightest(img, img.rect()), 0x10) << dpi;
  }
  const QImage twips = PageImage(vp.page(), 1440);
  EXPECT_GT(qGray(twips.pixel(page.left + 3500, page.top - 10)), 0xF0);  // paper just above the top edge
  if (!HasTool("rsvg-convert")) GTEST_SKIP() << "rsvg-convert missing";
  ASSERT_TRUE(SavePicture(vp.page(), dir / "grey.svg").ok());
  ASSERT_EQ(RunCommand("rsvg-convert -b white -o " + ShellQuote(dir / "grey.png") + " " + ShellQuote(dir / "grey.svg")), 0);
  const QImage svg(QString::fromStdString(dir / "grey.png"));  // 15 twips a dot
  EXPECT_LE(lightest(svg, QRect(rows.topLeft() / 15, rows.bottomRight() / 15)), 0x10);
}

// The demo file's 2,400 traces on the default 35 x 35 mm plot (0.83 twip a
// trace), in colour and in grey: no stroke of zero length, and the section on
// 132 x 132 dots as painted and as grey as the same traces on a plot 29 times
// wider (24 twips a trace) scaled down.
TEST_F(Exports, ADenseSectionIsPaintedLikeAWideOneScaledDown) {
  KELD_REQUIRE_TESTDATA(su, "su");
  auto drawn = [&](int mode, int mm, PageSetup page) {  // empty strokes, share of painted dots, mean grey
    const Page p = DemoPage(su + "/su_demos_shots_static_nmo_w_le.su", [&](Controls& c) {
      c.Text3 = "2400", c.Text4 = std::to_string(mm), c.Text5 = "35", c.Text6 = "251", c.combo1 = mode;
    }, {}, page);
    double empty = 0, painted = 0, grey = 0;
    for (const PageOp& o : p.ops) empty += o.style.crisp && o.pts[0] == o.pts[1];
    QImage img(132, 132, QImage::Format_RGB32);
    QPainter g(&img);
    RenderPage(p, g, img.rect(), QRect(1164, 2298, int(56.7 * mm) - 60, 1924));  // inside the frame
    g.end();
    for (int k = 0; k < 132 * 132; ++k)
      painted += (img.pixel(k % 132, k / 132) & 0xFFFFFF) != 0xFFFFFF, grey += qGray(img.pixel(k % 132, k / 132));
    return std::array<double, 3>{empty, painted / 132 / 132, grey / 132 / 132};
  };
  for (int mode : {3, 4}) {
    const auto dense = drawn(mode, 35, {}), wide = drawn(mode, 1016, {60000, 16838});
    EXPECT_EQ(dense[0], 0) << mode;
    EXPECT_NEAR(dense[1], wide[1], 0.05) << mode;
    EXPECT_NEAR(dense[2], wide[2], 10) << mode;
  }
}

// What XML 1.0 forbids (controls, U+FFFE, U+FFFF) is left out of the SVG's
// texts, and xmllint reads them whole.
TEST_F(Exports, TheSvgLeavesOutWhatXmlForbids) {
  if (!HasTool("xmllint")) GTEST_SKIP() << "xmllint missing";
  Page page;
  page.header_text = "LINE\xEF\xBF\xBE\xEF\xBF\xBF.su";
  page.ops.push_back({OpKind::Text, Style{}, {{100, 100}}, "a&<\x01\x1F\t\xC3\xA9\xF0\x9F\x98\x80"});
  ASSERT_TRUE(SavePicture(page, dir / "text.svg").ok());
  std::string texts;
  EXPECT_EQ(RunCommand("xmllint --xpath '//*[local-name()=\"text\"]/text()' " + ShellQuote(dir / "text.svg"), &texts), 0);
  EXPECT_EQ(texts, "LINE.su\na&amp;&lt;\t\xC3\xA9\xF0\x9F\x98\x80\n");
}

TEST_F(Exports, AFailedSaveKeepsTheOlderFile) {
  KELD_REQUIRE_TESTDATA(su, "su");
  const Page page = DemoPage(su + "/su_demos_shots_static_nmo_w_le.su");
  const std::string svg = dir / "old.svg";
  keld::testing::WriteText(svg, "older picture");
  // Files may grow to 4 KB only: the write of the new picture fails midway.
  IgnoreFileSizeSignal();  // as ombrix's start-up does
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const Status s = SavePicture(page, svg);
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(keld::testing::ReadText(svg), "older picture");
  for (auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename(), "old.svg") << "left behind: " << e.path();
}

}  // namespace
}  // namespace keld::ombrix
