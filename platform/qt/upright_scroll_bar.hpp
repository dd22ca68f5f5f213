#pragma once
// A vertical scroll bar with its maximum at the top, whose every control
// moves the thumb the way it points: the top arrow, a click above the
// thumb, the Up and Page Up keys and the wheel turned up raise the value and
// the thumb together. Qt's inverted appearance alone turns the groove round
// but leaves the arrows and the page clicks subtracting from the top, so
// that they moved the thumb away from themselves.
#include <QScrollBar>

namespace keld {

class UprightScrollBar : public QScrollBar {
  Q_OBJECT
 public:
  explicit UprightScrollBar(QWidget* parent = nullptr);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void TurnRound(int action);
  bool mouse_ = false;  // a button is held on the bar: its steps come from the arrows and the groove
};

}  // namespace keld
