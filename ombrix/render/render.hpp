#pragma once
// The one renderer of the page model: onto any QPainter (preview, printer,
// PDF, SVG, clipboard and test images), and the exports built on it.
#include <QImage>
#include <QRect>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/result.hpp"
#include "ombrix/page/page.hpp"

class QPainter;
class QPrinter;
class QByteArray;

namespace keld::ombrix {

// "Arial" is drawn with Liberation Sans on every machine, so every machine
// draws the same page.
void InstallFontSubstitutes();

// The width, in twips, of the page's thinnest lines (pen width 0) on paper and
// in the PDF and SVG files: 0.25 pt, the thinnest line a printer draws. A
// width of 0 there would be a hairline that only Qt draws: SVG readers such as
// librsvg, browsers and Inkscape leave it out.
inline constexpr double kPaperHairline = 5;

// Asked between pages of the drawing (a few thousand points of strokes each),
// with the operations drawn so far and their count: false stops the drawing
// there. A page of a hundred thousand traces takes seconds to draw, and a
// window draws it in its run: this is where it answers and may be stopped.
using RenderStep = std::function<bool(int64_t done, int64_t total)>;

// Draws `page` (or only its `crop` rectangle, in twips) into `target`, device
// coordinates of the painter, on a white ground. Pen width 0 is drawn
// `hairline` twips wide, or one device dot wide when `hairline` is 0 (screens).
// False when `step` stopped it.
bool RenderPage(const Page& page, QPainter& p, const QRectF& target,
                const std::optional<QRect>& crop = std::nullopt, double hairline = 0,
                const RenderStep& step = {});

// The page as an image at `dpi` dots per inch; a null image when stopped.
QImage PageImage(const Page& page, double dpi, const std::optional<QRect>& crop = std::nullopt,
                 double hairline = 0, const RenderStep& step = {});

// Onto a print preview's printer: the whole sheet, from the paper's corner,
// with lines one screen dot wide; `guides` (twips) are drawn as dotted margin
// lines. Stopped by `step`, the preview is left as far as it was drawn. (A
// print is the page's PDF, handed whole to the print system.)
void PreviewPage(const Page& page, QPrinter& printer, const std::optional<QRect>& guides,
                 const RenderStep& step = {});

// The picture's bytes; empty when stopped. The SVG's colour strokes carry
// shape-rendering="crispEdges", so that readers that smooth edges show no
// paper between rows.
QByteArray PageSvg(const Page& page, const std::optional<QRect>& crop = std::nullopt,
                   const RenderStep& step = {});
QByteArray PagePdf(const Page& page, const std::string& title,
                   const std::optional<QRect>& crop = std::nullopt, const RenderStep& step = {});

// A picture file: PDF when the name ends in ".pdf", else SVG. Written as it is
// drawn into a new file beside the name (the PDF writer holds the page until
// its end), put in its place only when complete and when `step`, asked once
// more then, lets it: a failure or a stop leaves an older file as it was and
// nothing beside it. Uses no window: it may run on a thread of its own.
Status SavePicture(const Page& page, const std::string& path,
                   const std::optional<QRect>& crop = std::nullopt, const RenderStep& step = {});

}  // namespace keld::ombrix
