/*
 * The pick window: a grid of the picks (CDP, time, velocity), the output file box and the batch
 * command line built from the picks and the main window's state. Affiche sorts the picks, refills
 * the grid, takes the output name from Text1 and hands the built line to show_line. built_line_
 * holds the last line built, so line_edited can tell a line changed by hand, which show_line keeps
 * unless the user agrees to replace it. quiet_ is raised while code sets Text1, so its change
 * handler does not rebuild the line. Keys pressed on the grid become numeric codes that
 * Grid_KeyDown uses to edit the current cell.
 */
#include "velscan/window/pick_window.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cstdio>

#include "common/files.hpp"
#include "common/numtext.hpp"
#include "platform/qt/grid.hpp"
#include "platform/qtbase/work_guard.hpp"
#include "velscan/engine/batch.hpp"
#include "velscan/window/nmo_window.hpp"

namespace keld::velscan {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

PickWindow::PickWindow(NmoWindow& main, QWidget* parent) : QWidget(parent), main_(main) {
  setObjectName("pick");
  setWindowTitle("Pick times");
  Grid = new keld::Grid;
  Grid->setObjectName("Grid");
  Grid->SetCols(4);
  // A header row plus 100 rows of picks; Affiche_Grid adds rows when there are more picks than
  // that.
  Grid->SetRows(101);
  Grid->SetFixedRows(1);
  Grid->SetFixedCols(1);
  Text1 = new QLineEdit;
  Text1->setObjectName("Text1");
  Text1->setToolTip("Double click to select another name or type a new name");
  Command2 = new QPushButton("Output file");
  Command2->setObjectName("Command2");
  RichTextBox1 = new QTextEdit;
  RichTextBox1->setObjectName("RichTextBox1");
  RichTextBox1->setAcceptRichText(false);
  RichTextBox1->setToolTip("You can change here any value");
  Command1 = new QPushButton("Run batch");
  Command1->setObjectName("Command1");
  RichTextBox2 = new QTextEdit;  // work area of the history, never shown
  RichTextBox2->setObjectName("RichTextBox2");
  RichTextBox2->hide();

  auto* out = new QHBoxLayout;
  out->addWidget(Text1, 1);
  out->addWidget(Command2);
  auto* all = new QVBoxLayout(this);
  all->addWidget(Grid, 2);
  all->addLayout(out);
  all->addWidget(RichTextBox1, 1);
  all->addWidget(Command1);
  all->addWidget(RichTextBox2);
  resize(520, 560);

  // These three controls are held while a run of the guard is on, so the output and the batch
  // cannot change during a run.
  work_ = new WorkGuard(this, {Command1, Command2, Text1});

  connect(Command2, &QPushButton::clicked, this, [this] { select_output(); });
  connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  Text1->installEventFilter(this);
  Grid->installEventFilter(this);
}

bool PickWindow::eventFilter(QObject* o, QEvent* e) {
  // A double click opens the save dialog instead of selecting text; returning true keeps the box
  // from handling it too.
  if (o == Text1 && e->type() == QEvent::MouseButtonDblClick) {
    select_output();
    return true;
  }
  if (o == Grid && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    int code = 0;
    const bool keypad = k->modifiers() & Qt::KeypadModifier;
    switch (k->key()) {
      case Qt::Key_PageUp: code = 33; break;
      case Qt::Key_PageDown: code = 34; break;
      case Qt::Key_End: code = 35; break;
      case Qt::Key_Home: code = 36; break;
      case Qt::Key_Left: code = 37; break;
      case Qt::Key_Up: code = 38; break;
      case Qt::Key_Right: code = 39; break;
      case Qt::Key_Down: code = 40; break;
      case Qt::Key_Backspace: code = 8; break;
      case Qt::Key_Delete: code = 46; break;
      case Qt::Key_Period: code = keypad ? 110 : 190; break;
      default:
        // Digits give 48 to 57 from the main row and 96 to 105 from the keypad; keypad 7 gives 96
        // + 7 = 103.
        if (k->key() >= Qt::Key_0 && k->key() <= Qt::Key_9) code = (keypad ? 96 : 48) + (k->key() - Qt::Key_0);
    }
    if (code != 0) Grid_KeyDown(code);
    // Codes 33 to 40 return false, so the grid still moves its current cell; editing codes are
    // consumed; unmapped keys (code 0) go on to the grid as usual.
    return code < 33 || code > 40 ? code != 0 : false;  // navigation stays the grid's
  }
  return QWidget::eventFilter(o, e);
}

void PickWindow::Form_Load() {
  // While quiet_ is raised, Text1_Change updates Fichier_Sortie but does not call output_changed,
  // since Affiche below rebuilds everything anyway.
  ++quiet_;
  Text1->setText(Q(main_.st.Fichier_Sortie));
  --quiet_;
  // With new_text_ false, the first key typed adds to the cell's text instead of starting it
  // afresh.
  new_text_ = false;
  Affiche();
}

void PickWindow::New_Input() {
  ++quiet_;
  Text1->setText(Q(main_.st.Fichier_Sortie));
  --quiet_;
  Affiche();
}

void PickWindow::Affiche_Grid() {
  VelscanState& st = main_.st;
  const auto& rows = st.Picks.rows();
  // At least 100 pick rows plus the header: 130 picks give 131 rows.
  Grid->SetRows(static_cast<int>(std::max<size_t>(100, rows.size())) + 1);
  for (int r = 1; r < Grid->Rows(); ++r) {
    const size_t i = static_cast<size_t>(r - 1);
    // Without a scanned file there are no picks to show.
    const Pick p = i < rows.size() && st.dt != 0 ? rows[i] : Pick{};
    Grid->SetTextMatrix(r, 1, QString::number(p.cdp));
    Grid->SetTextMatrix(r, 2, QString::number(p.time_ms));
    Grid->SetTextMatrix(r, 3, QString::number(p.velocity));
  }
}

std::string PickWindow::line_of_picks() {
  VelscanState& st = main_.st;
  BatchLineInput in;
  in.tools_folder = st.Repertoire_SU;
  in.input = st.Nom_Fichier;
  // When the layout is not whole, the line gets the byte count to read: 1000 traces of 2640 bytes
  // give 2640000.
  if (st.scanned && !st.scan.layout.whole()) in.whole_bytes = st.scan.layout.traces * st.scan.layout.trace_bytes;
  in.output = st.Fichier_Sortie;
  // A Stretch Mute that is not a number puts 0 in the line; Run batch refuses that value before
  // running.
  in.smute = CDbl(main_.Text11->text().toStdString()).value_or(0);
  in.picks = st.Picks.rows();
  return BuildBatchLine(in);
}

bool PickWindow::line_edited() const { return RichTextBox1->toPlainText().toStdString() != built_line_; }

void PickWindow::show_line(const std::string& line) {
  // After a "no", built_line_ takes the new line, so the same line is not asked about again, but a
  // later different one is.
  if (line_edited()) {
    if (line == built_line_) return;  // nothing new: the user's line stays
    const std::string ask = "The command line has been changed by hand: replace it with the line of the picks ? ";
    if (!main_.sv.msg.yes(ask, MsgIcon::Question, kTitle)) {
      built_line_ = line;  // asked once for this line
      return;
    }
  }
  RichTextBox1->setPlainText(Q(line));
  built_line_ = line;
}

void PickWindow::Affiche() {
  VelscanState& st = main_.st;
  Grid->SetTextMatrix(0, 1, "CDP");
  Grid->SetTextMatrix(0, 2, "Time");
  Grid->SetTextMatrix(0, 3, "velocity");
  // Sorted first, so the grid rows and the batch line both list the picks in the same order.
  st.Picks.Sort();
  Affiche_Grid();
  for (int r = 1; r < Grid->Rows(); ++r) Grid->SetTextMatrix(r, 0, QString::number(r));
  st.Fichier_Sortie = Text1->text().toStdString();
  show_line(line_of_picks());
}

void PickWindow::output_changed() {
  if (!line_edited()) {
    Affiche();
    return;
  }
  // The user's changes stay; only the file the line writes follows the box.
  const std::string line = RichTextBox1->toPlainText().toStdString();
  // Only the output in the user's line changes; built_line_ is refreshed so a later comparison is
  // against the current picks.
  RichTextBox1->setPlainText(Q(ReplaceLineOutput(line, main_.st.Fichier_Sortie)));
  built_line_ = line_of_picks();
}

void PickWindow::select_output() {
  VelscanState& st = main_.st;
  FileDialogSpec desc{"SU File selection", st.Repertoire, "SU File |*.SU|All files|*.*|", "*.SU", false};
  desc.confirm_overwrite = false;  // Run batch asks before the output is replaced
  auto chosen = main_.sv.dialogs.save_file(desc);
  if (!chosen || chosen->empty()) return;  // a cancelled dialog changes nothing
  ++quiet_;
  Text1->setText(Q(*chosen));
  --quiet_;
  st.Fichier_Sortie = *chosen;
  output_changed();
}

void PickWindow::Text1_Change() {
  main_.st.Fichier_Sortie = Text1->text().toStdString();
  if (!quiet_) output_changed();  // the line names the output typed
}

void PickWindow::Grid_KeyDown(int KeyCode) {
  // After moving between cells, the next digit typed replaces the cell's text instead of adding to
  // it.
  if (KeyCode >= 33 && KeyCode <= 40) {
    new_text_ = true;
    return;
  }
  if (Grid->Row() == 0 || Grid->Col() == 0) return;
  // Keypad codes fall to the main row's (99 becomes 51); both periods, 110 and 190, then become
  // 46.
  if (KeyCode > 57) KeyCode -= 48;
  if (KeyCode == 62 || KeyCode == 142) KeyCode = 46;
  Grid->SetCellBackColor(65535);
  // The cell being edited shows its text in red.
  if (auto* item = Grid->item(Grid->Row(), Grid->Col())) item->setForeground(QColor(255, 0, 0));
  if (KeyCode == 8 || KeyCode == 46 || (KeyCode >= 48 && KeyCode <= 57)) {
    QString text = new_text_ ? QString() : Grid->Text();
    new_text_ = false;
    if (KeyCode == 8)
      text.chop(1);
    else
      text += QChar(KeyCode);
    Grid->SetText(text);
  }
}

}  // namespace keld::velscan
