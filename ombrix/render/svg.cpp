#include "ombrix/render/svg.hpp"

#include <QFontMetricsF>
#include <QString>

#include <charconv>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>

#include "ombrix/render/steps.hpp"

namespace keld::ombrix {

namespace {

// The text is handed on in pieces of about this size.
constexpr size_t kPiece = 1 << 20;

// A character of XML 1.0: no control but the tab and line ends, no
// surrogate, neither U+FFFE nor U+FFFF.
bool XmlChar(char32_t c) {
  return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

class SvgText {
 public:
  explicit SvgText(const SvgSink& sink) : sink_(sink) { out_.reserve(kPiece + 4096); }

  SvgText& operator<<(const char* s) { return out_ += s, *this; }
  SvgText& operator<<(const std::string& s) { return out_ += s, *this; }
  SvgText& operator<<(int32_t v) {
    char b[16];
    return out_.append(b, std::to_chars(b, b + sizeof b, v).ptr), *this;
  }
  SvgText& operator<<(double v) {
    char b[32];
    return out_.append(b, size_t(std::snprintf(b, sizeof b, "%.10g", v))), *this;
  }
  // 0x00BBGGRR as "#rrggbb".
  void colour(uint32_t c) {
    char b[8];
    std::snprintf(b, sizeof b, "#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    out_ += b;
  }
  // A text of the page, as UTF-8 character data: markup characters escaped,
  // what XML 1.0 forbids left out, and the line ends (a text of the page is
  // one line). Bytes that are not UTF-8 arrive as U+FFFD.
  void escaped(const std::string& text) {
    for (const char32_t c : QString::fromStdString(text).toUcs4()) {
      if (c == '&') out_ += "&amp;";
      else if (c == '<') out_ += "&lt;";
      else if (c == '>') out_ += "&gt;";
      else if (c == '"') out_ += "&quot;";
      else if (XmlChar(c) && c != '\n' && c != '\r') out_ += QString::fromUcs4(&c, 1).toStdString();
    }
  }
  // Hands the text on once a piece is full (`all`: whatever there is).
  bool flush(bool all = false) {
    if (ok_ && !out_.empty() && (all || out_.size() >= kPiece)) {
      ok_ = sink_(out_.data(), out_.size());
      out_.clear();
    }
    return ok_;
  }

 private:
  const SvgSink& sink_;
  std::string out_;
  bool ok_ = true;
};

// The stroke of a line or an outline, as the renderer's pen: flat caps,
// mitred joins (bevelled for crisp strokes), width 0 a 0.25 pt line.
void Stroke(SvgText& o, const Style& s) {
  o << " stroke=\"";
  o.colour(s.pen_colour);
  o << "\" stroke-width=\"" << (s.pen_width > 0 ? double(s.pen_width) : kPaperHairline)
    << "\" stroke-linecap=\"butt\" stroke-linejoin=\"" << (s.crisp ? "bevel" : "miter")
    << "\" stroke-miterlimit=\"2\"";
  if (s.crisp) o << " shape-rendering=\"crispEdges\"";
}

void Points(SvgText& o, const std::vector<Pt>& pts) {
  o << " points=\"";
  for (size_t i = 0; i < pts.size(); ++i) o << (i ? " " : "") << pts[i].x << "," << pts[i].y;
  o << "\"";
}

// Texts stand with their top-left corner on the point, as the renderer draws
// them: the baseline one ascent of the font below it.
class Texts {
 public:
  void write(SvgText& o, const Style& s, Pt at, const std::string& text, uint32_t colour) {
    const QFont font = FontOf(s.font_name, s.font_size, s.bold);
    const auto key = std::make_tuple(s.font_name, font.pixelSize(), s.bold);
    auto it = ascent_.find(key);
    if (it == ascent_.end()) it = ascent_.emplace(key, QFontMetricsF(font).ascent()).first;
    o << "<text transform=\"translate(" << at.x << " " << at.y << ")";
    if (s.angle != 0) o << " rotate(" << -s.angle / 10.0 << ")";
    o << "\" x=\"0\" y=\"" << it->second << "\" font-family=\"";
    o.escaped(s.font_name);
    o << "\" font-size=\"" << int32_t(font.pixelSize()) << "\" font-weight=\"" << (s.bold ? "bold" : "normal")
      << "\" fill=\"";
    o.colour(colour);
    o << "\" xml:space=\"preserve\">";
    o.escaped(text);
    o << "</text>\n";
  }

 private:
  std::map<std::tuple<std::string, int, bool>, double> ascent_;
};

}  // namespace

bool WriteSvg(const Page& page, const std::optional<QRect>& crop, const RenderStep& step, const SvgSink& sink) {
  const QRect src = crop ? *crop : QRect(0, 0, page.width, page.height);
  // 96 dots per inch: 15 twips a dot.
  const double w = src.width() / 15.0, h = src.height() / 15.0;
  SvgText o(sink);
  o << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<svg width=\"" << w << "\" height=\"" << h
    << "\" viewBox=\"0 0 " << w << " " << h
    << "\" xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\">\n<title>Velquist Ombrix 2.0</title>\n"
    << "<rect x=\"0\" y=\"0\" width=\"" << w << "\" height=\"" << h << "\" fill=\"#ffffff\"/>\n"
    << "<g transform=\"matrix(" << 1 / 15.0 << " 0 0 " << 1 / 15.0 << " " << -src.x() / 15.0 << " "
    << -src.y() / 15.0 << ")\">\n";
  Texts texts;
  if (!page.header_text.empty()) texts.write(o, HeaderStyle(page), kHeaderAt, page.header_text, page.header_colour);
  const bool drawn = EachOp(page, step, [&](const PageOp& op) {
    switch (op.kind) {
      case OpKind::Line:
      case OpKind::Polyline:
        o << "<polyline fill=\"none\"";
        Stroke(o, op.style);
        Points(o, op.pts);
        o << "/>\n";
        break;
      case OpKind::Polygon:
        o << "<polygon fill-rule=\"evenodd\" fill=\"";
        if (op.style.fill_style == 0)
          o.colour(op.style.fill_colour);
        else
          o << "none";
        o << "\"";
        Stroke(o, op.style);
        Points(o, op.pts);
        o << "/>\n";
        break;
      case OpKind::Text:
        if (!op.pts.empty()) texts.write(o, op.style, op.pts[0], op.text, 0);
        break;
    }
    return o.flush();
  });
  if (!drawn) return false;
  o << "</g>\n</svg>\n";
  return o.flush(true);
}

}  // namespace keld::ombrix
