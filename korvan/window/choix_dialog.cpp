#include "korvan/window/choix_dialog.hpp"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <filesystem>

#include "common/files.hpp"
#include "common/numtext.hpp"
#include "korvan/engine/data_paths.hpp"
#include "korvan/engine/stack.hpp"
#include "korvan/launch/launch.hpp"
#include "korvan/window/main_window.hpp"
#include "platform/qtbase/work_guard.hpp"

namespace keld::korvan {

namespace {
std::string S(const QLineEdit* e) { return e->text().toStdString(); }
QString Q(const std::string& s) { return QString::fromStdString(s); }
constexpr const char* kTitle = Korvan::kTitle;

// The files of a record's name that a save replaces: the record, its SEG-2
// copy, or both, as they stand before the save.
struct Standing {
  bool record = false, sg2 = false;
  bool any() const { return record || sg2; }
};
// A record named like a copy (X.SG2) has no copy of its own beside it.
bool CopyStands(const std::string& record, const std::string& sg2) {
  return Existe_file(sg2) == 1 && !SameFile(record, sg2);
}
Standing StandingFor(const std::string& record, const std::string& sg2) {
  return {Existe_file(record) == 1, CopyStands(record, sg2)};
}

// The question before a save over them, naming each one: `one` and `both`
// end it for one file and for two.
std::string ReplaceQuestion(const std::string& record, const std::string& sg2, Standing s, const char* one,
                            const char* both) {
  if (s.record && s.sg2) return record + " and " + sg2 + " already exist, " + both;
  return (s.record ? record : sg2) + " already exists, " + one;
}

// An older SEG-2 file under the record's SEG-2 name, which the user agreed
// to erase, goes when no copy of this shot has taken its place: it must
// never pass for this record's copy. What the box after the save adds.
std::string EraseOlderCopy(const std::string& sg2, Standing s, const Seg2Copy& copy) {
  if (!s.sg2 || copy.outcome == Seg2Copy::Outcome::Made) return "";
  std::error_code ec;
  const bool gone = std::filesystem::remove(sg2, ec);
  if (ec) return "\r\n" + sg2 + " is the SEG-2 copy of an older shot and could not be erased: " + ec.message();
  return gone ? "\r\n" + sg2 + ", the SEG-2 copy of an older shot, has been erased" : "";
}

}  // namespace

std::string Seg2NameFor(const std::string& record) {
  std::filesystem::path p(record);
  if (p.has_extension()) p.replace_extension(".SG2");
  else p += ".SG2";
  return p.string();
}

ChoixDialog::ChoixDialog(Korvan& main) : QDialog(&main), w_(main) {
  setObjectName("choix");
  setWindowTitle(" ");
  setModal(false);
  auto* v = new QVBoxLayout(this);
  auto button = [&](const char* name, const char* caption, const char* tip) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    if (tip) b->setToolTip(tip);
    v->addWidget(b);
    return b;
  };
  Command1 = button("Command1", "Save as", "sAVE THE RECORD WITH THE PROPOSED NAME");
  Command2 = button("Command2", "Stack with (only .su files)", "Add this record to a previous one");
  Command3 = button("Command3", "Erase", "Delete the displayed record");
  Command4 = button("Command4", "Save with another name",
                    "Record the displayed record with a another name you can choose");
  Command5 = button("Command5", "Informations", nullptr);
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  // Enter always means "Save as": a button that had the focus (Erase, Stack
  // with) must never become the default and take a shot away with one key.
  for (QPushButton* b : {Command1, Command2, Command3, Command4, Command5}) b->setAutoDefault(false);
  Command1->setDefault(true);
  setMinimumWidth(420);
  // The shot that opens the dialog is still drawing and opening the port
  // again: the buttons come once it has ended.
  connect(&w_.work(), &WorkGuard::finished, this, [this] {
    if (!isVisible()) return;
    offer();
    if (Command1->isEnabled()) Command1->setFocus();
  });
}

bool ChoixDialog::raw_shot_exists() const { return Existe_file(w_.st.Fichier_Temp) == 1; }

void ChoixDialog::Open() {
  double n = Val(S(w_.Text3));
  w_.Affiche_SU(w_.st.Fichier_Temp);
  if (n > 9999) {
    n = 9999;
    w_.sv.msg.ok("Maximum 9999 records", MsgIcon::Critical, kTitle);
  }
  std::string num = CStr(n);
  std::string root = S(w_.Text2);
  // The paths as they are: on Linux an upper-cased path names another file.
  Command1->setText(Q(" Save as " + Nome_Attivo(S(w_.Text7), root, num) + "  " + "and " + root + num + ".SG2"));
  Command2->setText(Q(" Stack with " + w_.st.Dernier_Record));
  offer();
  Command1->setDefault(true);
  show();
  raise();
  if (Command1->isEnabled()) Command1->setFocus();
}

void ChoixDialog::offer() {
  const bool idle = !w_.work().running();
  // Only what a raw shot exists for is offered: after an abandoned shot there
  // is nothing to save, convert, number or stack.
  bool shot = idle && raw_shot_exists();
  Command1->setEnabled(shot);
  Command4->setEnabled(shot);
  Command2->setEnabled(shot && !w_.st.Dernier_Record.empty());
  // Erase deletes only the file on display: none when the screen is blank.
  Command3->setEnabled(idle && !w_.st.Fichier_Dessine.empty());
}

void ChoixDialog::saved_as(const std::string& saved) {
  KorvanState& st = w_.st;
  if (st.Fichier_Dessine == st.Fichier_Temp) st.Fichier_Dessine = saved;
  // The record saved is the current file: what the filter, the header editor
  // and the velocity analysis take next.
  st.Fichier_Courant = saved;
  w_.Text13->setText(Q(saved));
  st.Fichier_Affiche = saved;
  w_.Text5->setText(Q(saved));
}

Seg2Copy ChoixDialog::seg2_copy(const std::string& sg2, const WorkRun& run) {
  // Only this shot's own text record makes its copy: when it could not be
  // written, a record standing under its name is an older shot's.
  if (const std::string& fault = w_.last_shot().record_fault; !fault.empty())
    return {Seg2Copy::Outcome::Failed, "the text record of this shot was not written (" + fault + ")"};
  return RunDropconv(w_.sv, w_.text_record_path(), sg2, run.stop_check());
}

void ChoixDialog::Command1_Click() {
  if (w_.work().running()) return;  // a shot or a batch is on: refused, as a second run is
  KorvanState& st = w_.st;
  st.Dossier_Data = S(w_.Text7);
  const std::string R = Nome_Attivo(S(w_.Text7), S(w_.Text2), S(w_.Text3));
  hide();
  auto failed = [&](const std::string& why) {
    w_.sv.msg.ok(R + " has been not recorded, verify path !" + (why.empty() ? "" : "\r\n" + why),
                 MsgIcon::Critical, kTitle);
  };
  if (!raw_shot_exists()) return failed("There is no raw shot (" + st.Fichier_Temp + ").");
  const std::string G = Seg2NameFor(R);
  for (const std::string& name : {R, G})
    if (Status may = MayReplace(name); !may) return failed(may.error);
  const Standing older = StandingFor(R, G);
  if (older.any() && !w_.sv.msg.yes(ReplaceQuestion(R, G, older, "do you want to erase it ?",
                                                    "do you want to erase them ?"),
                                    MsgIcon::Question, kTitle))
    return;
  // The main window's run from here until dropconv has ended: no shot
  // rewrites the text record it reads, and a close waits for it. Asked
  // before it, the question holds a close back as any box does, and the
  // user's answer stands.
  auto run = w_.work().begin();
  if (!run) return;
  // The rename replaces an existing record in one step: it is never deleted first.
  if (Status m = MoveFileOver(st.Fichier_Temp, R); !m) return failed(m.error);
  saved_as(R);
  st.Dernier_Record = R;
  w_.Record_Suivant();
  w_.SSTab1->setCurrentIndex(3);
  // The SU record is saved whatever becomes of its SEG-2 copy. Save as says
  // nothing when both are whole; a copy stopped by a close is said, then the
  // window goes.
  const Seg2Copy copy = seg2_copy(G, *run);
  const std::string erased = EraseOlderCopy(G, older, copy);
  if (copy.outcome == Seg2Copy::Outcome::Made && copy.words.empty()) return;
  const Seg2Box box = Seg2CopyBox(R, G, copy);
  w_.sv.msg.ok(box.text + erased, box.icon, kTitle);
}

void ChoixDialog::Command2_Click() {
  KorvanState& st = w_.st;
  const std::string P = st.Dernier_Record;
  Status s = StackOnto(P, st.Fichier_Temp);
  if (!s) {
    w_.sv.msg.ok(s.error, MsgIcon::Critical, kTitle);
    return;  // the dialog stays open
  }
  w_.setWindowTitle(Q("KORVAN ZUL Usb" + P));
  w_.Text13->setText(Q(P));
  st.Fichier_Courant = P;
  st.Fichier_Affiche = P;
  st.Dernier_Record = P;
  hide();
  w_.Dessine_Traces(st.Fichier_Affiche);
  // No SEG-2 copy is made of a stack: one beside the record still holds the
  // shot it was saved with, and must not pass for the stack.
  std::string box = P + " has been recorded";
  if (const std::string G = Seg2NameFor(P); CopyStands(P, G))
    box += "\r\n" + G + ", its SEG-2 copy, holds its first shot only: a stack makes no SEG-2 copy";
  w_.sv.msg.ok(box, MsgIcon::Information, kTitle);
  w_.SSTab1->setCurrentIndex(3);
}

void ChoixDialog::Command3_Click() {
  hide();
  w_.Detruit_record();
}

void ChoixDialog::Command4_Click() { Sauve_SEG2(); }

void ChoixDialog::Sauve_SEG2() {
  if (w_.work().running()) return;  // a shot or a batch is on: refused, as a second run is
  KorvanState& st = w_.st;
  hide();
  w_.setCursor(Qt::CrossCursor);
  FileDialogSpec desc{"SU File selection", st.Dossier_Data, "SU|*.SU|All files|*.*|", "*.SU", false};
  desc.confirm_overwrite = false;  // asked below, of the SU file and its SEG-2 copy both
  auto chosen = w_.sv.dialogs.save_file(desc);
  w_.unsetCursor();
  if (!chosen || chosen->size() < 5) return;  // cancelled: nothing changes
  const std::string F = *chosen;
  if (!raw_shot_exists()) {
    w_.sv.msg.ok(F + " has been not recorded: there is no raw shot (" + st.Fichier_Temp + ")",
                 MsgIcon::Critical, kTitle);
    return;
  }
  const std::string G = Seg2NameFor(F);
  for (const std::string& name : {F, G})
    if (Status may = MayReplace(name); !may)
      return w_.sv.msg.ok(F + " has been not recorded, verify path !\r\n" + may.error, MsgIcon::Critical, kTitle);
  const Standing older = StandingFor(F, G);
  if (older.any() &&
      !w_.sv.msg.yes(ReplaceQuestion(F, G, older, "erase the file ?", "erase the files ?"), MsgIcon::None, kTitle))
    return;
  auto run = w_.work().begin();  // as Save as: from the answer until dropconv has ended
  if (!run) return;
  if (Status m = MoveFileOver(st.Fichier_Temp, F); !m) {
    w_.sv.msg.ok(F + " has been not recorded, verify path !\r\n" + m.error, MsgIcon::Critical, kTitle);
    return;
  }
  saved_as(F);
  std::string folder = std::filesystem::path(F).parent_path().string();
  if (folder.empty() || folder.back() != '/') folder += "/";
  st.Dossier_Data = folder;
  w_.setWindowTitle(Q("KORVAN ZUL Usb" + F));
  st.Dernier_Record = F;
  const Seg2Copy copy = seg2_copy(G, *run);
  const std::string erased = EraseOlderCopy(G, older, copy);
  const Seg2Box box = Seg2CopyBox(F, G, copy);
  w_.sv.msg.ok(box.text + erased, box.icon, kTitle);
  w_.SSTab1->setCurrentIndex(3);
}

void ChoixDialog::Command5_Click() {
  hide();
  const std::string e = w_.st.Fin_Ligne;
  std::string t = "How to record files" + e + e + "1.- You can save the file click on SAVE AS   " + e +
                  "2.- You can add this file with the previous one, click on STACK WITH" + e +
                  "3.- You can save the dipslayed file with another name    " + e +
                  "4.- You can delete the recorded file    " + e +
                  "5.- You can return to geometry module to correct or filter the displayed file    " + e +
                  "    then click on SAVE icon to re-display this module. " + e + "    " + e;
  w_.sv.msg.ok(t, MsgIcon::Information, kTitle);
  Open();
}

}  // namespace keld::korvan
