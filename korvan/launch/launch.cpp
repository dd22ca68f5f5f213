/*
 * Starts the companion programs in the program folder and reports their failures in message boxes,
 * all through the services in KorvanServices. ProgramIn turns a program's name into its file in
 * that folder, and FileArgument passes the current record as at most one argument. RunDropconv
 * runs the SEG-2 converter to its end while the event pump keeps turning. DropconvWords and
 * Seg2CopyBox turn its status and error output into the text of a box. Cherche_Lecteur_PDF,
 * ManualPath and Ouvre_Manuel find the desktop's handler for PDF and open the manual in the chosen
 * language.
 */
#include "korvan/launch/launch.hpp"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "common/files.hpp"
#include "common/text.hpp"
#include "platform/process.hpp"
#include "platform/pump.hpp"

namespace keld::korvan {

namespace {

std::string Lower(std::string s) {
  // The cast to unsigned char keeps bytes above 127 valid for tolower.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The file argument as the old command line carried it: appended unquoted, so a
// blank-only text is no argument at all, while a path with blanks stays whole.
std::vector<std::string> FileArgument(const std::string& path) {
  if (Trim(path).empty()) return {};
  return {path};
}

void Box(KorvanServices& sv, const std::string& text, MsgIcon icon) {
  sv.msg.ok(text, icon, kKorvanTitle);
}

// The MIME type the desktop files an extension under; only the manual's is
// needed.
std::string MimeOfExtension(const std::string& extension) {
  std::string e = Lower(extension);
  // A leading dot is optional and case is ignored: "PDF" and ".pdf" both give application/pdf. Any
  // other extension gives empty text.
  if (!e.empty() && e[0] == '.') e.erase(0, 1);
  if (e == "pdf") return "application/pdf";
  return {};
}

}  // namespace

// Drops trailing blanks, everything up to the last slash or backslash, and a final ".exe" in any
// case, then lowercases the rest. For example, "C:\tools\VELSCAN.EXE " gives folder + "/velscan".
// A bare ".exe" is kept, since the name must be longer than four characters.
std::string ProgramIn(const std::string& folder, const std::string& name) {
  std::string base = name;
  while (!base.empty() && base.back() == ' ') base.pop_back();
  auto slash = base.find_last_of("/\\");
  if (slash != std::string::npos) base = base.substr(slash + 1);
  base = Lower(base);
  if (base.size() > 4 && base.compare(base.size() - 4, 4, ".exe") == 0) base.resize(base.size() - 4);
  return folder + "/" + base;
}

void Lance_Editeur(KorvanState& st, KorvanServices& sv) {
  std::string prog = ProgramIn(sv.program_folder, "keysheet.exe");
  if (!Existe_file(prog)) Box(sv, "\\KEYSHEET.EXE must be in KORVAN folder", MsgIcon::None);
  (void)sv.proc.start({prog, FileArgument(st.Fichier_Courant), WindowStyle::Normal, {}});
}

void Lance_Velscan(KorvanState& st, KorvanServices& sv) {
  // The settings hold a single blank until a file has been chosen.
  if (Trim(st.Fichier_Courant).empty()) {
    Box(sv, "No file selected", MsgIcon::None);
    return;
  }
  std::string prog = ProgramIn(sv.program_folder, "VELSCAN.EXE");
  // Only a failed start produces this box.
  if (!sv.proc.start({prog, FileArgument(st.Fichier_Courant), WindowStyle::Normal, {}}))
    Box(sv, "You must put VELSCAN.EXE in the KORVAN folder", MsgIcon::Critical);
}

void Print_record(KorvanState& st, KorvanServices& sv) {
  // There is nothing to print without traces or samples. The displayed file, not the current one,
  // is handed to the program.
  if (st.Nb_Tracce == 0 || st.Nb_Campioni == 0) return;
  std::string prog = ProgramIn(sv.program_folder, "OMBRIX.EXE");
  if (!sv.proc.start({prog, FileArgument(st.Fichier_Affiche), WindowStyle::Normal, {}}))
    Box(sv, " Printing not possible, check printer and OMBRIX.EXE must be in KORVAN folder",
        MsgIcon::Critical);
}

void Lance_Outil_Usb(KorvanServices& sv) {
  std::string prog = ProgramIn(sv.program_folder, "ZUL_Usb_BF.exe");
  if (!Existe_file(prog)) Box(sv, "ZUL_Usb.exe must be in KORVAN folder", MsgIcon::None);
  (void)sv.proc.start({prog, {}, WindowStyle::Normal, {}});
}

void Lance_Panneau_Systeme(KorvanServices& sv) {
  Box(sv, "Impossible to lauch CONFIG", MsgIcon::None);
}

Seg2Copy RunDropconv(KorvanServices& sv, const std::string& record, const std::string& sg2,
                     const std::function<bool()>& stop, std::chrono::milliseconds limit) {
  // The record and output names travel as one argument joined by a bar, which is why the
  // conversion window refuses names that contain one.
  StartRequest req{ProgramIn(sv.program_folder, "dropconv.exe"), {record + "|" + sg2}, WindowStyle::Minimized, {}};
  // Without a display dropconv puts its box on standard error: korvan says it,
  // with what became of the record, in one box of its own.
  req.environment = {"QT_QPA_PLATFORM=offscreen"};
  std::string errors;
  req.error_output = &errors;
  const auto deadline = MonoClock::now() + limit;
  bool stopped = false, late = false;
  // The callback is polled while the program runs, and returning true ends the wait. A stop
  // request is checked first, so a user stop is reported as stopped even after the deadline.
  const std::optional<int> status = sv.proc.run_and_wait(req, sv.pump, [&] {
    stopped = stop && stop();
    late = !stopped && MonoClock::now() >= deadline;
    return stopped || late;
  });
  Seg2Copy c;
  // No status means the program never ran, and c is returned as constructed.
  if (!status) return c;
  if (*status == 0) {
    c.outcome = Seg2Copy::Outcome::Made;
    // A zero exit can still carry error output, which becomes the warning text of the box.
    c.words = DropconvWords(0, errors);
  } else if (stopped) {
    c.outcome = Seg2Copy::Outcome::Stopped;
    c.words = "dropconv was stopped";
  } else {
    c.outcome = Seg2Copy::Outcome::Failed;
    // The limit is given in whole seconds rounded up: 1500 ms is shown as 2 s, and 1000 ms as 1 s.
    c.words = late ? "dropconv had not ended after " + std::to_string((limit.count() + 999) / 1000) +
                         " s and was stopped"
                   : DropconvWords(*status, errors);
  }
  return c;
}

std::string DropconvWords(int status, const std::string& errors) {
  const std::string words = ErrorLines(errors);
  std::string ours;
  // A status of 128 or more is read as 128 plus a signal number. For example, 137 gives signal 9,
  // with strsignal's name when it has one.
  if (status >= 128) {
    const char* name = strsignal(status - 128);
    ours = "dropconv was ended by signal " + std::to_string(status - 128) + (name ? std::string(" (") + name + ")" : "");
  } else if (status != 0 && words.empty()) {
    // Index 0 is never reached, because status is non-zero here. Statuses 1 to 4 get their reason
    // appended; higher ones get the number alone.
    static const char* const why[] = {"", ": its command line was refused", ": the text record could not be read",
                                      ": the SEG-2 file could not be written",
                                      ": the SEG-2 file would replace the text record"};
    ours = "dropconv ended with status " + std::to_string(status) + (status < 5 ? why[status] : "");
  }
  if (ours.empty()) return words;
  // The program's own lines come first, then this one, joined by CRLF.
  return words.empty() ? ours : words + "\r\n" + ours;
}

Seg2Box Seg2CopyBox(const std::string& saved, const std::string& sg2, const Seg2Copy& copy) {
  using O = Seg2Copy::Outcome;
  const std::string lost = saved + " has been recorded, but its SEG-2 copy " + sg2;
  switch (copy.outcome) {
    // When the converter left text, that text leads the box and the icon becomes Exclamation;
    // otherwise the box is Information.
    case O::Made:
      return {(copy.words.empty() ? "" : copy.words + "\r\n") + saved + " and " + sg2 + " has been recorded",
              copy.words.empty() ? MsgIcon::Information : MsgIcon::Exclamation};
    case O::NotStarted:
      return {lost + " could not be made: dropconv must be in KORVAN folder !", MsgIcon::Critical};
    case O::Failed:
    case O::Stopped:
      break;
  }
  // Failed and Stopped share this box, which carries the words from RunDropconv.
  return {lost + " has not been made:\r\n" + copy.words, MsgIcon::Critical};
}

std::string Cherche_Lecteur_PDF(const std::string& extension) {
  std::string mime = MimeOfExtension(extension);
  if (mime.empty()) return {};
  // Any failure along the way gives empty text, which callers take as no viewer: no MIME type, no
  // xdg-mime on the path, or a failed query.
  std::string tool = FindOnPath("xdg-mime");
  if (tool.empty()) return {};
  auto r = ReadProgramOutput(tool, {"query", "default", mime});
  if (!r || r->status != 0) return {};
  std::string out = r->text;
  // Only the first line of the answer is kept, trimmed.
  auto eol = out.find_first_of("\r\n");
  if (eol != std::string::npos) out.resize(eol);
  return Trim(out);
}

std::string ManualPath(const std::string& program_folder, bool french_checked,
                       bool italian_checked) {
  std::string m = program_folder + "/manual/ZUL_Manual.pdf";
  if (french_checked) m = program_folder + "/manual/ZUL_Manual_fr.pdf";
  // Italian wins when both boxes are checked.
  if (italian_checked) m = program_folder + "/manual/ZUL_Manual_it.pdf";
  return m;
}

void Ouvre_Manuel(KorvanServices& sv, bool french_checked, bool italian_checked) {
  // The viewer is checked first, then the manual file, and each failure stops with its own box.
  if (Cherche_Lecteur_PDF("PDF").empty()) {
    Box(sv, "You must intstall ACROBAT READER from the CD-ROM", MsgIcon::Critical);
    return;
  }
  std::string m = ManualPath(sv.program_folder, french_checked, italian_checked);
  if (!Existe_file(m)) {
    Box(sv, "You must install " + m + " from the CD-ROM", MsgIcon::Critical);
    return;
  }
  if (!sv.proc.open_document(m)) Box(sv, "Unable to shell ", MsgIcon::None);
}

}  // namespace keld::korvan
