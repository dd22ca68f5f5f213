#pragma once
// File helpers: existence, length, whole-file reads, and writes that never leave
// a half-written file where a good one was.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/own_folder.hpp"
#include "common/result.hpp"
#include "platform/temporaries.hpp"

namespace keld {

// 1 when `path` names an existing regular file, else 0 (a folder gives 0). On
// Linux '*' and '?' are legal in names, so the path is tested literally.
int Existe_file(const std::string& path);

// The file that `name` means beside another, whatever the case of its
// extension: `name` itself when it exists, else the file in the same folder
// whose name differs from it only in the case of the part after the last dot
// (LINE.VEL or LINE.Vel for LINE.vel), the first in name order when several
// do. Instruments on Windows write extensions in either case. nullopt when
// there is none.
std::optional<std::string> FindBeside(const std::string& name);

// Length in bytes, or nullopt when the file cannot be examined.
std::optional<int64_t> FileLength(const std::string& path);

Result<std::vector<uint8_t>> ReadWholeFile(const std::string& path);

// The first `n` bytes of a file (all of a shorter one) and its whole length:
// what a header is read from without reading the file. A failure is worded
// as ReadWholeFile words it.
struct FileFront {
  std::vector<uint8_t> bytes;
  int64_t size = 0;
};
Result<FileFront> ReadFront(const std::string& path, std::size_t n);

// True when both names lead to the same file (or the same path when neither exists).
bool SameFile(const std::string& a, const std::string& b);

// "Cannot write <name>: <why>", the name said once: an AtomicFile's error
// begins with the name already.
std::string CannotWrite(const std::string& name, const std::string& error);

// What a failed or stopped run left of its output `name`: "<name> kept as it
// was" when an old file stands there (a run replaces it only once whole),
// else "<name> not written".
std::string OutputLeft(const std::string& name);
// The box of a run the user stopped (a close, Quit, a Cancel): what was
// stopped, then what it left of its output: "<what> stopped: " and OutputLeft.
std::string StoppedText(const std::string& what, const std::string& output);

// Writes a file beside its target and puts it in the target's place only
// when complete (and on the disc): a failure leaves the old file as it was
// and no partial file behind. The file has no name while it is written
// (O_TMPFILE), so a process ended in any way, SIGKILL too, leaves nothing of
// it; it is linked in when whole, under the target's name where none stands,
// else beside it and renamed over the old one at once. Where the file system
// makes no unnamed file, it is written under a name of its own beside the
// target, in a folder of this process's own (OwnFolder), removed on failure
// and by the clean-up of SIGTERM, SIGINT and SIGHUP; the rename over an old
// file is made from such a folder too, so no other user can swap the name
// renamed. A target that is a symbolic link keeps being one: the file it
// leads to is replaced. A file the user may not replace (MayReplace) is
// refused before anything is written. The new file has the old one's owner,
// group, mode and extended attributes where this process may give them
// (TakeOverOwnerAndMode), or a new file's mode.
class AtomicFile {
 public:
  explicit AtomicFile(std::string target);
  ~AtomicFile();  // discards the temporary file unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool is_open() const { return fp_ != nullptr; }
  const std::string& error() const { return error_; }
  std::FILE* handle() { return fp_; }
  bool write(const void* data, size_t n);
  bool write(const std::string& s) { return write(s.data(), s.size()); }
  bool write(const std::vector<uint8_t>& v) { return write(v.data(), v.size()); }
  // A 1 MiB buffer for a file written in many small pieces; call before the
  // first write.
  void useLargeBuffer();
  // Flushes, closes and puts the file in the target's place. Returns false
  // (and drops the new file) on any failure. `with`: registrations that
  // change as the target takes the new file, in the same step (see DiscStep).
  bool commit(const std::vector<LeftoverChange>& with = {});
  // As commit(), but the whole file takes a name in a folder of its own
  // beside the target (removed with this object, or by the clean-up of
  // SIGTERM, SIGINT and SIGHUP), given back, in place of the target's: for
  // files that take their names together (MoveFileOver, one by one). Keep
  // this object until then.
  Result<std::string> commit_beside();
  void discard();

 private:
  bool finish();  // flushed, the old file's owner and mode, on the disc
  bool name_beside();  // the whole file under `temp_` in `folder_`
  bool link_in(const std::vector<LeftoverChange>& with);

  // dest_: target_, or the file its link leads to; temp_: the new file's
  // name in folder_ where it has one there
  std::string target_, dest_, temp_, error_;
  std::unique_ptr<OwnFolder> folder_;
  std::FILE* fp_ = nullptr;
  bool failed_ = false;
  std::unique_ptr<char[]> buffer_;
};

// Whether the user may write the file `name` leads to, as a write in its
// place would need: "<name>: Permission denied" when a file stands there
// that the user may not write, or when it is a link not followed
// (FileBehindLink); good when none does.
Status MayWrite(const std::string& name);
// Whether the user may replace it by a new file: MayWrite, and in a folder
// with the sticky bit, a file of another user's in a folder of another
// user's is refused ("<name>: Operation not permitted"), as its rename
// would be. Every writer asks it before it writes anything, and the windows
// before their run begins.
Status MayReplace(const std::string& name);

// Gives the file open as `fd` what the file `target` it replaces has, where
// this process may give it: owner, group, extended attributes (its access
// ACL is one), then mode, set-id bits included; or a new file's mode when
// there is none. Never through a name.
void TakeOverOwnerAndMode(int fd, const std::string& target);

// A file of this process's in a folder of its own beside an output
// (OwnFolder): a temporary an outside program writes by name, or an old
// output's second name. Removed with its folder when the object goes, unless
// it has taken another name meanwhile or is left().
class FileBeside {
 public:
  FileBeside(std::unique_ptr<OwnFolder> folder, std::string name);
  FileBeside(FileBeside&&) noexcept = default;
  FileBeside& operator=(FileBeside&& other) noexcept;  // the file it held goes
  ~FileBeside();
  // The name to give others: it leads to the file whatever becomes of the
  // folder's name in the output's folder.
  const std::string& path() const { return path_; }
  // Its folder, open, and its name there.
  int dir() const { return folder_->fd(); }
  const std::string& name() const { return name_; }
  // The file stays where it is (the only copy of an old output that could
  // not be put back); its name under the folder's own name, to tell the user.
  std::string leave();

 private:
  std::unique_ptr<OwnFolder> folder_;
  std::string name_, path_;
};

// The file that a new output named `name` replaces: `name` itself, or, when
// it is a symbolic link, the file it leads to (also when that file is gone),
// so that the link stays a link and its file takes the new contents. A link
// another user made in a folder others may write is not followed: it is
// given back itself, and MayWrite refuses it.
std::string FileBehindLink(const std::string& name);

// Flushes the folder of `path` to the disc (after a rename into it, so that
// the new name is there too after a power cut). As far as the file system
// allows: a failure changes nothing that was written.
void FlushFolderOf(const std::string& path);

// Gives standard input and standard output 64 KiB buffers (a stream of many
// short traces then moves in few system calls); call before either is used.
// setvbuf with no buffer of its own keeps the default size, hence this.
void UseLargeStandardBuffers();

// Moves a file over `to` in one step: a rename, or on another file system a
// copy written beside the target, renamed over it, then the source removed.
// An existing target is replaced whole and its owner, group, mode and
// attributes kept, a link's file rather than the link, and the folder
// flushed; on failure both files stay as they were. `from` is opened without
// following a link, given them through its descriptor, and renamed only
// while its name still leads to that file: a name found changed fails the
// move, and nothing is done through it. A target the user may not replace
// is refused (MayReplace). `with`: registrations that change as `to` takes
// the new file, in the same step (see DiscStep); the rename is not begun
// once a clean-up has started.
Status MoveFileOver(const std::string& from, const std::string& to, const std::vector<LeftoverChange>& with = {});

// A new empty file for an outside program that writes an output by name (a
// batch line's ">"), in a folder of this process's own beside the file
// `target` leads to; what this process writes itself goes through
// AtomicFile, which leaves nothing even when SIGKILL ends it. Refused as
// MayReplace refuses. The run writes there and moves it over the target
// when whole (MoveFileOver); a process ended by SIGTERM, SIGINT or SIGHUP
// removes it with its folder.
Result<FileBeside> CreateFileBeside(const std::string& target);
// A new file for this process alone (mode 0600) in `folder`, open for
// reading and writing, with no name: it goes with its last descriptor,
// however the process ends. Where the file system makes no unnamed file, it
// is made under a registered temporary name (`stem` and a unique ending)
// that is removed at once. The descriptor, or the reason naming the folder.
Result<int> OpenUnnamedFile(const std::string& folder, const std::string& stem);
// Removes such a file (a temporary, or a file set aside that is no longer
// wanted), then forgets it: in that order, so a signal in between finds
// nothing to do.
void RemoveTemporary(const std::string& path);

// The old file `target` leads to, given a second name in a folder of its own
// beside it (a hard link, else a copy) before a run replaces it, so that it
// can be put back: registered so that a process ended by SIGTERM, SIGINT or
// SIGHUP moves it back over the file. Refused, before any name is made, as
// MayReplace refuses. The run lets it go when the new file is good, or
// moves it back.
Result<FileBeside> KeepBeside(const std::string& target);

// A new folder made from `pattern` (a path whose name ends in "XXXXXX", as
// mkdtemp takes it), removed with what is in it when the object goes, or
// when the process is ended by SIGTERM, SIGINT or SIGHUP. Its path is empty
// when it could not be made.
class TempFolder {
 public:
  explicit TempFolder(const std::string& pattern);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A TempFolder pattern among the system's temporary folders ($TMPDIR, else
// /tmp), where a folder left by a killed run does no harm: `stem` then
// "-XXXXXX".
std::string SystemTempPattern(const std::string& stem);

// The mode the user's umask gives a new file (0666 less the umask).
unsigned NewFileMode();

// Whole-file convenience over AtomicFile.
Status WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes);
Status WriteFileAtomic(const std::string& path, const std::string& text);

}  // namespace keld
