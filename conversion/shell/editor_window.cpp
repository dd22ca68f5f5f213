/*
 * Builds a main window around one QTextEdit that opens, saves, searches, restyles and prints one
 * document, whose path is kept in the shared state's Editor_Document. Loading either detects RTF
 * and rebuilds its styled runs, or decodes plain bytes and keeps in bytes_, crlf_ and cr_kept_ how
 * they were encoded. Saving always writes plain text using those flags. The print dialog, the font
 * dialog and the print hand-off are callables set in the constructor, and printing runs through a
 * WorkGuard; Print_Click does nothing while a run is under way.
 */
#include "conversion/shell/editor_window.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDialog>
#include <QLayout>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolBar>

#include <filesystem>
#include <optional>

#include "common/files.hpp"
#include "conversion/shell/editor_text.hpp"
#include "conversion/shell/module1.hpp"
#include "platform/qtbase/work_guard.hpp"

namespace keld::conversion {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Qt's dialog offers "Pages from ... to" and "Pages" whatever its options
// say: the rows of both are hidden (found by the names Qt gives them), so
// the dialog offers all or, when allowed, the selection.
void HidePageRanges(QPrintDialog& dialog) {
  // For each named button, it takes the layout of the button's parent and hides every widget in
  // the row layout that holds the button, labels and spin boxes included. A name Qt does not use
  // leaves the dialog unchanged, because each lookup stops on null.
  for (const char* name : {"printRange", "pagesRadioButton"}) {
    auto* button = dialog.findChild<QAbstractButton*>(name);
    QLayout* group = button && button->parentWidget() ? button->parentWidget()->layout() : nullptr;
    for (int i = 0; group && i < group->count(); ++i) {
      QLayout* row = group->itemAt(i)->layout();
      for (int k = 0; row && row->indexOf(button) >= 0 && k < row->count(); ++k)
        if (QWidget* w = row->itemAt(k)->widget()) w->hide();
    }
  }
}
}  // namespace

// The callables and the WorkGuard are set before Form_Load, which loads the first document and may
// show a message.
EditorWindow::EditorWindow(ConversionContext& cx, QWidget* parent) : QMainWindow(parent, Qt::Window), cx_(cx) {
  setObjectName("editor");
  resize(640, 480);
  RichTextBox1 = new QTextEdit(this);
  RichTextBox1->setObjectName("RichTextBox1");
  QFont f("Arial");
  f.setPointSizeF(9.75);
  RichTextBox1->setFont(f);
  setCentralWidget(RichTextBox1);

  // Each action takes its key as its object name; its parent, a menu or the toolbar, owns it under
  // Qt's parent rule.
  auto action = [this](QObject* parent, const char* name, const QString& text) {
    auto* a = new QAction(text, parent);
    a->setObjectName(name);
    return a;
  };
  QMenu* file = menuBar()->addMenu("File");
  file->setObjectName("File");
  open = action(file, "open", "Open");
  save = action(file, "save", "Save");
  save_as = action(file, "save_as", "Save as");  // does nothing
  file->addActions({open, save, save_as});
  QMenu* util = menuBar()->addMenu("Utility");
  util->setObjectName("util");
  Find = action(util, "Find", "Find text");
  Replacement = action(util, "Replacement", "Replace text");
  Font = action(util, "Font", "Font selection");
  Print = action(util, "Print", "Print");
  util->addActions({Find, Replacement, Font, Print});
  connect(open, &QAction::triggered, this, [this] { open_Click(); });
  connect(save, &QAction::triggered, this, [this] { save_Click(); });
  connect(Find, &QAction::triggered, this, [this] { Find_Click(); });
  connect(Replacement, &QAction::triggered, this, [this] { Replacement_Click(); });
  connect(Font, &QAction::triggered, this, [this] { Font_Click(); });
  connect(Print, &QAction::triggered, this, [this] { Print_Click(); });

  Toolbar1 = addToolBar("Toolbar1");
  Toolbar1->setObjectName("Toolbar1");
  Toolbar1->addSeparator();
  struct Button {
    const char* key;
    const char* tip;
    QStyle::StandardPixmap icon;
  } buttons[] = {{"open", "Open an history file", QStyle::SP_DialogOpenButton},
                 {"save", "Record the history file", QStyle::SP_DialogSaveButton},
                 {"print", "Print the history file", QStyle::SP_FileIcon},
                 {"stop", "Exit file editor", QStyle::SP_DialogCloseButton}};
  // Each key serves as both the action's name and its text, and each button's lambda passes its
  // key to Toolbar1_ButtonClick.
  for (const auto& b : buttons) {
    QAction* a = action(Toolbar1, b.key, b.key);
    a->setToolTip(b.tip);
    a->setIcon(style()->standardIcon(b.icon));
    Toolbar1->addAction(a);
    const std::string key = b.key;
    connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
  }

  // Page ranges are turned off, and the selection is offered only when text is selected. It
  // returns whether the user accepted; the dialog leaves its choices in the printer.
  print_dialog = [this](QPrinter& printer, bool selection) {
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, selection);
    HidePageRanges(dialog);
    return dialog.exec() == QDialog::Accepted;
  };
  hand_off = LpHandOff(cx_.sv.proc, cx_.sv.pump);
  work_ = new WorkGuard(this, {menuBar(), Toolbar1});
  // A cancelled dialog gives nullopt, so Font_Click changes nothing.
  font_dialog = [this](const QFont& current) -> std::optional<QFont> {
    bool ok = false;
    QFont chosen = QFontDialog::getFont(&ok, current, this);
    if (!ok) return std::nullopt;
    return chosen;
  };
  Form_Load();
}

// A missing document gets a plain notice and an unreadable one a critical message. In either case
// the title still names the path, and the text box keeps what it held.
void EditorWindow::Form_Load() {
  const std::string& doc = cx_.st.Editor_Document;
  if (!Existe_file(doc))
    cx_.sv.msg.ok(doc + " file does not exists ", MsgIcon::None, "");
  else if (!Load(doc))
    cx_.sv.msg.ok("Cannot read " + doc, MsgIcon::Critical, kTitle);
  setWindowTitle(Q("KELD text editor: " + doc));
}

// An RTF file is rebuilt from its runs. Each "\n" in a run starts a new block, and half points
// become point sizes, so \fs20 gives 10 pt. Because a save always writes plain text, the three
// flags are cleared for RTF, and a later save writes UTF-8 with LF line ends. It returns false
// only when the file cannot be read, and the widget then keeps its previous text.
bool EditorWindow::Load(const std::string& path) {
  auto bytes = ReadWholeFile(path);
  if (!bytes) return false;
  if (LooksLikeRtf(bytes.value())) {
    const auto& b = bytes.value();
    auto runs = ParseRtf(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
    RichTextBox1->clear();
    QTextCursor c(RichTextBox1->document());
    for (const auto& run : runs) {
      QTextCharFormat fmt;
      fmt.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
      fmt.setFontItalic(run.italic);
      fmt.setFontUnderline(run.underline);
      fmt.setFontPointSize(run.half_points / 2.0);
      // Splitting gives one more piece than there are line ends: "a\nb" yields "a" and "b", with
      // one insertBlock between them.
      const QStringList lines = QString::fromUtf8(run.text.data(), static_cast<qsizetype>(run.text.size())).split('\n');
      for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) c.insertBlock();
        c.insertText(lines[i], fmt);
      }
    }
    bytes_ = false;
    crlf_ = false;
    cr_kept_ = false;
  } else {
    PlainDocument d = DecodePlain(bytes.value());
    RichTextBox1->setPlainText(QString::fromUtf8(d.utf8.data(), static_cast<qsizetype>(d.utf8.size())));
    bytes_ = d.bytes;
    crlf_ = d.crlf;
    cr_kept_ = d.cr_kept;
  }
  RichTextBox1->moveCursor(QTextCursor::Start);
  return true;
}

// This is the text that save_Click encodes and Replacement_Click edits.
std::string EditorWindow::PlainUtf8() const {
  // The raw text keeps no-break spaces; paragraphs end with U+2029.
  QString raw = RichTextBox1->document()->toRawText();
  raw.replace(QChar::ParagraphSeparator, QChar('\n'));
  return raw.toStdString();
}

void EditorWindow::open_Click() {
  FileDialogSpec d;
  d.title = "Text selection";
  d.filter = "SU history File |*.TXT|ll files|*.*|";
  d.name = "*.TXT";
  d.folder = cx_.st.Work_Dir;
  d.must_exist = true;
  BoxesOwnedBy owned(cx_.sv.own_boxes, this);  // a refusal comes right after the dialog
  auto picked = cx_.sv.dialogs.open_file(d);
  if (!picked || picked->empty()) return;  // a cancelled dialog leaves the text
  if (!Load(*picked)) {
    cx_.sv.msg.ok("Cannot read " + *picked, MsgIcon::Critical, kTitle);
    return;
  }
  // The path is recorded only after a successful load, so a failed open leaves both the text and
  // the path as they were.
  cx_.st.Editor_Document = *picked;
}

// Always writes plain text, whatever was loaded, and the dialog proposes the current document's
// name.
void EditorWindow::save_Click() {
  BoxesOwnedBy owned(cx_.sv.own_boxes, this);  // a refusal comes right after the dialog
  FileDialogSpec d;
  d.title = "Text selection";
  d.filter = "SU Batch File |*.BAT|Text files|*.txt|All files|*.*|";
  d.name = cx_.st.Editor_Document;
  d.folder = cx_.st.Work_Dir;
  auto picked = cx_.sv.dialogs.save_file(d);
  if (!picked || picked->empty()) return;  // a cancelled dialog writes nothing
  // Written beside the file and renamed over it: a failure keeps the old one.
  Status s = WriteFileAtomic(*picked, EncodePlain(PlainUtf8(), bytes_, crlf_, cr_kept_));
  if (!s) {
    // NotSavedReason works out, from the path and the writer's error, what the user can do about
    // it.
    cx_.sv.msg.ok(*picked + " was not saved: " + NotSavedReason(*picked, s.error), MsgIcon::Critical, kTitle);
    return;
  }
  // A save under a new name makes that file the current document for later saves and prints.
  cx_.st.Editor_Document = *picked;
}

// Prints what the dialog's range says: the selection when the user chose
// it, otherwise the whole text. The pages are drawn into a PDF of their own:
// a PDF file chosen in the dialog is drawn beside its name and takes it once
// whole; for a printer they are handed over whole (with no printer chosen,
// to the print system's default, which says what it makes of that).
void EditorWindow::Print_Click() {
  // A second print while one is still running is ignored.
  if (work_->running()) return;
  QTextCursor cur = RichTextBox1->textCursor();
  const bool selection = cur.hasSelection();
  QPrinter printer;
  BoxesOwnedBy owned(cx_.sv.own_boxes, this);
  if (!print_dialog || !print_dialog(printer, selection)) return;
  QTextDocument part;
  QTextDocument* doc = RichTextBox1->document();
  // A selection is printed only when the dialog was asked for it; it is copied into a separate
  // document that is given the widget's font. Otherwise the whole document is printed.
  if (selection && printer.printRange() == QPrinter::Selection) {
    part.setDefaultFont(RichTextBox1->font());
    QTextCursor(&part).insertFragment(cur.selection());
    doc = &part;
  }
  // begin may give nothing back, and then nothing is printed.
  auto run = work_->begin();
  if (run) PrintDocument(*run, *doc, printer);
}

// Always draws into a PDF first. For a PDF target, it is drawn at a temporary name beside the
// chosen file and then moved over it. For a printer, it is drawn in a new temporary folder and
// that file goes to hand_off. The outcome, including a stop, is told in one message, except after
// a successful PDF move.
void EditorWindow::PrintDocument(WorkRun& run, QTextDocument& doc, const QPrinter& printer) {
  const std::string& name = cx_.st.Editor_Document;
  const std::string title = name.empty() ? "KELD text editor" : std::filesystem::path(name).filename().string();
  const std::string file =
      printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName().toStdString() : std::string();
  // Declared at function scope so the folder outlives the drawing and the hand-off.
  std::optional<TempFolder> folder;
  // This initial failure stands only when no file was chosen and the temporary folder's path comes
  // back empty.
  Result<std::string> pdf = Result<std::string>::failure("no temporary folder could be made for it");
  if (!file.empty()) {
    pdf = run.temporary_beside(file);
  } else if (folder.emplace(SystemTempPattern("editor-print")); !folder->path().empty()) {
    pdf = folder->path() + "/document.pdf";
  }
  Status s = pdf ? Status::good() : Status::failure(pdf.error());
  if (s) {
    QPrinter pages(QPrinter::HighResolution);
    pages.setOutputFormat(QPrinter::PdfFormat);
    pages.setOutputFileName(Q(*pdf));
    // The PDF takes its resolution, page layout and colour mode from the dialog's printer, so the
    // pages break as that printer would break them.
    pages.setResolution(printer.resolution());
    pages.setPageLayout(printer.pageLayout());
    pages.setColorMode(printer.colorMode());
    pages.setDocName(Q(title));
    pages.setCreator("KELD text editor");
    doc.print(&pages);
    // An empty or unreadable PDF counts as a drawing failure, because value_or(0) treats a missing
    // length as zero.
    if (FileLength(*pdf).value_or(0) == 0) s = Status::failure("the pages could not be drawn");
  }
  if (s && !file.empty()) {
    s = MoveFileOver(*pdf, file);
    if (s) return;  // the file, as the dialog asked: nothing to tell
  } else if (s) {
    s = hand_off(PrintJobOf(printer, *pdf, title), run.stop_check());
  }
  // The file's reasons name it.
  const std::string where = !file.empty() ? "the PDF file"
                            : printer.printerName().isEmpty() ? "the default printer"
                                                              : printer.printerName().toStdString();
  const PrintOutcome told = PrintOutcomeOf(s, run.stopped(), title, where);
  cx_.sv.msg.ok(told.text, told.icon, kTitle);
}

// Searches case-sensitively from just after the caret and never wraps to the start; when nothing
// is found, it beeps.
void EditorWindow::Find_Click() {
  auto answer = cx_.sv.msg.input("Type the text to find", "SU Batch editor", "");
  // A cancel or an empty answer searches nothing.
  if (!answer || answer->empty()) return;
  const QString text = RichTextBox1->document()->toRawText();
  const QString needle = Q(*answer);
  QTextCursor cur = RichTextBox1->textCursor();
  // The search starts at the second character after the caret, which sits
  // at the start of the last match: overlapping matches are found in turn.
  const qsizetype from = cur.selectionStart() + 1;
  // With the caret at the end, from lies past the text, so the search is skipped and the window
  // beeps.
  const qsizetype p = from <= text.size() ? text.indexOf(needle, from, Qt::CaseSensitive) : -1;
  if (p < 0) {
    cx_.beep();
  } else {
    cur.setPosition(static_cast<int>(p));
    cur.setPosition(static_cast<int>(p + needle.size()), QTextCursor::KeepAnchor);
    RichTextBox1->setTextCursor(cur);
  }
  RichTextBox1->setFocus();
}

// Only a cancel of either box stops; empty answers are still passed to Remplace. The edited text
// goes back into the widget through setPlainText.
void EditorWindow::Replacement_Click() {
  auto find = cx_.sv.msg.input("Enter text to be replaced", "", "");
  if (!find) return;
  auto repl = cx_.sv.msg.input("Enter new text ", "", "");
  if (!repl) return;
  std::string text = PlainUtf8();
  Remplace(text, *find, *repl);
  RichTextBox1->setPlainText(Q(text));
}

// The dialog opens on the font at the caret. The chosen font is merged into the selection, or,
// when nothing is selected, into the format used for the next typed text.
void EditorWindow::Font_Click() {
  if (!font_dialog) return;
  auto chosen = font_dialog(RichTextBox1->currentFont());
  if (!chosen) return;
  QTextCharFormat fmt;
  fmt.setFont(*chosen);
  QTextCursor cur = RichTextBox1->textCursor();
  if (cur.hasSelection())
    cur.mergeCharFormat(fmt);
  else
    RichTextBox1->mergeCurrentCharFormat(fmt);
}

// The keys match the names given to the toolbar buttons in the constructor; an unknown key does
// nothing.
void EditorWindow::Toolbar1_ButtonClick(const std::string& key) {
  if (key == "open") open_Click();
  if (key == "save") save_Click();
  if (key == "print") Print_Click();
  if (key == "stop") close();
}

}  // namespace keld::conversion
