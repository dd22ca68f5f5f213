/*
 * Carries the programs' dialog requests to Qt's file and colour dialogs and back, and gives tests
 * a recorder that logs each request and replays queued answers. File filters in the pipe-separated
 * form become Qt name filter lists. A proposed name that is only a pattern is left out of the
 * start path. A cancelled dialog, or an empty answer queue, gives nullopt. Colours cross in both
 * directions as 0x00BBGGRR.
 */
#include "platform/qtbase/dialogs.hpp"

#include <QColorDialog>
#include <QFileDialog>

#include "common/text.hpp"
#include "platform/qtbase/qt_messages.hpp"

namespace keld {

std::string MultiSelectionText(const std::vector<std::string>& paths) {
  if (paths.empty()) return {};
  if (paths.size() == 1) return paths[0];
  // The folder comes from the first path alone, so all paths must share it: {"/a/b/x.SU",
  // "/a/b/y.SU"} gives "/a/b x.SU y.SU".
  std::string folder = paths[0].substr(0, paths[0].find_last_of('/'));
  std::string out = folder;
  for (const auto& p : paths) out += " " + p.substr(p.find_last_of('/') + 1);
  return out;
}

std::string QtNameFilter(const std::string& f) {
  auto parts = Split(f, '|');
  std::string out;
  // Parts pair up as description then pattern; an odd part left over at the end, as after the
  // final '|', is ignored.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty() && parts[i + 1].empty()) continue;
    std::string pat = parts[i + 1];
    // Both cases of an extension pattern match on Linux.
    std::string alt;
    // A pattern such as "*.SU" becomes "*.SU *.su"; a case form equal to the pattern is not
    // repeated, so "*.*" stays "*.*".
    for (const auto& p : Split(pat, ';')) {
      alt += (alt.empty() ? "" : " ") + p;
      std::string lower = LCase(p), upper = UCase(p);
      if (lower != p) alt += " " + lower;
      if (upper != p) alt += " " + upper;
    }
    if (!out.empty()) out += ";;";
    out += Trim(parts[i]) + " (" + alt + ")";
  }
  return out;
}

namespace {
QString StartPath(const FileDialogSpec& s) {
  std::string n = s.name;
  // A pattern such as "*.SU" would otherwise stand in the name box as a file name, so only the
  // folder is passed.
  if (n.find('*') != std::string::npos || n.find('?') != std::string::npos) n.clear();
  if (s.folder.empty()) return QString::fromStdString(n);
  return QString::fromStdString(n.empty() ? s.folder : s.folder + "/" + n);
}
}  // namespace

std::optional<std::string> QtDialogs::open_file(const FileDialogSpec& s) {
  QString f = QFileDialog::getOpenFileName(BoxParent(parent_), QString::fromStdString(s.title), StartPath(s),
                                           QString::fromStdString(QtNameFilter(s.filter)));
  if (f.isEmpty()) return std::nullopt;
  return f.toStdString();
}

std::optional<std::string> QtDialogs::save_file(const FileDialogSpec& s) {
  QString f = QFileDialog::getSaveFileName(BoxParent(parent_), QString::fromStdString(s.title), StartPath(s),
                                           QString::fromStdString(QtNameFilter(s.filter)), nullptr,
                                           s.confirm_overwrite ? QFileDialog::Options()
                                                               : QFileDialog::DontConfirmOverwrite);
  if (f.isEmpty()) return std::nullopt;
  return f.toStdString();
}

std::optional<std::vector<std::string>> QtDialogs::open_files(const FileDialogSpec& s) {
  QStringList l = QFileDialog::getOpenFileNames(BoxParent(parent_), QString::fromStdString(s.title), StartPath(s),
                                                QString::fromStdString(QtNameFilter(s.filter)));
  if (l.isEmpty()) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& f : l) out.push_back(f.toStdString());
  return out;
}

std::optional<uint32_t> QtDialogs::pick_colour(uint32_t initial, const std::string& title) {
  // The low byte is red: 0xFF8080 gives red 0x80, green 0x80, blue 0xFF.
  QColor init(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF);
  QColor c = QColorDialog::getColor(init, BoxParent(parent_), QString::fromStdString(title));
  // An invalid colour is how the colour dialog reports a cancel.
  if (!c.isValid()) return std::nullopt;
  return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
         (static_cast<uint32_t>(c.blue()) << 16);
}

std::optional<std::string> DialogRecorder::open_file(const FileDialogSpec& s) {
  asked.push_back(s);
  // A queued nullopt answers as a cancel, just as an empty queue does.
  if (files.empty()) return std::nullopt;
  auto v = files.front();
  files.pop_front();
  return v;
}

std::optional<std::string> DialogRecorder::save_file(const FileDialogSpec& s) {
  // Save dialogs are counted, then draw from the same queue as open dialogs.
  ++saves;
  return open_file(s);
}

std::optional<std::vector<std::string>> DialogRecorder::open_files(const FileDialogSpec& s) {
  asked.push_back(s);
  if (multi.empty()) return std::nullopt;
  auto v = multi.front();
  multi.pop_front();
  return v;
}

std::optional<uint32_t> DialogRecorder::pick_colour(uint32_t, const std::string& title) {
  // A colour request is logged as a spec that carries only the title.
  asked.push_back({title, {}, {}, {}, false});
  if (colours.empty()) return std::nullopt;
  auto v = colours.front();
  colours.pop_front();
  return v;
}

}  // namespace keld
