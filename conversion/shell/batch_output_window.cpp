/*
 * Shows what a batch prints in a window of its own, and runs a batch in a new temporary folder.
 * RunBatchShown makes the folder and, when `shown`, opens a BatchOutputWindow whose close stops
 * the WorkRun. It streams each output piece, with the user's names put back, into append, then
 * calls finished, which puts the whole output in place of those pieces and may close the window.
 * BusyPointer holds the wait cursor over a widget for as long as it lives.
 */
#include "conversion/shell/batch_output_window.hpp"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "common/files.hpp"
#include "platform/qtbase/work_guard.hpp"

namespace keld::conversion {

BatchOutputWindow::BatchOutputWindow(const std::string& title, QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("BatchOutput");
  // The window deletes itself when closed, so RunBatchShown keeps it in a QPointer that becomes
  // null once the window is gone.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromStdString(title));
  auto* v = new QVBoxLayout(this);
  Output = new QPlainTextEdit(this);
  Output->setObjectName("Output");
  Output->setReadOnly(true);
  Output->setMinimumSize(480, 200);
  v->addWidget(Output);
}

void BatchOutputWindow::append(const std::string& text) {
  Output->moveCursor(QTextCursor::End);
  Output->insertPlainText(QString::fromStdString(text));
}

void BatchOutputWindow::finished(const std::string& output, bool close_by_itself, const std::string& last_line) {
  // Cleared first so that the close() below, or a later close by the user, does not stop a run
  // that has already ended.
  on_close_while_running = nullptr;
  Output->setPlainText(QString::fromStdString(output));
  if (!last_line.empty()) append("\n" + last_line + "\n");
  if (close_by_itself) close();
}

void BatchOutputWindow::closeEvent(QCloseEvent* e) {
  // A moved-from std::function is left unspecified, so it is cleared explicitly; a second close
  // during stop() then finds nothing to call.
  if (auto stop = std::move(on_close_while_running)) {
    on_close_while_running = nullptr;
    stop();
  }
  e->accept();
}

BatchOutcome RunBatchShown(ConversionContext& cx, QWidget* parent, WorkRun& run, const std::string& batch, bool shown,
                           const std::vector<StandsFor>& names, std::chrono::milliseconds limit) {
  TempFolder folder(SystemTempPattern("keld-run"));
  // An empty path means no folder could be made: the batch never runs, and the outcome carries
  // only this text.
  if (folder.path().empty()) {
    BatchOutcome r;
    r.output = "no folder of its own for the batch";
    return r;
  }
  QPointer<BatchOutputWindow> out;
  BatchWait w;
  w.time_limit = limit;
  w.cancelled = run.stop_check();
  if (shown) {
    out = new BatchOutputWindow(batch, parent);
    // The window's own run stops with the batch, as by its Cancel.
    out->on_close_while_running = [&run] { run.stop(); };
    out->show();
    // `out` is captured by reference, so pieces that arrive after the user closes the window are
    // dropped instead of reaching a deleted widget.
    w.on_output = [&out, &names](const std::string& piece) {
      if (out) out->append(UserNames(piece, names));
    };
  }
  BatchOutcome r = RunBatch(batch, folder.path(), cx.sv.pump, w);
  r.output = UserNames(r.output, names);
  // The last line is empty on success and the failure reason otherwise.
  if (out) out->finished(r.output, cx.st.Close_SU_Windows(), r.ok() ? std::string() : r.reason());
  return r;
}

BusyPointer::BusyPointer(QWidget* w) : w_(w) {
  if (w_) w_->setCursor(Qt::WaitCursor);
}
BusyPointer::~BusyPointer() {
  if (w_) w_->unsetCursor();
}

}  // namespace keld::conversion
