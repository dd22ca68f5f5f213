/*
 * Grid is a QTableWidget whose first fixed_rows_ rows and fixed_cols_ columns stay in view while
 * the rest scroll. Three FrozenView overlays (a top band, a left band and their corner) share its
 * model, selection model and delegate. place_frozen sizes and places them over the viewport, and
 * follow_scroll copies the grid's scroll offsets into them. row_ and col_ hold the current cell
 * and are kept in step by currentCellChanged and by the setters; the Cell* colour accessors act on
 * that cell. Typed keys pass through keyFilter both on the grid and inside cell editors, whose
 * events reach eventFilter by way of FilteringDelegate.
 */
#include "platform/qt/grid.hpp"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "platform/qt/picture_box.hpp"

namespace keld {

namespace {
// ColWidthTwips multiplies by this and SetColWidthTwips divides and rounds: 1500 twips gives 100
// pixels, and 1000 twips gives 66.67, rounded to 67.
constexpr int kTwipsPerPixel = 15;
// The heading cells' colour, the button face of the programs' grids.
constexpr uint32_t kFixedBack = 0xC0C0C0;
// The default background of a scrolling cell that has no item or no brush, as BackColorAt reports
// it.
constexpr uint32_t kCellBack = 0xFFFFFF;

// Hands every cell editor to the grid's event filter, so typing into a cell
// meets the same key filter as typing on the grid.
class FilteringDelegate : public QStyledItemDelegate {
 public:
  // Parented to the grid, so Qt deletes it with the grid.
  explicit FilteringDelegate(Grid* grid) : QStyledItemDelegate(grid), grid_(grid) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* ed = QStyledItemDelegate::createEditor(parent, option, index);
    // With the filter installed, each key press in the editor reaches Grid::eventFilter before the
    // editor sees it.
    if (ed) ed->installEventFilter(grid_);
    return ed;
  }

 private:
  Grid* grid_;
};

// The character code of a typed key (printable characters and backspace), or 0
// for keys that type nothing: Enter, Escape and Tab keep their own meaning in
// the grid and its editor.
int TypedKey(const QKeyEvent* e) {
  const QString t = e->text();
  // Composed input of several characters, or a key with no text (an arrow key), counts as no typed
  // key.
  if (t.size() != 1) return 0;
  int c = t[0].unicode();
  // Backspace (8), ASCII 32..126 and Latin-1 160..255 pass, so 'a' gives 97; Tab (9), Enter (13),
  // Escape (27), DEL (127) and other control codes give 0.
  if (c == 8 || (c >= 32 && c < 127) || (c >= 160 && c < 256)) return c;
  return 0;
}

// A view of the grid's own cells over one of its edges: it never scrolls by
// itself (the grid sets its offset) and hands the wheel to the grid.
class FrozenView : public QTableView {
 public:
  // Sharing the model, selection model and delegate makes the overlay show the same cells, current
  // cell and colours as the grid beneath.
  explicit FrozenView(Grid* grid) : QTableView(grid), grid_(grid) {
    setModel(grid->model());
    setSelectionModel(grid->selectionModel());
    setItemDelegate(grid->itemDelegate());
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setFrameStyle(QFrame::NoFrame);
    // Without focus, the keyboard always stays with the grid.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(NoSelection);
    setAutoScroll(false);
    // Hidden until place_frozen finds a fixed band for it to show.
    hide();
  }
  // Left empty so that clicks and current-cell changes never scroll the overlay; only
  // follow_scroll sets its offsets.
  void scrollTo(const QModelIndex&, ScrollHint) override {}

 protected:
  // The wheel scrolls the grid itself, and the overlays then follow through follow_scroll.
  void wheelEvent(QWheelEvent* e) override { QApplication::sendEvent(grid_->viewport(), e); }
  // A cell clicked stays where it is, as on the grid itself: the click makes
  // it current without scrolling the cells.
  void mousePressEvent(QMouseEvent* e) override {
    // The press changes the shared current index, and with auto-scroll on, the grid would scroll
    // to that cell.
    const bool scrolls = grid_->hasAutoScroll();
    grid_->setAutoScroll(false);
    QTableView::mousePressEvent(e);
    grid_->setAutoScroll(scrolls);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    // The base handler is not called, so no editing starts in an overlay; the handler is set by
    // frozen_view.
    const QModelIndex at = indexAt(e->position().toPoint());
    if (at.isValid() && double_click) double_click(at);
  }

 public:
  std::function<void(const QModelIndex&)> double_click;

 private:
  Grid* grid_;
};

// Scrolls `bar` so that the span lo..hi (viewport units) lies between `band`
// (the fixed part's extent) and `extent`.
void Reveal(QScrollBar* bar, int lo, int hi, int band, int extent) {
  // Example: band 40, extent 300. With lo 20, the value drops by 20. With lo 100 and hi 320, it
  // rises by min(21, 60) = 21; the min keeps a wide cell's start from going under the band.
  if (lo < band)
    bar->setValue(bar->value() - (band - lo));
  else if (hi >= extent)
    bar->setValue(bar->value() + std::min(hi - extent + 1, lo - band));
}
}  // namespace

// The selection colours start as the palette's own.
Grid::Grid(QWidget* parent)
    : QTableWidget(parent), back_sel_(ToBgr(palette().color(QPalette::Highlight))),
      fore_sel_(ToBgr(palette().color(QPalette::HighlightedText))) {
  // Headings are the fixed rows and columns themselves, as in the programs' grids.
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A selection band would hide the cells' own colours, which carry meaning.
  setSelectionMode(QAbstractItemView::NoSelection);
  setItemDelegate(new FilteringDelegate(this));
  connect(this, &QTableWidget::currentCellChanged, this, [this](int r, int c, int, int) {
    // Negative values come when the current cell is cleared; row_ and col_ then keep their last
    // valid values.
    if (r >= 0) row_ = r;
    if (c >= 0) col_ = c;
  });
  // By pixels, so that the fixed part's views scroll with the cells exactly.
  setHorizontalScrollMode(ScrollPerPixel);
  setVerticalScrollMode(ScrollPerPixel);
  // Made after the delegate is set, so the overlays share the filtering delegate.
  top_ = frozen_view();
  left_ = frozen_view();
  corner_ = frozen_view();
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { follow_scroll(); });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { follow_scroll(); });
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { place_frozen(); });
  connect(verticalHeader(), &QHeaderView::sectionResized, this, [this] { place_frozen(); });
}

Grid::~Grid() {
  // Before the cells they show; nothing reaches them once they are going.
  delete std::exchange(corner_, nullptr);
  delete std::exchange(left_, nullptr);
  delete std::exchange(top_, nullptr);
}

QTableView* Grid::frozen_view() {
  auto* v = new FrozenView(this);
  // Overlays take no focus, so a press in one gives it to the grid.
  connect(v, &QAbstractItemView::pressed, this, [this] { setFocus(Qt::MouseFocusReason); });
  connect(v, &QAbstractItemView::clicked, this,
          [this](const QModelIndex& i) { emit cellClicked(i.row(), i.column()); });
  // A double-click in an overlay moves the current cell and raises DblClick, just as
  // Grid::mouseDoubleClickEvent does.
  v->double_click = [this](const QModelIndex& i) {
    row_ = i.row();
    col_ = i.column();
    setCurrentCell(row_, col_);
    emit DblClick();
  };
  // A view's range follows its size; its offset must follow that too.
  connect(v->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { follow_scroll(); });
  connect(v->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { follow_scroll(); });
  return v;
}

int Grid::fixed_width() const {
  // The fixed columns' width in pixels, or 0 when there are none.
  int w = 0;
  for (int c = 0; c < fixed_cols_; ++c) w += columnWidth(c);
  return w;
}

int Grid::fixed_height() const {
  int h = 0;
  for (int r = 0; r < fixed_rows_; ++r) h += rowHeight(r);
  return h;
}

void Grid::place_frozen() {
  // The overlays may not exist yet while the base class lays out during construction.
  if (!top_ || !left_ || !corner_) return;
  const QRect vp = viewport()->geometry();
  // Each band is clipped to the viewport, so an overlay never reaches past the visible area.
  const int w = std::min(fixed_width(), vp.width()), h = std::min(fixed_height(), vp.height());
  for (QTableView* v : {top_, left_, corner_}) {
    // The overlays have their own hidden headers, so every size is copied on each call: the work
    // grows with rows plus columns.
    for (int c = 0; c < columnCount(); ++c) v->setColumnWidth(c, columnWidth(c));
    for (int r = 0; r < rowCount(); ++r) v->setRowHeight(r, rowHeight(r));
    v->setShowGrid(showGrid());
  }
  // The top band spans the viewport's width and the left band its height. The corner, raised above
  // both, covers the cells where the two bands overlap.
  top_->setGeometry(vp.x(), vp.y(), vp.width(), h);
  left_->setGeometry(vp.x(), vp.y(), w, vp.height());
  corner_->setGeometry(vp.x(), vp.y(), w, h);
  top_->setVisible(h > 0);
  left_->setVisible(w > 0);
  corner_->setVisible(w > 0 && h > 0);
  corner_->raise();
  follow_scroll();
}

void Grid::follow_scroll() {
  if (!top_ || !left_ || !corner_) return;
  // With ScrollPerPixel on both sides, the values are pixel offsets. Top follows only horizontally
  // and left only vertically; the corner never scrolls.
  top_->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
  top_->verticalScrollBar()->setValue(0);
  left_->horizontalScrollBar()->setValue(0);
  left_->verticalScrollBar()->setValue(verticalScrollBar()->value());
  corner_->horizontalScrollBar()->setValue(0);
  corner_->verticalScrollBar()->setValue(0);
}

void Grid::resizeEvent(QResizeEvent* e) {
  QTableWidget::resizeEvent(e);
  place_frozen();
}

void Grid::updateGeometries() {
  QTableWidget::updateGeometries();
  place_frozen();
}

QModelIndex Grid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  const QModelIndex to = QTableWidget::moveCursor(action, modifiers);
  if (!to.isValid()) return to;
  // This keeps the keyboard cursor out of the fixed band while scrolling cells exist. With 1 fixed
  // row, Up from row 1 yields row 0, which is clamped back to 1. When every row is fixed, the move
  // stands.
  const int r = rowCount() > fixed_rows_ ? std::max(to.row(), fixed_rows_) : to.row();
  const int c = columnCount() > fixed_cols_ ? std::max(to.column(), fixed_cols_) : to.column();
  return model()->index(r, c);
}

void Grid::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid()) return;
  const bool row_fixed = index.row() < fixed_rows_, col_fixed = index.column() < fixed_cols_;
  // A heading cell is always in view in the direction it is fixed in.
  if (!row_fixed && !col_fixed) QTableWidget::scrollTo(index, hint);
  const QRect cell = visualRect(index);
  const QRect area = viewport()->rect();
  if (!col_fixed) Reveal(horizontalScrollBar(), cell.left(), cell.right(), fixed_width(), area.width());
  if (!row_fixed) Reveal(verticalScrollBar(), cell.top(), cell.bottom(), fixed_height(), area.height());
}

void Grid::SetRows(int n) {
  // Negative counts become 0, and row_ is pulled back inside the rows. SetFixedRows then clamps
  // the fixed count again and colours any new heading cells.
  setRowCount(std::max(0, n));
  if (row_ >= rowCount()) row_ = std::max(0, rowCount() - 1);
  SetFixedRows(fixed_rows_);
}

void Grid::SetCols(int n) {
  setColumnCount(std::max(0, n));
  if (col_ >= columnCount()) col_ = std::max(0, columnCount() - 1);
  SetFixedCols(fixed_cols_);
}

void Grid::SetFixedRows(int n) {
  // Clamped to the rows that exist: 5 fixed rows asked of 3 rows gives 3.
  fixed_rows_ = std::clamp(n, 0, std::max(0, rowCount()));
  for (int r = 0; r < fixed_rows_; ++r)
    for (int c = 0; c < columnCount(); ++c)
      if (!item(r, c)) SetBackAt(r, c, kFixedBack);
  place_frozen();
}

void Grid::SetFixedCols(int n) {
  fixed_cols_ = std::clamp(n, 0, std::max(0, columnCount()));
  for (int c = 0; c < fixed_cols_; ++c)
    for (int r = 0; r < rowCount(); ++r)
      if (!item(r, c)) SetBackAt(r, c, kFixedBack);
  place_frozen();
}

bool Grid::SetRow(int r) {
  if (r < 0 || r >= rowCount()) return false;
  row_ = r;
  // setCurrentCell runs only when the other coordinate is in range; otherwise only row_ is stored.
  if (col_ < columnCount()) setCurrentCell(row_, col_);
  return true;
}

bool Grid::SetCol(int c) {
  if (c < 0 || c >= columnCount()) return false;
  col_ = c;
  if (row_ < rowCount()) setCurrentCell(row_, col_);
  return true;
}

QTableWidgetItem* Grid::cell(int r, int c) {
  // Out of range gives nullptr, so the Set* calls that go through here do nothing.
  if (r < 0 || c < 0 || r >= rowCount() || c >= columnCount()) return nullptr;
  QTableWidgetItem* it = item(r, c);
  if (!it) {
    it = new QTableWidgetItem;
    // A new item gets its band's default background, which matches what BackColorAt reports for a
    // cell without an item.
    bool fixed = r < fixed_rows_ || c < fixed_cols_;
    it->setBackground(BgrColor(fixed ? kFixedBack : kCellBack));
    setItem(r, c, it);
  }
  return it;
}

QString Grid::TextMatrix(int r, int c) const {
  // Negative coordinates are refused before item() is asked.
  const QTableWidgetItem* it = (r >= 0 && c >= 0) ? item(r, c) : nullptr;
  return it ? it->text() : QString();
}

void Grid::SetTextMatrix(int r, int c, const QString& text) {
  if (QTableWidgetItem* it = cell(r, c)) it->setText(text);
}

uint32_t Grid::BackColorAt(int r, int c) const {
  const QTableWidgetItem* it = (r >= 0 && c >= 0) ? item(r, c) : nullptr;
  // A cell without a brush reports its band's default: the heading colour in a fixed row or
  // column.
  if (!it || it->background().style() == Qt::NoBrush)
    return (r < fixed_rows_ || c < fixed_cols_) ? kFixedBack : kCellBack;
  return ToBgr(it->background().color());
}

uint32_t Grid::CellBackColor() const { return BackColorAt(row_, col_); }

void Grid::SetBackAt(int r, int c, uint32_t bgr) {
  if (QTableWidgetItem* it = cell(r, c)) it->setBackground(BgrColor(bgr));
}

void Grid::SetCellBackColor(uint32_t bgr) { SetBackAt(row_, col_, bgr); }

uint32_t Grid::ForeColorAt(int r, int c) const {
  const QTableWidgetItem* it = (r >= 0 && c >= 0) ? item(r, c) : nullptr;
  // A cell with no foreground brush reports 0.
  if (!it || it->foreground().style() == Qt::NoBrush) return 0;
  return ToBgr(it->foreground().color());
}

uint32_t Grid::CellForeColor() const { return ForeColorAt(row_, col_); }

void Grid::SetForeAt(int r, int c, uint32_t bgr) {
  if (QTableWidgetItem* it = cell(r, c)) it->setForeground(BgrColor(bgr));
}

void Grid::SetCellForeColor(uint32_t bgr) { SetForeAt(row_, col_, bgr); }

void Grid::SetBackColorSel(uint32_t bgr) {
  // The value is kept in back_sel_ and also set as the palette's Highlight colour.
  back_sel_ = bgr;
  QPalette p = palette();
  p.setColor(QPalette::Highlight, BgrColor(bgr));
  setPalette(p);
}

void Grid::SetForeColorSel(uint32_t bgr) {
  fore_sel_ = bgr;
  QPalette p = palette();
  p.setColor(QPalette::HighlightedText, BgrColor(bgr));
  setPalette(p);
}

int Grid::ColWidthTwips(int c) const {
  if (c < 0 || c >= columnCount()) return 0;
  return columnWidth(c) * kTwipsPerPixel;
}

void Grid::SetColWidthTwips(int c, int twips) {
  if (c < 0 || c >= columnCount()) return;
  // Negative twips count as 0.
  setColumnWidth(c, static_cast<int>(std::lround(std::max(0, twips) / double(kTwipsPerPixel))));
}

void Grid::WidenToFit(int c) {
  if (c < 0 || c >= columnCount()) return;
  QStyleOptionViewItem option;
  // The view's own item options (font and so on) make sizeHint measure the text as it is painted.
  initViewItemOption(&option);
  int widest = 0;
  for (int r = 0; r < rowCount(); ++r) {
    const QTableWidgetItem* it = item(r, c);
    // Empty cells and cells without an item are skipped; the column only ever widens, never
    // narrows.
    if (!it || it->text().isEmpty()) continue;
    widest = std::max(widest, itemDelegate()->sizeHint(option, indexFromItem(it)).width());
  }
  // The grid line takes a pixel of the column, as in Qt's own fitting.
  if (widest > 0 && widest + 1 > columnWidth(c)) setColumnWidth(c, widest + 1);
}

void Grid::SetRedraw(bool on) {
  setUpdatesEnabled(on);
  if (!on) return;
  viewport()->update();
  // Overlays still null during construction are skipped.
  for (QTableView* v : {top_, left_, corner_})
    if (v) v->viewport()->update();
}

void Grid::mouseDoubleClickEvent(QMouseEvent* e) {
  const QModelIndex at = indexAt(e->position().toPoint());
  if (at.isValid()) {
    row_ = at.row();
    col_ = at.column();
    setCurrentCell(row_, col_);
  }
  // The base handler still runs, so Qt's own double-click handling happens before DblClick is
  // raised.
  QTableWidget::mouseDoubleClickEvent(e);
  if (at.isValid()) emit DblClick();
}

void Grid::keyPressEvent(QKeyEvent* e) {
  // Each key with a code is reported through keyDown, with ShiftState, before the typed-key filter
  // runs.
  if (int code = VirtualKeyCode(e)) {
    emit keyDown(code, ShiftState(e));
    if (code == 0) {
      e->accept();
      return;
    }
  }
  int key = TypedKey(e);
  if (key) {
    int filtered = key;
    // Handlers change `filtered` by reference: setting it to 0 swallows the key, and another code
    // replaces it.
    emit keyFilter(filtered);
    if (filtered == 0) {
      e->accept();
      return;
    }
    // A grid whose cells are not editable does nothing with a typed key (no
    // jumping to a cell that starts with that letter).
    if (editTriggers() == QAbstractItemView::NoEditTriggers) {
      e->accept();
      return;
    }
    if (filtered != key) {
      // The replacement carries key 0 and only the new character as its text, so only handling
      // based on text sees it.
      QKeyEvent changed(QEvent::KeyPress, 0, e->modifiers(), QString(QChar(filtered)));
      QTableWidget::keyPressEvent(&changed);
      return;
    }
  }
  QTableWidget::keyPressEvent(e);
}

bool Grid::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() != QEvent::KeyPress) return QTableWidget::eventFilter(watched, e);
  auto* ke = static_cast<QKeyEvent*>(e);
  int key = TypedKey(ke);
  if (!key) return QTableWidget::eventFilter(watched, e);
  int filtered = key;
  emit keyFilter(filtered);
  if (filtered == 0) return true;
  if (filtered != key) {
    QKeyEvent changed(QEvent::KeyPress, 0, ke->modifiers(), QString(QChar(filtered)));
    // The filter is lifted while sending, so the replacement does not pass through keyFilter a
    // second time; it is reinstalled afterwards.
    watched->removeEventFilter(this);
    QApplication::sendEvent(watched, &changed);
    watched->installEventFilter(this);
    return true;
  }
  return QTableWidget::eventFilter(watched, e);
}

int ShiftState(const QKeyEvent* e) {
  const Qt::KeyboardModifiers m = e->modifiers();
  // Shift counts 1, Ctrl 2 and Alt 4, summed: Shift+Alt gives 5.
  return (m & Qt::ShiftModifier ? 1 : 0) + (m & Qt::ControlModifier ? 2 : 0) + (m & Qt::AltModifier ? 4 : 0);
}

int VirtualKeyCode(const QKeyEvent* e) {
  const int k = e->key();
  if (e->modifiers() & Qt::KeypadModifier) {
    // Keypad digits give 96..105, so keypad 7 gives 103.
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return 96 + (k - Qt::Key_0);
    switch (k) {
      case Qt::Key_Asterisk: return 106;
      case Qt::Key_Plus: return 107;
      case Qt::Key_Minus: return 109;
      case Qt::Key_Period:
      case Qt::Key_Comma: return 110;
      case Qt::Key_Slash: return 111;
      default: break;
    }
  }
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return 48 + (k - Qt::Key_0);
  // Letters give 65..90, the uppercase code, whether or not Shift is held; F1..F12 give 112..123.
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return 65 + (k - Qt::Key_A);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return 112 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    // Keypad period and comma both gave 110 above; off the keypad, punctuation takes these codes.
    case Qt::Key_Semicolon: return 186;
    case Qt::Key_Equal: return 187;
    case Qt::Key_Comma: return 188;
    case Qt::Key_Minus: return 189;
    case Qt::Key_Period: return 190;
    case Qt::Key_Slash: return 191;
    case Qt::Key_QuoteLeft: return 192;
    case Qt::Key_BracketLeft: return 219;
    case Qt::Key_Backslash: return 220;
    case Qt::Key_BracketRight: return 221;
    case Qt::Key_Apostrophe: return 222;
    // Any other key gives 0, which keyPressEvent treats as a key with no code.
    default: return 0;
  }
}

}  // namespace keld
