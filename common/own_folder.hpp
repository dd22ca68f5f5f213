#pragma once
// A folder of this process's own beside an output, where the files that are
// to take the output's name wait for it (a temporary an outside program
// writes, a new file's name before its rename, an old file's second name).
// It is made 0700 in the output's folder, so a rename out of it stays on one
// file system, and held open: what is in it is reached through its
// descriptor, or through /proc's entry for that descriptor, and never
// through the folder's own name, which another user of a shared folder may
// rename or replace by a link. Nobody else can enter it, so nobody else can
// swap a name in it.
#include <functional>
#include <memory>
#include <string>

#include "common/result.hpp"

namespace keld {

// "." + the name of `target` + "." + "XXXXXX" (a unique ending) in its
// folder, the name cut at a character boundary to fit the folder's longest
// name, so that a name beside an output fits wherever the output's fits.
std::string PatternBeside(const std::string& target);

// Why a name beside `shown` could not be made, from MakeRegistered's errno.
std::string MakeError(const std::string& shown);

class OwnFolder {
 public:
  // Made beside `target` and registered from the moment it exists, so that a
  // process ended by SIGTERM, SIGINT or SIGHUP removes it with what is in
  // it. Checked to be the folder made: one that another user put under its
  // name at once is refused, and left alone. The reason names `shown`.
  static Result<std::unique_ptr<OwnFolder>> Beside(const std::string& target, const std::string& shown);
  // Removes what is in it, then the folder when its name still leads to it
  // (never what another user put in its place), unless kept.
  ~OwnFolder();
  OwnFolder(const OwnFolder&) = delete;
  OwnFolder& operator=(const OwnFolder&) = delete;

  int fd() const { return fd_; }
  // `name` in the folder, as a path that leads there for this process and
  // the programs it starts whatever became of the folder's own name
  // (through /proc, where it is mounted; else the folder's own path).
  std::string path(const std::string& name) const;
  // The folder and what is in it stay, under the folder's own name, given
  // back (a file that must outlive the run: the only copy of an old output);
  // a process ended by a signal from now on leaves them too.
  std::string keep();
  // Whether path() may be given to others: it goes through /proc, or the
  // folder's name is one nobody else may swap (a folder of this user's that
  // no other may write, or one with the sticky bit). Else the reason,
  // naming `shown`.
  Status handed_out(const std::string& shown) const;

 private:
  OwnFolder() = default;
  std::string name_, via_;
  int fd_ = -1;
  bool kept_ = false, swappable_ = false;
};

// True when `name` in the folder open as `dir` is the file open as `fd`
// (not a link, not another file put there): what is done through the name
// after this is done to that file.
bool NameLeadsTo(int dir, const std::string& name, int fd);

// Test seam: called with the path of each file this process makes beside an
// output for others to see (OwnFolder's files, handed out), at the moment it
// exists, and with the name of each OwnFolder the moment it is made, before
// it is opened: a test acts there as another user of the folder would.
void SetBesideHookForTests(std::function<void(const std::string& path)> hook);
void CallBesideHook(const std::string& path);

}  // namespace keld
