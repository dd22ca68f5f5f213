#pragma once
// What the renderers of the page share: the walk over its operations in
// steps, and the font a text is drawn with.
#include <QFont>

#include <functional>
#include <string>

#include "ombrix/page/page.hpp"
#include "ombrix/render/render.hpp"

namespace keld::ombrix {

// Calls `draw` on every operation of `page` in order, asking `step` between
// pages of the work (a few thousand points of strokes); false when `step`
// stopped it, or `draw` failed (returned false).
bool EachOp(const Page& page, const RenderStep& step, const std::function<bool(const PageOp&)>& draw);

// The font of a text of `points` points, sized in twips.
QFont FontOf(const std::string& name, double points, bool bold);

// The style of the page's header text, drawn at kHeaderAt.
Style HeaderStyle(const Page& page);
inline constexpr Pt kHeaderAt{360, 300};

}  // namespace keld::ombrix
