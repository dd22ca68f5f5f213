#include "common/own_folder.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/temporaries.hpp"

namespace fs = std::filesystem;

namespace keld {

namespace {

std::function<void(const std::string&)>& Hook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

// The longest file name the folder takes (255 on the usual file systems).
size_t NameMax(const fs::path& dir) {
  const long n = ::pathconf(dir.c_str(), _PC_NAME_MAX);
  return n > 0 ? static_cast<size_t>(n) : 255;
}

bool SameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Calls `each` with every name in the folder open as `dir` but "." and
// "..", from its start. False when the folder cannot be read.
bool EachName(int dir, const std::function<void(const char*)>& each) {
  const int fd = ::dup(dir);
  DIR* d = fd < 0 ? nullptr : ::fdopendir(fd);
  if (!d) {
    if (fd >= 0) ::close(fd);
    return false;
  }
  ::rewinddir(d);  // the offset is the one `dir` has
  while (const dirent* e = ::readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) each(e->d_name);
  ::closedir(d);
  return true;
}

bool IsEmpty(int dir) {
  bool empty = true;
  return EachName(dir, [&](const char*) { empty = false; }) && empty;
}

// Whether the folder open as `dir` is the one this process just made: its
// owner is the one the file system gives a new file of this process there
// (this user, or the owner a file system without owners, or a server
// mapping root, gives everyone), nobody else may enter it (where the file
// system keeps modes) and it is empty. Another user's folder put under the
// name is not, nor one of this user's that holds files (emptied when the
// run ends, they would be lost), nor one others may write in.
bool JustMade(int dir) {
  int probe = ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (probe < 0 && (errno == EISDIR || errno == EINVAL || errno == EOPNOTSUPP)) {
    probe = ::openat(dir, "probe", O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (probe >= 0) ::unlinkat(dir, "probe", 0);
  }
  if (probe < 0) return false;
  struct stat folder {}, file {};
  const bool ours = ::fstat(dir, &folder) == 0 && ::fstat(probe, &file) == 0 && S_ISDIR(folder.st_mode) &&
                    folder.st_uid == file.st_uid;
  const bool modes_kept = (file.st_mode & 0777) == 0600;
  ::close(probe);
  return ours && (!modes_kept || (folder.st_mode & 077) == 0) && IsEmpty(dir);
}

// Whether another user may rename or replace an entry of the folder `dir`:
// it is another user's (root aside), or others may write in it and no
// sticky bit keeps them from this user's entries.
bool OthersMayRename(const fs::path& dir) {
  struct stat st {};
  if (::stat(dir.empty() ? "." : dir.c_str(), &st) != 0) return true;
  if (st.st_uid != ::geteuid() && st.st_uid != 0) return true;
  return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0;
}

// The files and empty folders in the folder open as `dir`.
void Empty(int dir) {
  EachName(dir, [&](const char* name) {
    if (::unlinkat(dir, name, 0) != 0 && errno == EISDIR) ::unlinkat(dir, name, AT_REMOVEDIR);
  });
}

}  // namespace

std::string PatternBeside(const std::string& target) {
  fs::path t(target);
  fs::path dir = t.has_parent_path() ? t.parent_path() : fs::path(".");
  std::string file = t.filename().string();
  const std::string ending = ".XXXXXX";
  const size_t room = NameMax(dir) - 1 - ending.size();
  if (file.size() > room) {
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(file[cut]) & 0xC0) == 0x80) --cut;
    file.resize(cut);
  }
  return (dir / ("." + file + ending)).string();
}

std::string MakeError(const std::string& shown) {
  if (errno == ENOBUFS) return shown + ": too many files are being written at once";
  return shown + ": " + std::strerror(errno);
}

bool NameLeadsTo(int dir, const std::string& name, int fd) {
  struct stat named {}, mine {};
  return ::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &mine) == 0 &&
         SameInode(named, mine);
}

Result<std::unique_ptr<OwnFolder>> OwnFolder::Beside(const std::string& target, const std::string& shown) {
  using R = Result<std::unique_ptr<OwnFolder>>;
  std::unique_ptr<OwnFolder> f(new OwnFolder);
  f->name_ =
      MakeRegistered(PatternBeside(target), Leftover::RemoveFolder, [](const char* n) { return ::mkdir(n, 0700) == 0; });
  if (f->name_.empty()) return R::failure(MakeError(shown));
  CallBesideHook(f->name_);
  // Opened by the name just made: what it opens must be that folder, and
  // from now on only the descriptor is used, by a killed process's clean-up
  // too.
  f->fd_ = ::open(f->name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (f->fd_ < 0 || !JustMade(f->fd_)) {
    f->kept_ = true;  // what stands under the name is not ours to remove
    return R::failure(shown + ": the folder made beside it was replaced by another at once; nothing was written");
  }
  HoldFolder(f->name_, f->fd_);
  // Through /proc only when its entry leads to this very folder (a /proc of
  // another process namespace would not).
  const std::string via = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(f->fd_);
  struct stat a {}, b {};
  f->via_ = ::stat(via.c_str(), &a) == 0 && ::fstat(f->fd_, &b) == 0 && SameInode(a, b) ? via : f->name_;
  f->swappable_ = f->via_ == f->name_ && OthersMayRename(fs::path(f->name_).parent_path());
  return R(std::move(f));
}

OwnFolder::~OwnFolder() {
  if (!kept_ && fd_ >= 0) {
    Empty(fd_);
    struct stat named {}, mine {};
    if (::lstat(name_.c_str(), &named) == 0 && ::fstat(fd_, &mine) == 0 && SameInode(named, mine))
      ::rmdir(name_.c_str());
  }
  ForgetTemporary(name_);
  if (fd_ >= 0) ::close(fd_);
}

std::string OwnFolder::path(const std::string& name) const { return via_ + "/" + name; }

std::string OwnFolder::keep() {
  kept_ = true;
  ForgetTemporary(name_);
  return name_;
}

Status OwnFolder::handed_out(const std::string& shown) const {
  if (!swappable_) return Status::good();
  return Status::failure(shown + ": /proc is not mounted, and a file beside it could be reached only through a "
                                 "name other users of its folder may swap; nothing was written");
}

void SetBesideHookForTests(std::function<void(const std::string&)> hook) { Hook() = std::move(hook); }

void CallBesideHook(const std::string& path) {
  if (Hook()) Hook()(path);
}

}  // namespace keld
