/*
 * Draws a Page with QPainter and builds its exports. RenderPage maps the page's twips, or a crop
 * of them, onto a target rectangle by translate, scale and translate. It fills the rectangle
 * white, draws the header and then each operation through EachOp, which calls `step` each time
 * about 4096 points have been drawn. PageImage, PreviewPage and the PDF paths all draw through
 * RenderPage, while SVG goes through WriteSvg. SavePicture writes through an AtomicFile that is
 * committed only after a complete, unstopped drawing.
 */
#include "ombrix/render/render.hpp"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrinter>

#include <string_view>
#include <vector>

#include "common/files.hpp"
#include "common/text.hpp"
#include "ombrix/render/steps.hpp"
#include "ombrix/render/svg.hpp"

namespace keld::ombrix {

namespace {

// 0x00BBGGRR: the low byte is red and the third byte blue.
QColor Colour(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// A drawing step's share of the work: the points of an operation, a text as
// many as a short line of them.
constexpr int64_t kPointsPerStep = 4096;
// A text counts as 64 points, so a page made mostly of texts still reaches a step every 64 texts.
constexpr int64_t kPointsOfText = 64;

// Three cases: a positive width is taken in twips; width 0 with a hairline becomes `hairline`
// twips; width 0 without one becomes a cosmetic line one device dot wide whatever the scale.
QPen PenOf(const Style& s, double hairline) {
  QPen pen(Colour(s.pen_colour));
  if (s.pen_width <= 0 && hairline > 0) {
    pen.setWidthF(hairline);
  } else if (s.pen_width <= 0) {
    pen.setWidthF(0);  // the thinnest line the device draws
    pen.setCosmetic(true);
  } else {
    pen.setWidthF(s.pen_width);
  }
  // Flat caps end a line exactly at its end points; crisp strokes join bevelled.
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(s.crisp ? Qt::BevelJoin : Qt::MiterJoin);
  return pen;
}

std::vector<QPointF> Points(const std::vector<Pt>& pts) {
  std::vector<QPointF> q;
  q.reserve(pts.size());
  for (const Pt& p : pts) q.emplace_back(p.x, p.y);
  return q;
}

void DrawText(QPainter& p, const Style& s, Pt at, const std::string& text, uint32_t colour) {
  const QFont font = FontOf(s.font_name, s.font_size, s.bold);
  p.setFont(font);
  p.setPen(Colour(colour));
  p.save();
  p.translate(at.x, at.y);
  // Qt turns clockwise with y downwards, so the negated angle makes 900 read upwards.
  if (s.angle != 0) p.rotate(-s.angle / 10.0);
  // The baseline is one ascent below the point, so the point is the text's top-left corner.
  p.drawText(QPointF(0, QFontMetricsF(font).ascent()), QString::fromStdString(text));
  p.restore();
}

// Where QPdfWriter writes: handed on to `sink` as it comes.
class PictureOutput : public QIODevice {
 public:
  explicit PictureOutput(std::function<bool(const char*, size_t)> sink) : sink_(std::move(sink)) {
    open(QIODevice::WriteOnly);
  }
  bool good() const { return ok_; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  // After the first refused write, ok_ stays false and later writes return -1 without calling the
  // sink.
  qint64 writeData(const char* data, qint64 n) override {
    ok_ = ok_ && sink_(data, size_t(n));
    return ok_ ? n : -1;
  }

 private:
  std::function<bool(const char*, size_t)> sink_;
  bool ok_ = true;
};

}  // namespace

QFont FontOf(const std::string& name, double points, bool bold) {
  QFont f(QString::fromStdString(name));
  // One point is 20 twips, so 10 pt gives a 200-unit pixel size; never less than 1.
  f.setPixelSize(std::max(1, int(points * 20 + 0.5)));  // twips are the painter's units
  f.setBold(bold);
  // Without hinting or kerning, text widths do not shift with the device's resolution.
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setKerning(false);
  return f;
}

Style HeaderStyle(const Page& page) {
  Style hs;
  hs.font_size = page.header_size;
  return hs;
}

bool EachOp(const Page& page, const RenderStep& step, const std::function<bool(const PageOp&)>& draw) {
  const int64_t total = int64_t(page.ops.size());
  int64_t done = 0, points = 0;
  for (const PageOp& op : page.ops) {
    // Example with operations of 1000 points: the count reaches 5000 after the fifth, so `step` is
    // asked with done = 5 before the sixth, and the count restarts.
    if (step && points >= kPointsPerStep) {
      points = 0;
      if (!step(done, total)) return false;
    }
    ++done;
    points += op.kind == OpKind::Text ? kPointsOfText : int64_t(op.pts.size());
    if (!draw(op)) return false;
  }
  return true;
}

void InstallFontSubstitutes() {
  QFont::insertSubstitution("Arial", "Liberation Sans");
  QFont::insertSubstitution("Times New Roman", "Liberation Serif");
  QFont::insertSubstitution("Courier New", "Liberation Mono");
}

bool RenderPage(const Page& page, QPainter& p, const QRectF& target, const std::optional<QRect>& crop,
                double hairline, const RenderStep& step) {
  const QRectF src = crop ? QRectF(*crop) : QRectF(0, 0, page.width, page.height);
  // An empty crop draws nothing and counts as not stopped.
  if (src.width() <= 0 || src.height() <= 0) return true;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.fillRect(target, Qt::white);
  p.setClipRect(target);
  p.translate(target.topLeft());
  // Example: an A4 page 11906 twips wide onto 1190 dots scales by about 0.1; the last translate
  // puts the crop's corner on the target's corner.
  p.scale(target.width() / src.width(), target.height() / src.height());
  p.translate(-src.topLeft());

  if (!page.header_text.empty()) DrawText(p, HeaderStyle(page), kHeaderAt, page.header_text, page.header_colour);
  const bool drawn = EachOp(page, step, [&](const PageOp& op) {
    // Crisp operations are drawn unsmoothed so that adjacent colour strokes meet on whole dots.
    p.setRenderHint(QPainter::Antialiasing, !op.style.crisp);
    switch (op.kind) {
      case OpKind::Line:
      case OpKind::Polyline: {
        p.setPen(PenOf(op.style, hairline));
        p.setBrush(Qt::NoBrush);
        auto q = Points(op.pts);
        p.drawPolyline(q.data(), int(q.size()));
        break;
      }
      case OpKind::Polygon: {
        p.setPen(PenOf(op.style, hairline));
        if (op.style.fill_style == 0)
          p.setBrush(Colour(op.style.fill_colour));
        else
          p.setBrush(Qt::NoBrush);
        auto q = Points(op.pts);
        p.drawPolygon(q.data(), int(q.size()));
        break;
      }
      case OpKind::Text:
        // Texts are always drawn in black, whatever the pen colour.
        if (!op.pts.empty()) DrawText(p, op.style, op.pts[0], op.text, 0);
        break;
    }
    return true;
  });
  p.restore();
  return drawn;
}

QImage PageImage(const Page& page, double dpi, const std::optional<QRect>& crop, double hairline,
                 const RenderStep& step) {
  const QRectF src = crop ? QRectF(*crop) : QRectF(0, 0, page.width, page.height);
  // Dots = twips × dpi / 1440, rounded, at least 1: 11906 twips at 300 dpi give 2480.
  const int w = std::max(1, int(src.width() * dpi / 1440 + 0.5));
  const int h = std::max(1, int(src.height() * dpi / 1440 + 0.5));
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  if (!RenderPage(page, p, QRectF(0, 0, w, h), crop, hairline, step)) return {};
  return img;
}

namespace {

// The page on the whole sheet of `printer`, from the paper's corner.
bool DrawSheet(const Page& page, QPainter& p, QPrinter& printer, double hairline, const RenderStep& step) {
  // The paper rectangle, not the printable area, so that with setFullPage the page's corner is the
  // sheet's corner.
  const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
  return RenderPage(page, p, QRectF(0, 0, paper.width(), paper.height()), std::nullopt, hairline, step);
}

}  // namespace

void PreviewPage(const Page& page, QPrinter& printer, const std::optional<QRect>& guides, const RenderStep& step) {
  printer.setFullPage(true);
  QPainter p(&printer);
  if (!p.isActive() || !DrawSheet(page, p, printer, 0, step)) return;
  if (guides && page.width > 0 && page.height > 0) {
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    // RenderPage restored the painter to device dots, so the guides need their own twips-to-dots
    // scale; the cosmetic pen keeps them one dot wide.
    p.scale(paper.width() / page.width, paper.height() / page.height);
    QPen pen(QColor(128, 128, 255), 0, Qt::DotLine);
    pen.setCosmetic(true);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(*guides));
  }
}

namespace {

constexpr const char* kNotDrawn = "the page could not be drawn";
constexpr const char* kStopped = "the drawing was stopped";

Status DrawPdf(const Page& page, QIODevice& out, const std::string& title, const std::optional<QRect>& crop,
               const RenderStep& step) {
  const QRectF src = crop ? QRectF(*crop) : QRectF(0, 0, page.width, page.height);
  QPdfWriter w(&out);
  w.setTitle(QString::fromStdString(title));
  w.setCreator("ombrix");
  // The page size is given in points, twips / 20 (11906 twips give 595.3 pt), and RenderPage
  // scales the page onto the writer's 1200-per-inch device units.
  w.setResolution(1200);
  w.setPageLayout(QPageLayout(
      QPageSize(QSizeF(src.width() / 20.0, src.height() / 20.0), QPageSize::Point, QString(), QPageSize::ExactMatch),
      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  QPainter p(&w);
  if (!p.isActive()) return Status::failure(kNotDrawn);
  if (!RenderPage(page, p, QRectF(0, 0, w.width(), w.height()), crop, kPaperHairline, step))
    return Status::failure(kStopped);
  // Ending the painter finishes the PDF; a sink that refused data shows up here.
  return p.end() ? Status::good() : Status::failure(kNotDrawn);
}

}  // namespace

QByteArray PageSvg(const Page& page, const std::optional<QRect>& crop, const RenderStep& step) {
  QByteArray bytes;
  // Appending always succeeds, so an empty result means a stop.
  if (!WriteSvg(page, crop, step, [&](const char* d, size_t n) { return bytes.append(d, qsizetype(n)), true; }))
    return {};
  return bytes;
}

QByteArray PagePdf(const Page& page, const std::string& title, const std::optional<QRect>& crop,
                   const RenderStep& step) {
  QByteArray bytes;
  PictureOutput out([&](const char* d, size_t n) { return bytes.append(d, qsizetype(n)), true; });
  if (!DrawPdf(page, out, title, crop, step)) return {};
  return bytes;
}

Status SavePicture(const Page& page, const std::string& path, const std::optional<QRect>& crop,
                   const RenderStep& step) {
  // The extension is compared case-insensitively, so ".PDF" also gives a PDF; any other name gives
  // SVG.
  const bool pdf = path.size() >= 4 && IEquals(std::string_view(path).substr(path.size() - 4), ".pdf");
  AtomicFile file(path);
  if (!file.is_open()) return Status::failure(file.error());
  file.useLargeBuffer();
  auto sink = [&](const char* d, size_t n) { return file.write(d, n); };
  if (pdf) {
    PictureOutput out(sink);
    const Status drawn = DrawPdf(page, out, path, crop, step);
    // With the output still good, the failure came from the drawing itself; otherwise the file's
    // write error is the cause.
    if (!drawn) return Status::failure(out.good() ? path + ": " + drawn.error : file.error());
  } else if (!WriteSvg(page, crop, step, sink)) {
    // WriteSvg failing with no file error means `step` stopped it.
    return Status::failure(file.error().empty() ? path + ": " + kStopped : file.error());
  }
  // A stop asked for while the writer put the file together still keeps the
  // old file; the new one goes unnamed, as when it fails.
  if (step && !step(int64_t(page.ops.size()), int64_t(page.ops.size())))
    return Status::failure(path + ": " + kStopped);
  // Only now does the new file replace the old one under the name.
  if (!file.commit()) return Status::failure(file.error());
  return Status::good();
}

}  // namespace keld::ombrix
