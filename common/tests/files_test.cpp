// Outputs written beside their names: the modes they end with, names as long
// as a folder takes, and temporaries removed when the process is killed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/files.hpp"
#include "common/su_file.hpp"
#include "platform/signals.hpp"
#include "platform/temporaries.hpp"
#include "common/testing/file_rights.hpp"
#include "common/testing/signal_points.hpp"
#include "common/testing/testsupport.hpp"
#include "common/testing/wait_until.hpp"

using namespace keld;
using keld::testing::ReadText;
using keld::testing::TempDir;
using keld::testing::WriteText;
namespace fs = std::filesystem;

namespace {

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xFFFF;
}

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

class Umask {
 public:
  explicit Umask(mode_t m) : old_(::umask(m)) {}
  ~Umask() { ::umask(old_); }

 private:
  mode_t old_;
};

std::string Attribute(const std::string& path, const char* name) {
  char buf[256];
  const ssize_t n = ::lgetxattr(path.c_str(), name, buf, sizeof buf);
  return n < 0 ? "(none)" : std::string(buf, static_cast<size_t>(n));
}

// A file as a user finds it: bytes, mode, owner, a user attribute, the ACL.
std::string StateOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return ReadText(path) + "|" + std::to_string(st.st_mode & 07777) + "|" + std::to_string(st.st_uid) + "|" +
         Attribute(path, "user.survey") + "|" + Attribute(path, "system.posix_acl_access");
}

// The ways an output is replaced: written whole by this process, by an
// outside program into a temporary then moved over it, and as one of
// several files that take their names together.
using Way = std::function<Status(const std::string& out, const std::string& text)>;
const std::pair<const char*, Way> kWays[] = {
    {"written whole", [](const std::string& out, const std::string& text) { return WriteFileAtomic(out, text); }},
    {"by a batch",
     [](const std::string& out, const std::string& text) {
       auto tmp = CreateFileBeside(out);
       if (!tmp) return Status::failure(tmp.error());
       WriteText(tmp->path(), text);
       return MoveFileOver(tmp->path(), out);
     }},
    {"with others", [](const std::string& out, const std::string& text) {
       AtomicFile f(out);
       auto beside = f.write(text) ? f.commit_beside() : Result<std::string>::failure(f.error());
       return beside ? MoveFileOver(*beside, out) : Status::failure(beside.error());
     }}};

}  // namespace

TEST(OutputFiles, NewOutputsTakeTheUmasksModeAndReplacedOnesKeepTheirModeOwnerAndGroup) {
  Umask mask(027);
  TempDir d;
  WriteText(d / "old", "old");
  ASSERT_EQ(::chmod((d / "old").c_str(), 0604), 0);
  // Written whole beside the name (AtomicFile), and by a batch into a file
  // made beside the name, then moved over it.
  auto by_batch = [&](const std::string& out) {
    auto tmp = CreateFileBeside(out);
    ASSERT_TRUE(tmp.ok()) << tmp.error();
    WriteText(tmp->path(), "new");
    ASSERT_TRUE(MoveFileOver(tmp->path(), out).ok());
  };
  ASSERT_TRUE(WriteFileAtomic(d / "new1", std::string("new")).ok());
  by_batch(d / "new2");
  EXPECT_EQ(ModeOf(d / "new1"), 0640u);
  EXPECT_EQ(ModeOf(d / "new2"), 0640u);
  ASSERT_TRUE(WriteFileAtomic(d / "old", std::string("new")).ok());
  EXPECT_EQ(ModeOf(d / "old"), 0604u);
  ASSERT_EQ(::chmod((d / "old").c_str(), 0660), 0);
  by_batch(d / "old");
  EXPECT_EQ(ModeOf(d / "old"), 0660u);
  EXPECT_EQ(ReadText(d / "old"), "new");
  // A file in a shared folder keeps its owner and group: all of them when
  // written as root, else a group the writer belongs to.
  gid_t groups[64];
  const int n = ::getgroups(64, groups);
  const gid_t* other = std::find_if(groups, groups + std::max(n, 0), [](gid_t g) { return g != ::getegid(); });
  const bool root = ::geteuid() == 0;
  if (!root && other == groups + std::max(n, 0)) GTEST_SKIP() << "no second group to give the file";
  const uid_t uid = root ? 4321 : ::geteuid();
  const gid_t gid = root ? 8765 : *other;
  for (int way = 0; way < 2; ++way) {
    ASSERT_EQ(::chown((d / "old").c_str(), uid, gid), 0);
    if (way == 0) ASSERT_TRUE(WriteFileAtomic(d / "old", std::string("newer")).ok());
    else by_batch(d / "old");
    struct stat st {};
    ASSERT_EQ(::stat((d / "old").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, uid) << way;
    EXPECT_EQ(st.st_gid, gid) << way;
    EXPECT_EQ(st.st_mode & 07777, 0660u) << way;
  }
}

// Set-id bits stay with the owner, and the extended attributes go over, the
// access ACL among them: user::rw-, user:5001:rw-, group::r--, mask::rw-,
// other::--- in the kernel's layout (version 2, then each entry's tag,
// permissions and id, little-endian), the mode's group bits being its mask.
TEST(OutputFiles, ReplacedOutputsKeepTheirSetIdBitsAttributesAndAcl) {
  const uint8_t acl[] = {2, 0, 0, 0, 1, 0, 6, 0, 255, 255, 255, 255, 2, 0, 6, 0, 0x89, 0x13, 0, 0, 4, 0, 4, 0,
                         255, 255, 255, 255, 0x10, 0, 6, 0, 255, 255, 255, 255, 0x20, 0, 0, 0, 255, 255, 255, 255};
  bool attributes = true;
  for (const auto& [way, replace] : kWays)
    for (const auto& [mode, with_acl] : {std::pair{04755u, false}, {02660u, true}}) {
      SCOPED_TRACE(way);
      TempDir d;
      const std::string out = d / "old.su";
      WriteText(out, "old");
      ASSERT_EQ(::geteuid() == 0 ? ::chown(out.c_str(), 4321, 8765) : 0, 0);
      ASSERT_EQ(::chmod(out.c_str(), mode), 0);  // after the owner, which clears them
      attributes = ::setxattr(out.c_str(), "user.survey", "line 7", 6, 0) == 0 &&
                   (!with_acl || ::setxattr(out.c_str(), "system.posix_acl_access", acl, sizeof acl, 0) == 0);
      const std::string was = StateOf(out);
      ASSERT_TRUE(replace(out, "new").ok());
      EXPECT_EQ(StateOf(out), "new" + was.substr(3));
    }
  if (!attributes) GTEST_SKIP() << "this file system takes no user attribute or ACL: kept where it takes them";
}

// A file the user may not write (by its mode; root loses its override for
// the while) is refused with its name, and not replaced, by every way.
TEST(OutputFiles, AFileTheUserMayNotWriteIsRefusedNotReplaced) {
  for (const auto& [way, replace] : kWays) {
    TempDir d;
    const std::string out = d / "theirs.su";
    WriteText(out, "old");
    ASSERT_EQ(::chmod(out.c_str(), 0444), 0);
    const std::string was = StateOf(out);
    keld::testing::WithoutFileOverride plain;
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(replace(out, "new").error, out + ": Permission denied") << way;
    EXPECT_EQ(StateOf(out), was) << way;
    EXPECT_EQ(Names(d.path()), std::set<std::string>{"theirs.su"}) << way;
  }
}

// Another user of a shared folder acts the moment a hidden name of the
// writer's beside the output exists: moves the hidden folder away and puts a
// link to a file of the writer's in its place; or, as the folder is made,
// puts a folder of the writer's with a file in it there; or gives the
// output's own name to a link of theirs to the writer's file. Every way
// leaves the writer's files as they were, owner, mode and bytes: it writes
// the output whole past the link, refuses a folder it did not make, and a
// link of another user's. A name that leads elsewhere in the writer's own
// folder (only the writer could do that) fails the run, and the old output
// stays.
TEST(OutputFiles, AHiddenNameSwappedForALinkChangesNothingThroughIt) {
  enum Attack { kFolderLink, kInside, kOtherFolder, kOutputLink };
  const std::string errors[] = {
      "", ": the hidden name of its new file was given to another file meanwhile; nothing was done through it",
      ": the folder made beside it was replaced by another at once; nothing was written"};
  for (const auto& [way, replace] : kWays)
    for (const Attack attack : {kFolderLink, kInside, kOtherFolder, kOutputLink}) {
      if ((attack == kInside && std::string(way) == "by a batch") || (attack == kOutputLink && ::geteuid() != 0))
        continue;  // the batch is the writer, it follows; a link of another user's needs root
      SCOPED_TRACE(std::string(way) + ", attack " + std::to_string(attack));
      TempDir d;
      const std::string out = d / "out.su", mine = d / "mine";
      std::string notes = d / "notes";
      WriteText(out, "old"), WriteText(mine, "mine"), fs::create_directory(notes), WriteText(notes + "/7", "picks");
      ASSERT_EQ(::geteuid() == 0 ? ::chown(out.c_str(), 4321, 8765) : 0, 0);
      ASSERT_EQ(::chmod(out.c_str(), 0644) | ::chmod(mine.c_str(), 0600) | ::chmod(notes.c_str(), 0700) |
                    ::chmod(d.path().c_str(), 0775),
                0);
      const std::string out_was = StateOf(out), mine_was = StateOf(mine);
      SetBesideHookForTests([&](const std::string& path) {
        const bool folder = fs::is_directory(path);  // the hidden folder, just made
        if (attack == kOtherFolder && folder && notes == d / "notes")
          fs::rename(path, path + "~"), fs::rename(notes, path), notes = path;
        if (attack == kOutputLink && !fs::is_symlink(out))
          fs::remove(out), fs::create_symlink(mine, out), (void)::lchown(out.c_str(), 4321, 8765);
        if (attack == kInside && !folder) fs::remove(path), fs::create_symlink(mine, path);
        if (attack == kFolderLink && !folder)
          for (const std::string& n : Names(d.path()))
            if (n[0] == '.' && n.back() != '~') fs::rename(d / n, d / n + "~"), fs::create_symlink(mine, d / n);
      });
      const Status s = replace(out, "new");
      SetBesideHookForTests(nullptr);
      EXPECT_EQ(StateOf(mine) + ReadText(notes + "/7"), mine_was + "picks");
      if (attack == kOutputLink) {  // written past the link, or the link refused
        EXPECT_TRUE(s.ok() || s.error == out + ": Permission denied") << s.error;
        continue;
      }
      EXPECT_EQ(StateOf(out), attack == kFolderLink ? "new" + out_was.substr(3) : out_was);
      EXPECT_EQ(s.error, attack == kFolderLink ? "" : out + errors[attack]);
    }
}

TEST(OutputFiles, ALinkStaysALinkAndItsFileIsReplaced) {
  TempDir d;
  fs::create_directory(d / "real");
  WriteText(d / "real/a.su", "old a");
  WriteText(d / "real/b.su", "old b");
  fs::create_symlink(d / "real/a.su", d / "a.su");
  fs::create_symlink("real/b.su", d / "b.su");  // relative, as users make them
  ASSERT_TRUE(WriteFileAtomic(d / "a.su", std::string("new a")).ok());
  {
    auto tmp = CreateFileBeside(d / "b.su");  // beside the file behind the link, and gone with it
    ASSERT_TRUE(tmp.ok());
    WriteText(tmp->path(), "new b");
    ASSERT_TRUE(MoveFileOver(tmp->path(), d / "b.su").ok());
  }
  for (const char* name : {"a.su", "b.su"}) {
    EXPECT_TRUE(fs::is_symlink(d / name)) << name;
    EXPECT_EQ(ReadText(d / ("real/" + std::string(name))), std::string("new ") + name[0]);
  }
  EXPECT_EQ(Names(d.path()).size(), 3u);
  EXPECT_EQ(Names(d / "real").size(), 2u);
}

TEST(OutputFiles, TemporariesFitWhereverTheOutputsNameFits) {
  TempDir d;
  // 255 bytes: the longest name of the usual file systems, in ASCII and in
  // two-byte characters (the temporary's name is cut at a character).
  std::string e_acute;
  for (int i = 0; i < 127; ++i) e_acute += "\xC3\xA9";
  for (const std::string& name : {std::string(255, 'a'), std::string(240, 'b') + ".sgy", e_acute + "x"}) {
    SCOPED_TRACE(name.size());
    const std::string out = d / name;
    ASSERT_TRUE(WriteFileAtomic(out, std::string("data")).ok());
    EXPECT_EQ(ReadText(out), "data");
    auto tmp = CreateFileBeside(out);
    ASSERT_TRUE(tmp.ok()) << tmp.error();
    // A temporary of the temporary, as a program run on it would make.
    auto inner = CreateFileBeside(tmp->path());
    ASSERT_TRUE(inner.ok()) << inner.error();
    std::string shown;  // the hidden folder beside the output
    for (const std::string& n : Names(d.path()))
      if (n[0] == '.') shown = n;
    EXPECT_LE(shown.size(), 255u);
    EXPECT_EQ(shown[0], '.');
    // "." + a beginning of the name, cut between characters, + ".XXXXXX".
    const std::string kept = shown.substr(1, shown.size() - 8);
    EXPECT_EQ(name.compare(0, kept.size(), kept), 0);
    EXPECT_NE(kept.back(), '\xC3') << "cut inside a character";
    ASSERT_TRUE(MoveFileOver(inner->path(), out).ok());
  }
  EXPECT_EQ(Names(d.path()).size(), 3u);
}

TEST(OutputFiles, AProcessEndedBySignalLeavesTheOldFileAndNoTemporary) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    TempDir d;
    WriteText(d / "out.su", "old");
    WriteText(d / "list.txt", "old list");
    WriteText(d / "stack.su", "old stack");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      AtomicFile f(d / "out.su");
      f.write(std::string(100000, 'x'));
      auto list = CreateFileBeside(d / "list.txt");
      auto added = CreateFileBeside(d / "new.txt");
      // An old output set aside while a batch writes a new one in its place.
      auto aside = CreateFileBeside(d / "stack.su");
      if (aside && MoveFileOver(d / "stack.su", aside->path())) RegisterSetAside(aside->path(), d / "stack.su");
      WriteText(d / "stack.su", "half a new stack");
      ::kill(::getpid(), sig);
      ::pause();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(Names(d.path()), (std::set<std::string>{"out.su", "list.txt", "stack.su"}));
    EXPECT_EQ(ReadText(d / "out.su"), "old");
    EXPECT_EQ(ReadText(d / "stack.su"), "old stack");
  }
}

// A run killed after another user put a folder of the writer's, with a file
// in it, under the name of the run's own folder: the clean-up empties the
// folder the run made, through the folder it holds, and leaves that one as
// it is. Where /proc is not mounted (a mount namespace of the test's own), a
// file an outside program would write beside an output in a folder others
// may write could be reached only through that name: it is refused, and a
// file of the output's name in the folder put there is not touched.
TEST(OutputFiles, AnotherFolderPutUnderTheNameOfTheRunsOwnIsLeftAsItIs) {
  for (const bool without_proc : {false, true}) {
    TempDir d;
    fs::create_directory(d / "notes");
    WriteText(d / "notes/out.su", "picks");
    ASSERT_EQ(::chmod(d.path().c_str(), 0775), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Private, so that the unmount stays in the namespace.
      if (without_proc && (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
                           ::umount2("/proc", MNT_DETACH) != 0))
        ::_exit(77);
      SetBesideHookForTests([&](const std::string& path) {
        for (const std::string& n : Names(d.path()))
          if (n[0] == '.' && !fs::is_directory(path))
            fs::rename(d / n, d / n + "~"),
                without_proc ? fs::create_symlink(d / "notes", d / n) : fs::rename(d / "notes", d / n);
      });
      auto tmp = CreateFileBeside(d / "out.su");
      if (!without_proc) ::kill(::getpid(), SIGTERM);
      if (tmp) WriteText(tmp->path(), "new"), (void)MoveFileOver(tmp->path(), d / "out.su");
      ::_exit(tmp ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace of the test's own";
    EXPECT_EQ(status, without_proc ? 0 : SIGTERM);
    // The notes whole wherever they are; the run's own folder, renamed, empty.
    std::string left;
    for (const std::string& n : Names(d.path()))
      if (!fs::is_symlink(d / n))
        left += n.back() == '~' ? std::to_string(Names(d / n).size()) : ReadText(d / n + "/out.su");
    EXPECT_EQ(left, without_proc ? "picks" : "picks0");
  }
}

// SIGKILL, which no clean-up sees, while outputs are written through
// AtomicFile (over an old file, a new one, one behind a link), after another
// was put in place: nothing but the targets, each old or whole.
TEST(OutputFiles, SigkillMidWriteLeavesNothingButTheTargets) {
  TempDir d;
  WriteText(d / "old.su", "old");
  WriteText(d / "real.su", "real");
  fs::create_symlink("real.su", d / "link.su");
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    (void)WriteFileAtomic(d / "done.su", std::string("whole"));
    AtomicFile a(d / "old.su"), b(d / "new.su"), c(d / "link.su");
    for (AtomicFile* f : {&a, &b, &c})  // a MiB in each new file, or no SIGKILL
      if (!f->write(std::string(1 << 20, 'x')) || std::fflush(f->handle()) != 0) ::_exit(1);
    ::kill(::getpid(), SIGKILL);
    ::_exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_EQ(Names(d.path()), (std::set<std::string>{"old.su", "real.su", "link.su", "done.su"}));
  EXPECT_EQ(ReadText(d / "old.su") + ReadText(d / "link.su") + ReadText(d / "done.su"), "oldrealwhole");
}

// A threaded program killed while it holds many files: a second SIGTERM and
// a SIGINT, sent to its other threads while the clean-up runs, wait for that
// clean-up to end. The old outputs are back, and nothing else is left.
TEST(OutputFiles, SignalsDuringTheCleanUpWaitForItsEnd) {
  bool mid_way = false;
  for (int attempt = 0; attempt < 5 && !mid_way; ++attempt) {
    TempDir d;
    WriteText(d / "a.su", "old a");
    WriteText(d / "b.su", "old b");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The temporaries first: the clean-up removes them first, t0's first.
      for (int i = 0; i < 3000; ++i) {
        const std::string t = d / (".t" + std::to_string(i) + ".tmp");
        WriteText(t, "");
        RegisterTemporary(t);
      }
      // The old outputs kept aside, their names freed for new ones.
      std::vector<FileBeside> kept;
      for (const char* old : {"a.su", "b.su"})
        if (auto k = KeepBeside(d / old)) {
          kept.push_back(std::move(k.value()));
          fs::remove(d / old);
          WriteText(d / old, "half a new one");
        }
      pid_t tids[3] = {::gettid(), 0, 0};
      std::atomic<int> ready{0};
      for (int k = 1; k <= 2; ++k) std::thread([&, k] { tids[k] = ::gettid(); ++ready; for (;;) ::pause(); }).detach();
      while (ready < 2) std::this_thread::yield();
      (void)!::write(fds[1], tids, sizeof tids);
      for (;;) ::pause();
    }
    pid_t tids[3] = {};
    ASSERT_EQ(::read(fds[0], tids, sizeof tids), static_cast<ssize_t>(sizeof tids));
    std::string first;
    for (const auto& name : Names(d.path()))
      if (name.rfind(".t0.", 0) == 0) first = d / name;
    ASSERT_EQ(::tgkill(pid, tids[0], SIGTERM), 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (::access(first.c_str(), F_OK) == 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    mid_way = ReadText(d / "a.su") != "old a";  // the old outputs go back after the temporaries
    ::tgkill(pid, tids[1], SIGTERM);
    ::tgkill(pid, tids[2], SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(Names(d.path()), (std::set<std::string>{"a.su", "b.su"})) << Names(d.path()).size() << " names";
    EXPECT_EQ(ReadText(d / "a.su") + ReadText(d / "b.su"), "old aold b");
    ::close(fds[0]);
    ::close(fds[1]);
  }
  EXPECT_TRUE(mid_way) << "the clean-up always ended before the second signal";
}

// True once process `pid` has ended (gone, or a zombie nobody reaped yet).
bool Ended(pid_t pid) {
  for (int i = 0; i < 500; ++i) {
    std::string stat;
    if (FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r")) {
      char buf[512] = {};
      stat = std::fgets(buf, sizeof buf, f) ? buf : "";
      std::fclose(f);
    }
    const auto close = stat.rfind(')');
    if (stat.empty() || (close != std::string::npos && stat.compare(close + 2, 1, "Z") == 0)) return true;
    ::usleep(10000);
  }
  return false;
}

// A program killed just after it started a batch, while another of its
// threads is between making a file and registering it: the batch's group was
// registered before the start returned, so it ends with the program, and the
// clean-up waits for the file's registration before it removes what is
// registered.
TEST(OutputFiles, AKilledProgramEndsTheBatchItJustStartedAndWaitsForAFileBeingMade) {
  TempDir d;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const pid_t batch = ForkChild(ChildGroup::Own);
    if (batch == 0) {
      ::execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    (void)!::write(fds[1], &batch, sizeof batch);
    std::thread([&] {
      const RegistryStep step;
      WriteText(d / "made.su", "half");
      ::kill(::getpid(), SIGTERM);  // held off this thread: the main thread takes it
      ::usleep(100 * 1000);
      RegisterTemporary(d / "made.su");
    }).join();
    ::pause();
    ::_exit(0);
  }
  ::close(fds[1]);
  pid_t batch = -1;
  ASSERT_EQ(::read(fds[0], &batch, sizeof batch), static_cast<ssize_t>(sizeof batch));
  ::close(fds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_TRUE(Ended(batch)) << "the batch outlived the program that started it";
  if (!Ended(batch)) ::kill(batch, SIGKILL);
  EXPECT_FALSE(Existe_file(d / "made.su")) << "a file being made when the signal came is left";
}

// A thread stuck in a step on the disc (a hung mount): the clean-up waits
// for it up to its bound, shortened here, then removes what is registered,
// and the signal still ends the program.
TEST(OutputFiles, ADiscStepThatNeverEndsDelaysTheCleanUpOnlyUpToItsBound) {
  TempDir d;
  int ready[2], never[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(never), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    SetDiscStepWaitForTests(std::chrono::milliseconds(100));
    auto temporary = CreateFileBeside(d / "out.su");
    std::thread([&] {
      DiscStep({}, [&] {
        char c = 0;
        (void)!::write(ready[1], &c, 1);
        return ::read(never[0], &c, 1) == 1;  // nobody writes: a call that never returns
      });
    }).detach();
    for (;;) ::pause();
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  int status = 0;
  const bool ended = keld::testing::WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  EXPECT_TRUE(ended) << "SIGTERM did not end a program with a step on the disc under way";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(Names(d.path()).empty()) << "the temporary is left";
  for (int fd : {ready[0], ready[1], never[0], never[1]}) ::close(fd);
}

TEST(OutputFiles, ACommittedOutputOutlivesALaterSignal) {
  TempDir d;
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    (void)WriteFileAtomic(d / "done.su", std::string("whole"));
    auto tmp = CreateFileBeside(d / "moved.su");
    if (tmp) {
      WriteText(tmp->path(), "whole");
      (void)MoveFileOver(tmp->path(), d / "moved.su");
    }
    ::kill(::getpid(), SIGTERM);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_EQ(Names(d.path()), (std::set<std::string>{"done.su", "moved.su"}));
  EXPECT_EQ(ReadText(d / "moved.su"), "whole");
}

// Every way a temporary is made, with a signal at each of its registry calls
// while the thread making it is held there (a slow disc, a busy machine): the
// old file is as it was and nothing is beside it.
TEST(OutputFiles, ASignalAtAnyPointOfMakingATemporaryLeavesNothingBehind) {
  const std::pair<const char*, std::function<void(const std::string&)>> ways[] = {
      {"CreateFileBeside", [](const std::string& d) { (void)CreateFileBeside(d + "/out.su"); }},
      {"AtomicFile", [](const std::string& d) {
         AtomicFile f(d + "/old.su");
         if (f.write(std::string("new"))) (void)f.commit();
       }},
      {"TempFolder", [](const std::string& d) { TempFolder run(d + "/run.XXXXXX"); }},
      {"KeepBeside", [](const std::string& d) { (void)KeepBeside(d + "/old.su"); }},
      // Its name then freed for a new file, as a batch writing in its place
      // would: held to the end (the child ends with _exit).
      {"KeepBeside, the name freed", [](const std::string& d) {
         static std::vector<FileBeside> held;
         if (auto k = KeepBeside(d + "/old.su")) {
           held.push_back(std::move(k.value()));
           fs::remove(d + "/old.su");
           WriteText(d + "/old.su", "new");
         }
       }}};
  for (const auto& [name, way] : ways) {
    int k = 1;
    for (; k < 40; ++k) {
      TempDir d;
      const auto got =
          keld::testing::RunWithSignalAt(k, [&] { WriteText(d / "old.su", "old"); }, [&, &way = way] { way(d.path()); });
      ASSERT_NE(got, keld::testing::PointOutcome::Other) << name << " at " << k;
      if (got == keld::testing::PointOutcome::RanToTheEnd) break;
      EXPECT_EQ(Names(d.path()), std::set<std::string>{"old.su"}) << name << " at " << k;
      // An AtomicFile's commit ends with the new file in place: old or new, whole.
      const std::string now = ReadText(d / "old.su");
      EXPECT_TRUE(now == "old" || (now == "new" && std::string(name) == "AtomicFile")) << name << " at " << k;
    }
    EXPECT_GT(k, 2) << name;
    EXPECT_LT(k, 40) << name;
  }
}
