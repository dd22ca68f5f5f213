#include "common/files.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <system_error>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/temporaries.hpp"
#include "common/text.hpp"

namespace fs = std::filesystem;

namespace keld {

int Existe_file(const std::string& path) {
  if (path.empty()) return 0;
  std::error_code ec;
  return fs::is_regular_file(fs::path(path), ec) ? 1 : 0;
}

std::optional<std::string> FindBeside(const std::string& name) {
  if (Existe_file(name)) return name;
  const fs::path p(name);
  const std::string file = p.filename().string();
  const auto dot = file.find_last_of('.');
  if (file.empty() || dot == std::string::npos) return std::nullopt;
  const std::string_view stem = std::string_view(file).substr(0, dot + 1);
  const std::string_view ext = std::string_view(file).substr(dot + 1);
  std::vector<std::string> found;
  std::error_code ec;
  const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string other = it->path().filename().string();
    if (other.size() == file.size() && other.compare(0, stem.size(), stem) == 0 &&
        IEquals(std::string_view(other).substr(stem.size()), ext) && Existe_file(it->path().string()))
      found.push_back(other);
  }
  if (found.empty()) return std::nullopt;
  const std::string first = *std::min_element(found.begin(), found.end());
  return p.has_parent_path() ? (p.parent_path() / first).string() : first;
}

std::optional<int64_t> FileLength(const std::string& path) {
  std::error_code ec;
  auto st = fs::status(path, ec);
  if (ec || !fs::is_regular_file(st)) return std::nullopt;
  auto n = fs::file_size(path, ec);
  if (ec) return std::nullopt;
  return static_cast<int64_t>(n);
}

Result<std::vector<uint8_t>> ReadWholeFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return Result<std::vector<uint8_t>>::failure(path + ": " + std::strerror(errno));
  std::vector<uint8_t> data;
  uint8_t buf[1 << 16];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
  bool bad = std::ferror(f);
  std::fclose(f);
  if (bad) return Result<std::vector<uint8_t>>::failure(path + ": read error");
  return data;
}

Result<FileFront> ReadFront(const std::string& path, std::size_t n) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return Result<FileFront>::failure(path + ": " + std::strerror(errno));
  FileFront front;
  front.bytes.resize(n);
  const std::size_t got = std::fread(front.bytes.data(), 1, n, f);
  front.bytes.resize(got);
  struct stat st {};
  const bool bad = std::ferror(f) || ::fstat(fileno(f), &st) != 0;
  std::fclose(f);
  if (bad) return Result<FileFront>::failure(path + ": read error");
  front.size = static_cast<int64_t>(st.st_size);
  return front;
}

std::string OutputLeft(const std::string& name) {
  return name + (Existe_file(name) ? " kept as it was" : " not written");
}

std::string StoppedText(const std::string& what, const std::string& output) {
  return what + " stopped: " + OutputLeft(output);
}

std::string CannotWrite(const std::string& name, const std::string& error) {
  const std::string lead = name + ": ";
  return "Cannot write " + lead + (error.rfind(lead, 0) == 0 ? error.substr(lead.size()) : error);
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

namespace {

// A new file in `folder` under a registered name made from `stem` (mode
// 0600, open for reading and writing, closed on exec): its descriptor, or
// -1 with `error` naming the folder.
int MakeTemp(const std::string& folder, const std::string& stem, std::string& name, std::string& error) {
  int fd = -1;
  name = MakeRegistered(
      PatternBeside(folder + "/" + stem), Leftover::Remove,
      [&](const char* n) { return (fd = ::open(n, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600)) >= 0; });
  if (name.empty()) error = MakeError(folder);
  return name.empty() ? -1 : fd;
}

// A new file with no name in `folder` (O_TMPFILE: mode 0600, open for
// reading and writing, closed on exec). -1 with errno when it cannot be
// made; EOPNOTSUPP where the kernel or the file system makes no such file.
int OpenTmpFile(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // EISDIR: a kernel without unnamed files; EINVAL: a file system.
  if (fd < 0 && (errno == EISDIR || errno == EINVAL)) errno = EOPNOTSUPP;
  return fd;
}

// What a writer says when a name it made leads to another file than its
// own: someone put it there, and nothing is done through it.
std::string Swapped(const std::string& shown) {
  return shown + ": the hidden name of its new file was given to another file meanwhile; nothing was done through it";
}

// Whether this process may rename or remove another user's file in a folder
// with the sticky bit (CAP_FOWNER, which root has unless it dropped it).
bool OverridesStickyFolders() {
  __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct caps[2]{};
  if (::syscall(SYS_capget, &head, caps) != 0) return ::geteuid() == 0;
  return (caps[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32))) != 0;
}

// The extended attributes of the file `from` onto the file open as `fd`,
// each where this process may set it. A program's capabilities stay behind:
// they belong to that program's bytes, and a write drops them too.
void CopyAttributes(const std::string& from, int fd) {
  const ssize_t size = ::llistxattr(from.c_str(), nullptr, 0);
  if (size <= 0) return;
  std::vector<char> names(static_cast<size_t>(size)), value;
  const ssize_t n = ::llistxattr(from.c_str(), names.data(), names.size());
  for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(std::strlen(names.data() + at)) + 1) {
    const char* name = names.data() + at;
    if (std::strcmp(name, "security.capability") == 0) continue;
    const ssize_t length = ::lgetxattr(from.c_str(), name, nullptr, 0);
    if (length < 0) continue;
    value.resize(static_cast<size_t>(length));
    const ssize_t got = ::lgetxattr(from.c_str(), name, value.data(), value.size());
    if (got >= 0) (void)::fsetxattr(fd, name, value.data(), static_cast<size_t>(got), 0);
  }
}

// `n` bytes at `p` to the file open as `fd`, however many writes it takes.
bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return false;
    p += w, n -= static_cast<size_t>(w);
  }
  return true;
}

// The bytes of the file open as `in` from its start, written to `out`.
bool CopyBytes(int in, const std::function<bool(const char*, size_t)>& out) {
  char buf[1 << 16];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(in, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0;
    if (!out(buf, static_cast<size_t>(n))) return false;
    at += n;
  }
}

// Whether the link `link` may be followed to the file it leads to: one this
// user or its folder's owner made, or one in a folder nobody else may
// write. A link another user put in a folder others may write is not (the
// kernel's rule for a sticky folder everybody may write, for every shared
// folder): it could lead the writer to any file of its own.
bool MayFollow(const fs::path& link) {
  const fs::path parent = link.parent_path();
  struct stat l {}, dir {};
  if (::lstat(link.c_str(), &l) != 0 || ::stat(parent.empty() ? "." : parent.c_str(), &dir) != 0) return false;
  return (dir.st_mode & (S_IWGRP | S_IWOTH)) == 0 || l.st_uid == ::geteuid() || l.st_uid == dir.st_uid;
}

}  // namespace

unsigned NewFileMode() {
  // The umask from /proc: reading it with umask() means setting it, which
  // another thread creating a file at that moment would see.
  mode_t mask = 022;
  bool known = false;
  if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, "Umask:", 6) == 0) {
        mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8));
        known = true;
        break;
      }
    std::fclose(f);
  }
  if (!known) {
    mask = ::umask(022);
    ::umask(mask);
  }
  return 0666 & ~mask;
}

// A colleague's save into a shared folder leaves the file in the folder's
// group with its write access and ACL; the owner goes only where this
// process may give it (root), the group where it belongs to it, else the
// file stays ours. Owner first: a change of owner clears the set-id bits the
// mode gives back last, after the ACL, whose mask the mode's group bits are.
void TakeOverOwnerAndMode(int fd, const std::string& target) {
  struct stat old {};
  const bool replaces = ::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  if (replaces && ::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  if (replaces) CopyAttributes(target, fd);
  (void)::fchmod(fd, replaces ? old.st_mode & 07777 : NewFileMode());
}

Status MayWrite(const std::string& name) {
  const std::string file = FileBehindLink(name);
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) return Status::good();  // no file there: nothing to refuse
  // A link not followed: another user's, in a folder others may write (or
  // one of a loop of links).
  if (S_ISLNK(st.st_mode)) return Status::failure(name + ": " + std::strerror(MayFollow(file) ? ELOOP : EACCES));
  // The effective user's rights, as a write would meet them (root's too).
  if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM))
    return Status::failure(name + ": " + std::strerror(errno));
  return Status::good();
}

Status MayReplace(const std::string& name) {
  if (Status w = MayWrite(name); !w) return w;
  const std::string file = FileBehindLink(name);
  const fs::path parent = fs::path(file).parent_path();
  struct stat st {}, dir {};
  if (::lstat(file.c_str(), &st) != 0 || ::stat(parent.empty() ? "." : parent.c_str(), &dir) != 0)
    return Status::good();
  const uid_t me = ::geteuid();
  if ((dir.st_mode & S_ISVTX) && st.st_uid != me && dir.st_uid != me && !OverridesStickyFolders())
    return Status::failure(name + ": " + std::strerror(EPERM));
  return Status::good();
}

std::string FileBehindLink(const std::string& name) {
  // Link by link, so a link whose file is gone still leads to where that
  // file was (a shell's ">" through it would make it there).
  fs::path p(name);
  std::error_code ec;
  for (int hops = 0; hops < 40 && fs::is_symlink(p, ec) && MayFollow(p); ++hops) {
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) break;
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return p.string();
}

void FlushFolderOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  const int fd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

FileBeside::FileBeside(std::unique_ptr<OwnFolder> folder, std::string name)
    : folder_(std::move(folder)), name_(std::move(name)), path_(folder_->path(name_)) {}

FileBeside& FileBeside::operator=(FileBeside&& other) noexcept {
  FileBeside gone(std::move(*this));
  folder_ = std::move(other.folder_);
  name_ = std::move(other.name_);
  path_ = std::move(other.path_);
  return *this;
}

FileBeside::~FileBeside() {
  if (!folder_) return;
  ForgetTemporary(path_);  // a second name to be put back, no longer wanted
  folder_.reset();         // what is in it goes with it
}

std::string FileBeside::leave() {
  ForgetTemporary(path_);
  return (fs::path(folder_->keep()) / name_).string();
}

namespace {

// A folder of this process's own beside the file `given` leads to, for a
// file of that file's name (not made yet), once MayReplace lets it be
// replaced. `target`: that file.
Result<FileBeside> PlaceBeside(const std::string& given, std::string& target) {
  using R = Result<FileBeside>;
  target = FileBehindLink(given);
  const std::string name = fs::path(target).filename().string();
  if (name.empty()) return R::failure(given + ": no file name");
  if (Status may = MayReplace(given); !may) return R::failure(may.error);
  auto folder = OwnFolder::Beside(target, given);
  if (!folder) return R::failure(folder.error());
  if (Status named = folder.value()->handed_out(given); !named) return R::failure(named.error);
  return R(FileBeside(std::move(folder.value()), name));
}

}  // namespace

Result<FileBeside> CreateFileBeside(const std::string& given) {
  std::string target;
  auto made = PlaceBeside(given, target);
  if (!made) return made;
  const int fd = ::openat(made->dir(), made->name().c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return Result<FileBeside>::failure(given + ": " + std::strerror(errno));
  ::close(fd);
  CallBesideHook(made->path());
  return made;
}

Result<int> OpenUnnamedFile(const std::string& folder, const std::string& stem) {
  int fd = OpenTmpFile(folder);
  if (fd >= 0) return fd;
  if (errno != EOPNOTSUPP) return Result<int>::failure(folder + ": " + std::strerror(errno));
  std::string name, error;
  fd = MakeTemp(folder, stem, name, error);  // 0600, never wider
  if (fd < 0) return Result<int>::failure(error);
  RemoveTemporary(name);
  return fd;
}

void RemoveTemporary(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
  ForgetTemporary(path);
}

Result<FileBeside> KeepBeside(const std::string& given) {
  using R = Result<FileBeside>;
  std::string target;
  auto made = PlaceBeside(given, target);
  if (!made) return made;
  FileBeside kept = std::move(made.value());
  // Registered before it exists, and to be put back from the step that
  // makes it a whole copy of the old file: a kill at any moment removes a
  // half-made copy (with its folder), and never the only one.
  if (!Register(kept.path(), Leftover::Nothing, target))
    return R::failure(given + ": too many files are being written at once");
  // A hard link: the old file under both names from the first moment.
  if (!DiscStep({{kept.path(), Leftover::PutBack}},
                [&] { return ::linkat(AT_FDCWD, target.c_str(), kept.dir(), kept.name().c_str(), 0) == 0; })) {
    // No hard links here: a copy, with the old file's owner and mode, of
    // the file opened without following a link (another user may have put
    // one under its name meanwhile, to a file of this user's).
    const int in = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (in < 0 || ::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
      const std::string why = in >= 0 || errno == ELOOP
                                  ? "its name was given to another file meanwhile; nothing was done through it"
                                  : std::strerror(errno);
      if (in >= 0) ::close(in);
      return R::failure(given + ": " + why);
    }
    const int fd =
        ::openat(kept.dir(), kept.name().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool whole = fd >= 0 && CopyBytes(in, [&](const char* p, size_t n) { return WriteAll(fd, p, n); });
    if (whole) TakeOverOwnerAndMode(fd, target);
    whole = whole && (::fsync(fd) == 0 || errno == EINVAL);
    const std::string why = std::strerror(errno);
    ::close(in);
    if (fd >= 0) ::close(fd);
    if (!whole) return R::failure(given + ": " + why);
    DiscStep({{kept.path(), Leftover::PutBack}}, [] { return true; });  // whole now: put back if killed
  }
  CallBesideHook(kept.path());
  return R(std::move(kept));
}

namespace {

// Whether a file made with O_TMPFILE can be given a name: through its
// descriptor's entry in /proc (linkat with AT_EMPTY_PATH would need a
// privilege).
bool UnnamedFilesCanBeLinked() {
  static const bool can = ::access("/proc/self/fd", X_OK) == 0;
  return can;
}

// A new file with no name in the folder of `dest` (OpenTmpFile): it goes
// with its last descriptor however the process ends, SIGKILL too. -1 with
// errno when it cannot be made; EOPNOTSUPP when this file system (or /proc)
// gives it no name later.
int OpenUnnamedBeside(const std::string& dest) {
  if (!UnnamedFilesCanBeLinked()) {
    errno = EOPNOTSUPP;
    return -1;
  }
  const fs::path parent = fs::path(dest).parent_path();
  return OpenTmpFile(parent.empty() ? "." : parent.string());
}

std::string FdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)), dest_(FileBehindLink(target_)) {
  // Only a file is ever replaced: a rename over a device, a folder or a pipe
  // would swap it for a plain file.
  struct stat st {};
  if (::stat(dest_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    error_ = target_ + ": not a regular file";
    return;
  }
  if (fs::path(dest_).filename().empty()) {
    error_ = target_ + ": no file name";
    return;
  }
  if (Status may = MayReplace(target_); !may) {
    error_ = may.error;
    return;
  }
  // The new file has no name until it is whole (commit): a run ended in any
  // way, SIGKILL or a power cut included, leaves nothing of it. Where the
  // file system makes no such file, it is written under a name of its own
  // in a folder of its own beside the target, which the clean-up of the
  // signals it can catch removes.
  int fd = OpenUnnamedBeside(dest_);
  if (fd < 0 && errno != EOPNOTSUPP) {
    error_ = target_ + ": " + std::strerror(errno);  // a failure names the link, as the user gave it
    return;
  }
  if (fd < 0) {
    auto folder = OwnFolder::Beside(dest_, target_);
    if (!folder) {
      error_ = folder.error();
      return;
    }
    folder_ = std::move(folder.value());
    temp_ = fs::path(dest_).filename().string();
    fd = ::openat(folder_->fd(), temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      error_ = target_ + ": " + std::strerror(errno);
      discard();
      return;
    }
  }
  fp_ = fdopen(fd, "wb");
  if (!fp_) {
    error_ = target_ + ": " + std::strerror(errno);
    ::close(fd);
    discard();
  }
}

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::write(const void* data, size_t n) {
  if (!fp_ || failed_) return false;
  if (n && std::fwrite(data, 1, n, fp_) != n) {
    failed_ = true;
    error_ = target_ + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

void AtomicFile::useLargeBuffer() {
  if (!fp_) return;
  constexpr size_t kSize = 1 << 20;
  buffer_ = std::make_unique<char[]>(kSize);
  std::setvbuf(fp_, buffer_.get(), _IOFBF, kSize);
}

void UseLargeStandardBuffers() {
  // 64 KiB: a trace longer than that goes straight between the caller's memory
  // and the file, and a larger buffer only costs the pages it touches.
  static char in[64 << 10], out[64 << 10];
  std::setvbuf(stdin, in, _IOFBF, sizeof in);
  std::setvbuf(stdout, out, _IOFBF, sizeof out);
}

bool AtomicFile::name_beside() {
  auto folder = OwnFolder::Beside(dest_, target_);
  if (!folder) {
    error_ = folder.error();
    return false;
  }
  folder_ = std::move(folder.value());
  temp_ = fs::path(dest_).filename().string();
  if (::linkat(AT_FDCWD, FdPath(::fileno(fp_)).c_str(), folder_->fd(), temp_.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    error_ = target_ + ": " + std::strerror(errno);
    return false;
  }
  CallBesideHook(folder_->path(temp_));
  return true;
}

bool AtomicFile::link_in(const std::vector<LeftoverChange>& with) {
  const int fd = ::fileno(fp_);
  // Where no file stands, the unnamed file takes the name at once.
  if (temp_.empty()) {
    const std::string proc = FdPath(fd);
    if (DiscStep(with, [&] {
          return ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, dest_.c_str(), AT_SYMLINK_FOLLOW) == 0;
        }))
      return true;
    if (errno != EEXIST) return error_ = target_ + ": " + std::strerror(errno), false;
    if (!name_beside()) return false;
  }
  // Else it is renamed over the old file from its own folder, which nobody
  // else can enter, once its name there is known to be this file.
  if (!NameLeadsTo(folder_->fd(), temp_, fd)) return error_ = Swapped(target_), false;
  if (DiscStep(with, [&] { return ::renameat(folder_->fd(), temp_.c_str(), AT_FDCWD, dest_.c_str()) == 0; }))
    return true;
  error_ = target_ + ": " + std::strerror(errno);
  return false;
}

bool AtomicFile::finish() {
  bool good = !failed_;
  if (good && (std::fflush(fp_) != 0 || std::ferror(fp_))) {
    error_ = target_ + ": " + std::strerror(errno);  // a full disc, or a file-size limit (EFBIG)
    good = false;
  }
  // The old file's owner, group, attributes and mode, or a new file's mode:
  // never the 0600 it was made with.
  TakeOverOwnerAndMode(fileno(fp_), dest_);
  if (good && ::fsync(fileno(fp_)) != 0 && errno != EINVAL) {
    error_ = target_ + ": " + std::strerror(errno);
    good = false;
  }
  return good;
}

Result<std::string> AtomicFile::commit_beside() {
  using R = Result<std::string>;
  if (!fp_) return R::failure(error_.empty() ? target_ + ": write failed" : error_);
  const bool named = !temp_.empty();
  bool good = finish() && (named || name_beside());
  if (Status out = good ? folder_->handed_out(target_) : Status::good(); !out) error_ = out.error, good = false;
  // Its name checked while the file is still open here: what moves later
  // under that name is this file.
  if (good && !NameLeadsTo(folder_->fd(), temp_, ::fileno(fp_))) error_ = Swapped(target_), good = false;
  if (std::fclose(fp_) != 0 && named) good = false;
  fp_ = nullptr;
  if (good) return folder_->path(temp_);
  discard();
  return R::failure(error_.empty() ? target_ + ": write failed" : error_);
}

bool AtomicFile::commit(const std::vector<LeftoverChange>& with) {
  if (!fp_) return false;
  const bool good = finish() && link_in(with);
  // Flushed and synced already: a late error of the close changes nothing on the disc.
  std::fclose(fp_);
  fp_ = nullptr;
  // The new name on the disc too, not only the bytes.
  if (good) FlushFolderOf(dest_);
  if (!good && error_.empty()) error_ = target_ + ": write failed";
  discard();
  return good;
}

void AtomicFile::discard() {
  if (fp_) {
    std::fclose(fp_);
    fp_ = nullptr;
  }
  folder_.reset();  // with what is in it
  temp_.clear();
}

Status MoveFileOver(const std::string& from, const std::string& given_to, const std::vector<LeftoverChange>& with) {
  const std::string to = FileBehindLink(given_to);
  if (Status may = MayReplace(given_to); !may) return may;
  // Opened without following a link: everything is done to this file, and
  // its name is used only while it leads to it.
  const int fd = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Status::failure(errno == ELOOP ? Swapped(given_to) : given_to + ": " + std::strerror(errno));
  const auto moved = [&]() -> Status {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return Status::failure(Swapped(given_to));
    if (::fsync(fd) != 0 && errno != EINVAL) return Status::failure(given_to + ": " + std::strerror(errno));
    TakeOverOwnerAndMode(fd, to);
    if (!NameLeadsTo(AT_FDCWD, from, fd)) return Status::failure(Swapped(given_to));
    if (DiscStep(with, [&] { return std::rename(from.c_str(), to.c_str()) == 0; })) {
      ForgetTemporary(from);
      FlushFolderOf(to);
      return Status::good();
    }
    if (errno != EXDEV) return Status::failure(given_to + ": " + std::strerror(errno));
    // Another file system: this file's bytes written beside the target.
    AtomicFile out(given_to);  // replaces the file behind a link, and names the link
    if (!out.is_open()) return Status::failure(out.error());
    if (!CopyBytes(fd, [&](const char* p, size_t n) { return out.write(p, n); }) || !out.commit(with))
      return Status::failure(out.error().empty() ? given_to + ": " + std::strerror(errno) : out.error());
    if (NameLeadsTo(AT_FDCWD, from, fd)) RemoveTemporary(from);
    return Status::good();
  }();
  ::close(fd);
  return moved;
}

TempFolder::TempFolder(const std::string& pattern) {
  // Removed by a killed process too, after the temporaries in it.
  path_ = MakeRegistered(pattern, Leftover::RemoveFolder, [](const char* n) { return ::mkdir(n, 0700) == 0; });
}

TempFolder::~TempFolder() {
  std::error_code ec;
  if (path_.empty()) return;
  fs::remove_all(path_, ec);
  ForgetTemporary(path_);
}

std::string SystemTempPattern(const std::string& stem) {
  std::error_code ec;
  const auto tmp = fs::temp_directory_path(ec);
  return ((ec ? fs::path("/tmp") : tmp) / (stem + "-XXXXXX")).string();
}

Status WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes) {
  AtomicFile f(path);
  if (!f.is_open()) return Status::failure(f.error());
  if (!f.write(bytes) || !f.commit()) return Status::failure(f.error());
  return Status::good();
}

Status WriteFileAtomic(const std::string& path, const std::string& text) {
  return WriteFileAtomic(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace keld
