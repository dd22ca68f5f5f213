// Outputs that take their names together, with a signal at each point of the
// move: all old or all new, and nothing else in the folder; a colleague's
// file in a sticky folder refused before anything is done; an old file that
// cannot go back named where it is kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

#include "common/files.hpp"
#include "common/testing/file_rights.hpp"
#include "common/testing/signal_points.hpp"
#include "common/testing/testsupport.hpp"
#include "conversion/shell/move_together.hpp"

using namespace keld;
using keld::testing::PointOutcome;
using keld::testing::WriteText;
namespace fs = std::filesystem;

TEST(MoveTogether, ASignalAtAnyPointLeavesAllOldOrAllNewAndNoHiddenCopy) {
  // out0 and out2 (a link to file2) replace old files; out1 is new.
  const std::set<std::string> all_old = {"file2=2", "out0=0", "out2=2"},
                              all_new = {"file2=new2", "out0=new0", "out1=new1", "out2=new2"};
  int k = 1;
  for (PointOutcome got = PointOutcome::Signalled; got == PointOutcome::Signalled && k < 60; ++k) {
    keld::testing::TempDir d;
    got = keld::testing::RunWithSignalAt(
        k, [&] { WriteText(d / "out0", "0"), WriteText(d / "file2", "2"), fs::create_symlink("file2", d / "out2"); },
        [&] {
          std::vector<conversion::Move> moves;
          std::vector<FileBeside> made;
          for (int i = 0; i < 3; ++i) {
            const std::string to = d / ("out" + std::to_string(i));
            made.push_back(std::move(CreateFileBeside(to).value()));
            WriteText(made.back().path(), "new" + std::to_string(i));
            moves.push_back({made.back().path(), to});
          }
          (void)conversion::MoveTogether(moves);
        });
    std::set<std::string> seen;
    for (const auto& e : fs::directory_iterator(d.path()))
      seen.insert(e.path().filename().string() + "=" + keld::testing::ReadText(e.path()));
    EXPECT_TRUE(fs::is_symlink(d / "out2")) << k;
    EXPECT_NE(got, PointOutcome::Other) << k;
    if (seen != all_new) {
      EXPECT_EQ(seen, all_old) << "signalled at " << k;
    }
  }
  EXPECT_LT(k, 60);
}

// A sticky folder of another user's, where a colleague's file may be written
// but not replaced: the move is refused before any second name is made, and
// nothing is left beside the old file. Root loses its override for the while.
TEST(MoveTogether, InAStickyFolderAColleaguesFileIsRefusedAndNothingIsLeft) {
  if (::geteuid() != 0) GTEST_SKIP() << "a file and a folder of other users need root to be made";
  keld::testing::TempDir d;
  const std::string shared = d / "shared", out0 = shared + "/out0", out1 = shared + "/out1";
  fs::create_directory(shared);
  fs::create_directory(d / "mine");
  WriteText(out0, "theirs");
  ASSERT_EQ(::chown(out0.c_str(), 4321, 4321) | ::chmod(out0.c_str(), 0666), 0);
  ASSERT_EQ(::chown(shared.c_str(), 4322, 4322) | ::chmod(shared.c_str(), 01777), 0);
  WriteText(d / "mine/new0", "new"), WriteText(d / "mine/new1", "new");
  const std::vector<conversion::Move> moves{{d / "mine/new0", out0}, {d / "mine/new1", out1}};
  keld::testing::WithoutFileOverride plain;
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(conversion::MoveTogether(moves).error, out0 + ": Operation not permitted");
  EXPECT_EQ(keld::testing::ReadText(out0), "theirs");
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(shared)) left.insert(e.path().filename().string());
  EXPECT_EQ(left, std::set<std::string>{"out0"});
}

// An old file that cannot be put back after a later move failed (its name
// taken by a folder meanwhile) stays where it was kept, and the message says
// where; the others are put back.
TEST(MoveTogether, AnOldFileThatCannotGoBackIsNamedWhereItIsKept) {
  keld::testing::TempDir d;
  for (const char* n : {"out0", "out1"}) WriteText(d / n, std::string("old ") + n);
  fs::create_directory(d / "out2");  // its move fails
  fs::create_directory(d / "mine");
  std::vector<conversion::Move> moves;
  for (const char* n : {"out0", "out1", "out2"})
    WriteText(d / "mine/" + n, "new"), moves.push_back({d / "mine/" + n, d / n});
  int kept = 0;  // out1's old file kept: out0 has its new one, whose name a folder takes
  SetBesideHookForTests([&](const std::string& path) {
    if (!fs::is_directory(path) && ++kept == 2) fs::remove(d / "out0"), fs::create_directories(d / "out0/taken");
  });
  const std::string error = conversion::MoveTogether(moves).error;
  SetBesideHookForTests(nullptr);
  const std::string lead = d / "out2" + ": Is a directory\n" + d / "out0" +
                           ": its old file could not be put back (Is a directory): it is kept as ";
  ASSERT_EQ(error.substr(0, lead.size()), lead);
  EXPECT_EQ(keld::testing::ReadText(error.substr(lead.size())), "old out0");
  EXPECT_EQ(keld::testing::ReadText(d / "out1"), "old out1");
}

// An old file whose name another user gives, as it is about to be kept, to
// a link of theirs to a file of the writer's, where no hard link of that
// link may be made (root without its override), then back to a file once
// it is kept; a later move fails, and the kept file is put back: no byte of
// the writer's file is copied through the link.
TEST(MoveTogether, AnOldFilesNameGivenToALinkAsItIsKeptCopiesNothingThroughIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "a link of another user's needs root to be made";
  keld::testing::TempDir d;
  const std::string out0 = d / "out0", mine = d / "mine";
  fs::create_directory(d / "out1");  // its move fails
  WriteText(out0, "old 0"), WriteText(mine, "mine"), WriteText(d / "new0", "new 0"), WriteText(d / "new1", "new 1");
  ASSERT_EQ(::chmod(d.path().c_str(), 0775) | ::chmod(mine.c_str(), 0600), 0);
  int calls = 0;
  SetBesideHookForTests([&](const std::string&) {
    fs::remove(out0);
    if (++calls == 1) fs::create_symlink(mine, out0), (void)::lchown(out0.c_str(), 4321, 4321);
    else WriteText(out0, "theirs");
  });
  keld::testing::WithoutFileOverride plain;
  ASSERT_TRUE(plain.ok());
  const Status s = conversion::MoveTogether({{d / "new0", out0}, {d / "new1", d / "out1"}});
  SetBesideHookForTests(nullptr);
  EXPECT_EQ(s.error, out0 + ": its name was given to another file meanwhile; nothing was done through it");
  EXPECT_TRUE(fs::is_symlink(out0) || keld::testing::ReadText(out0) != "mine") << "the writer's file, copied";
}
