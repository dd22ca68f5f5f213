#pragma once
// The page as an SVG picture, written piece by piece as it is made: a page of
// millions of strokes is never held whole in memory, and the writing stops
// between pages of the work when asked to.
#include <QRect>

#include <cstddef>
#include <functional>
#include <optional>

#include "ombrix/page/page.hpp"
#include "ombrix/render/render.hpp"

namespace keld::ombrix {

// Where the SVG's bytes go; false when a write failed.
using SvgSink = std::function<bool(const char* data, size_t n)>;

// Writes `page` (or only its `crop` rectangle, in twips) as SVG at 96 dots
// per inch: the coordinates stay the page's twips under one scale. Lines of
// width 0 are drawn kPaperHairline wide; colour strokes carry
// shape-rendering="crispEdges", so that readers that smooth edges show no
// paper between rows. False when `step` stopped it or `sink` failed.
bool WriteSvg(const Page& page, const std::optional<QRect>& crop, const RenderStep& step, const SvgSink& sink);

}  // namespace keld::ombrix
