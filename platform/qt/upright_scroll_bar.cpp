#include "platform/qt/upright_scroll_bar.hpp"

#include <QMouseEvent>

#include <algorithm>

namespace keld {

UprightScrollBar::UprightScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
  setInvertedAppearance(true);  // the maximum at the top
  // Keys and the wheel then raise the value upwards, the thumb with it.
  setInvertedControls(false);
  // Qt's menu of the bar names its moves for a bar whose minimum is at the top.
  setContextMenuPolicy(Qt::NoContextMenu);
  connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { TurnRound(action); });
}

void UprightScrollBar::TurnRound(int action) {
  // The arrows and the groove step as for a bar whose minimum is at the
  // top; the step is turned round before it takes effect. It is taken from
  // the value, not from the thumb Qt moved, which stands still at a limit.
  if (!mouse_) return;
  long long step = 0;
  switch (action) {
    case SliderSingleStepAdd: step = -singleStep(); break;
    case SliderSingleStepSub: step = singleStep(); break;
    case SliderPageStepAdd: step = -pageStep(); break;
    case SliderPageStepSub: step = pageStep(); break;
    default: return;
  }
  setSliderPosition(static_cast<int>(std::clamp<long long>(value() + step, minimum(), maximum())));
}

void UprightScrollBar::mousePressEvent(QMouseEvent* e) {
  mouse_ = true;
  QScrollBar::mousePressEvent(e);
}

void UprightScrollBar::mouseReleaseEvent(QMouseEvent* e) {
  QScrollBar::mouseReleaseEvent(e);
  mouse_ = false;
}

}  // namespace keld
