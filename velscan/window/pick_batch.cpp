// "Run batch": the batch saved and checked, run and waited for, its output
// checked, and only then the history and the message that the output is made.
// The whole of it is one run of the window's WorkGuard: a second press does
// nothing, a close of this window or of the main one (Quit) stops the batch.
#include <QLineEdit>
#include <QProgressDialog>
#include <QTextEdit>

#include "common/files.hpp"
#include "common/numtext.hpp"
#include "common/text.hpp"
#include "platform/qtbase/work_guard.hpp"
#include "velscan/engine/batch.hpp"
#include "velscan/window/nmo_window.hpp"
#include "velscan/window/pick_window.hpp"

namespace keld::velscan {

void PickWindow::Command1_Click() {
  if (work_->running()) return;  // a second press: refused
  VelscanState& st = main_.st;
  MessageBoxes& msg = main_.sv.msg;
  if (st.Picks.empty()) {
    msg.ok("No pick recorded: pick velocities on the gathers before running the batch", MsgIcon::Exclamation, kTitle);
    return;
  }
  auto smute = CDbl(main_.Text11->text().toStdString());
  if (!smute || !(*smute > 0)) {
    msg.ok("Stretch Mute must be a number above 0", MsgIcon::Exclamation, kTitle);
    return;
  }
  // What this run works on, taken once: the main window stays live, and a
  // file opened there meanwhile is not the input of this batch.
  const std::string input = st.Nom_Fichier;
  const std::string line = RichTextBox1->toPlainText().toStdString();
  const std::string folder = st.Repertoire.empty() ? FolderOf(input) : st.Repertoire;
  const std::string workdir = folder.empty() ? std::string("./") : folder;
  const std::string home = main_.sv.work_folder;
  // What the batch replaces is the file its line writes, which the user may
  // have changed in the line itself; the line runs in the input's folder.
  std::string out = st.Fichier_Sortie;
  if (auto o = FindLineOutput(line)) out = o->path;
  if (out.empty()) {
    msg.ok("File name missing", MsgIcon::Exclamation, kTitle);
    return;
  }
  if (out[0] != '/') out = workdir + out;
  if (SameFile(input, out)) {
    msg.ok("Same Input / Output", MsgIcon::Exclamation, kTitle);
    return;
  }
  if (Status may = MayReplace(out); !may) return msg.ok("Cannot replace " + may.error, MsgIcon::Critical, kTitle);
  if (Existe_file(out) && !msg.yes(out + " already exist, replace it ? ", MsgIcon::Question, kTitle)) return;
  // The run from here on. Asked before it, the question holds a close back
  // as any box does, and the user's answer stands.
  auto run = work_->begin();
  if (!run) return;
  std::string B = workdir + "NMO_and_STACK.bat", moved;
  if (Status s = WriteFileAtomic(B, line); !s) {
    // A folder that cannot be written (a read-only disc): the work folder.
    const std::string elsewhere = home.empty() ? "" : (home.back() == '/' ? home : home + "/") + "NMO_and_STACK.bat";
    if (elsewhere.empty() || !WriteFileAtomic(elsewhere, line)) {
      msg.ok("The batch could not be saved as " + B + ": " + s.error, MsgIcon::Critical, kTitle);
      return;
    }
    moved = st.Saut_Ligne + " (" + B + " could not be written: " + s.error + ")";
    B = elsewhere;
  }
  msg.ok(" The batch has been saved as " + B + moved, MsgIcon::Information, kTitle);
  // Closed under that box: the batch is not run, and that is said before the
  // window goes.
  if (run->stopped()) return msg.ok("The batch was cancelled: " + OutputLeft(out), MsgIcon::Information, kTitle);
  Ordre_Batch = line;
  if (!run_batch(*run, B, workdir, out)) return;
  auto h = Ecriture_History(input, out, line, home);
  if (!h)
    msg.ok(h.error(), MsgIcon::Exclamation, kTitle);
  else if (!h->trouble.empty())
    msg.ok(h->trouble + st.Saut_Ligne + " The history has been written as " + h->path, MsgIcon::Information, kTitle);
  msg.ok(out + " has been recorded with NMO and STACK data !", MsgIcon::Information, kTitle);
}

bool PickWindow::run_batch(WorkRun& run, const std::string& B, const std::string& workdir, const std::string& out) {
  const std::string& eol = main_.st.Saut_Ligne;
  MessageBoxes& msg = main_.sv.msg;
  // The line as run writes a file of this run's own, in a folder of its own
  // beside the output, which takes the output's name once it is checked:
  // the old output stays meanwhile, and nobody else can swap the file the
  // line writes. The batch saved keeps the user's line.
  auto part = run.temporary_beside(out);
  auto script = part ? run.temporary_beside(B) : part;
  Status written = script ? WriteFileAtomic(*script, ReplaceLineOutput(Ordre_Batch, *part)) : Status::good();
  if (!script || !written) {
    msg.ok("Cannot replace " + out + ": " + (script ? written.error : script.error()), MsgIcon::Critical, kTitle);
    return false;
  }
  BatchOutcome o;
  {
    QProgressDialog progress("Running " + QString::fromStdString(B), "Cancel", 0, 0, this);
    progress.setObjectName("BatchProgress");
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    // Qt restarts its show timer for a new minimum duration only once the
    // bar holds its first value, which a 0..0 range never gets by itself:
    // without this the dialog, and its Cancel, came after Qt's own 4 s.
    progress.setValue(0);
    connect(&progress, &QProgressDialog::canceled, work_, [this] { work_->stop(); });
    o = RunBatchFile(*script, workdir, main_.sv.pump, run.stop_check());
    progress.disconnect(work_);
  }
  // The programs speak of the run's files: the user knows the batch and the output.
  const auto users = [&](std::string text) {
    Remplace_Chaine(text, *script, B);
    Remplace_Chaine(text, *part, out);
    return text;
  };
  std::string why;
  if (!o.started)
    why = "Unable to shell " + B + (o.messages.empty() ? "" : eol + users(o.messages));
  else if (o.cancelled)
    why = "The batch was cancelled: " + out + " was not made";
  else if (o.status != 0)
    why = "The batch failed (exit status " + std::to_string(o.status) + ")" +
          (o.messages.empty() ? "" : ":" + eol + users(o.messages));
  else if (Status s = CheckStackOutput(*part); !s)
    why = "The batch made no usable output: " + users(s.error) + (o.messages.empty() ? "" : eol + users(o.messages));
  // Checked whole, it takes the output's name (through a link, which stays).
  else if (Status m = MoveFileOver(*part, out); !m)
    why = "The stack could not be written: " + m.error;
  else
    return true;
  if (Existe_file(out)) why += eol + " The earlier " + out + " is kept as it was";
  msg.ok(why, MsgIcon::Critical, kTitle);  // told also when a close stopped it: the window goes after
  return false;
}

}  // namespace keld::velscan
