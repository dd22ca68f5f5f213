#pragma once
// The window `editor`: a small editor for one batch, history or other text
// document (Editor_Document). Plain documents are saved back in the form they
// were read; rich-text documents are shown with their basic styles and saved
// as plain text. Printing goes through Qt's print dialog, then the pages are
// drawn into a PDF of the editor's own, which takes the name of a PDF file
// chosen in the dialog or is handed whole to the print system; tests replace
// the print and font dialogs and the hand-off.
#include <QMainWindow>

#include <functional>
#include <optional>
#include <string>

#include "conversion/shell/context.hpp"
#include "platform/qtbase/print_job.hpp"

class QAction;
class QPrinter;
class QTextDocument;
class QTextEdit;
class QToolBar;

namespace keld {
class WorkGuard;
class WorkRun;
}

namespace keld::conversion {

class EditorWindow : public QMainWindow {
  Q_OBJECT
 public:
  EditorWindow(ConversionContext& cx, QWidget* parent);

  void Form_Load();
  void open_Click();
  void save_Click();
  void Print_Click();
  void Find_Click();
  void Replacement_Click();
  void Font_Click();
  // The toolbar's dispatch on a button's key.
  void Toolbar1_ButtonClick(const std::string& key);

  // Loads a document into the text area; false (text unchanged) when it
  // cannot be read.
  bool Load(const std::string& path);

  // Sets up the printer; true to print. `selection` says whether a selection
  // exists; the dialog may then offer to print only it (the printer's range
  // says whether the user chose that).
  std::function<bool(QPrinter& printer, bool selection)> print_dialog;
  PrintHandOff hand_off;
  std::function<std::optional<QFont>(const QFont& current)> font_dialog;

  QTextEdit* RichTextBox1 = nullptr;
  QToolBar* Toolbar1 = nullptr;
  QAction *open = nullptr, *save = nullptr, *save_as = nullptr, *Find = nullptr, *Replacement = nullptr,
          *Font = nullptr, *Print = nullptr;

 private:
  std::string PlainUtf8() const;
  // `doc` on the printer the dialog left, in `run`, and what became of it told.
  void PrintDocument(WorkRun& run, QTextDocument& doc, const QPrinter& printer);
  WorkGuard* work_ = nullptr;  // a print's hand-off: a close waits for it, a second press is refused
  ConversionContext& cx_;
  bool bytes_ = false;  // the document is kept one character per byte
  bool crlf_ = false;   // its lines end in CR LF
  bool cr_kept_ = false;  // lone carriage returns stand in as U+E00D
};

}  // namespace keld::conversion
