/*
 * Writes a worksheet over a template as .ods, reads it back, and opens it in the desktop's
 * spreadsheet program or in a test fake. write reads the template's named worksheet within the
 * limits, puts it under the given cells and writes the result; read parses the file directly. The
 * desktop's show checks that a spreadsheet program is known before it hands the path to the
 * launcher.
 */
#include "platform/sheet/exchange.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/process.hpp"
#include "platform/sheet/ods.hpp"

namespace keld {

Status SpreadsheetExchange::write(const std::string& template_path, const std::string& path,
                                  const std::string& sheet_name, Sheet cells, SheetSize limits,
                                  const SheetProgress& go_on) {
  // The template is read with no progress callback, so go_on is asked only while rows are written.
  auto base = ReadOds(template_path, sheet_name, limits);
  if (!base) return Status::failure(base.error());
  cells.underlay(*base);
  return WriteOds(path, sheet_name, cells, go_on);
}

Result<Sheet> SpreadsheetExchange::read(const std::string& path, const std::string& sheet_name, SheetSize limits,
                                        const SheetProgress& go_on) {
  return ReadOds(path, sheet_name, limits, go_on);
}

namespace {
// True when the desktop names a program for .ods files, or one of the usual
// spreadsheet programs is installed: xdg-open alone would start and then fail
// out of sight.
bool SpreadsheetProgramKnown() {
  const std::string mime = FindOnPath("xdg-mime");
  // An empty answer, or one starting with a line end, means the desktop names no default.
  if (!mime.empty())
    if (auto r = ReadProgramOutput(mime, {"query", "default", "application/vnd.oasis.opendocument.spreadsheet"}))
      if (!r->text.empty() && r->text[0] != '\n') return true;
  for (const char* prog : {"libreoffice", "localc", "soffice", "gnumeric", "calligrasheets"})
    if (!FindOnPath(prog).empty()) return true;
  return false;
}
}  // namespace

Status DesktopSpreadsheet::show(const std::string& path) {
  // The launcher is never asked when no program is known.
  if (!SpreadsheetProgramKnown() || !launcher_.open_document(path))
    return Status::failure("No spreadsheet program could open " + path + ".");
  return Status::good();
}

Status FakeSpreadsheet::write(const std::string& template_path, const std::string& path,
                              const std::string& sheet_name, Sheet cells, SheetSize limits,
                              const SheetProgress& go_on) {
  Status s = SpreadsheetExchange::write(template_path, path, sheet_name, std::move(cells), limits, go_on);
  // written runs only after a successful write, and only when set.
  if (s && written) written(path);
  return s;
}

Status FakeSpreadsheet::show(const std::string& path) {
  // Every call is recorded, even when present is false and showing fails.
  shown.push_back(path);
  if (!present) return Status::failure("No spreadsheet program could open " + path + ".");
  if (user) user(path);
  return Status::good();
}

}  // namespace keld
