// The work folder, where records and the files the programs keep beside
// themselves go: never the folder of the executables.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/testing/testsupport.hpp"
#include "platform/folders.hpp"

using keld::testing::ScopedEnv;
using keld::testing::TempDir;

TEST(WorkFolder, KeldHomeThenXdgDataHomeThenTheHomeFolderNeverTheExecutables) {
  TempDir d;
  namespace fs = std::filesystem;
  // The test's own folder is writable: it must still not be chosen.
  ASSERT_TRUE(fs::exists(keld::ProgramFolder()));
  struct Case {
    const char *keld_home, *xdg, *home, *want;
  };
  const std::string root = d.path();
  for (const Case& c : {Case{"kh", "xdg", "home", "kh"}, Case{nullptr, "xdg", "home", "xdg/keld"},
                        Case{nullptr, nullptr, "home", "home/.local/share/keld"},
                        Case{nullptr, "", "home", "home/.local/share/keld"}}) {
    auto set = [&](const char* v) { return v && *v ? root + "/" + v : std::string(); };
    ScopedEnv kh("KELD_HOME", set(c.keld_home)), xdg("XDG_DATA_HOME", set(c.xdg)),
        home("HOME", set(c.home));
    const std::string got = keld::WorkFolder();
    EXPECT_EQ(got, root + "/" + c.want);
    EXPECT_TRUE(fs::is_directory(got)) << "created when missing";
    EXPECT_NE(got, keld::ProgramFolder());
  }
}

// The test command gives every test its own home, settings, work, cache and
// runtime folders in a new temporary folder: nothing a test writes reaches
// the caller's. The runtime folder is the user's alone, as Qt requires.
TEST(WorkFolder, EveryTestRunsInFoldersOfItsOwn) {
  namespace fs = std::filesystem;
  const char* home = std::getenv("HOME");
  ASSERT_TRUE(home);
  const fs::path top = fs::path(home).parent_path();
  EXPECT_EQ(top.filename().string().rfind("keld-test.", 0), 0u) << home;
  for (const char* name :
       {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "KELD_HOME", "KELD_WINDIR"}) {
    const char* v = std::getenv(name);
    ASSERT_TRUE(v) << name;
    EXPECT_EQ(fs::path(v).parent_path(), top) << name;
    EXPECT_TRUE(fs::is_directory(v)) << name;
  }
  struct stat st {};
  ASSERT_EQ(stat(std::getenv("XDG_RUNTIME_DIR"), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// A SIGTERM to the test command (a runner stopping a test) reaches the test
// at once, not once it has ended; the folders go when it has. The test here
// readies itself for the SIGTERM, says its HOME, then waits on its standard
// input, which is never closed before the end, and says when the SIGTERM
// comes.
TEST(WorkFolder, ASigtermToTheTestCommandReachesTheTestAtOnce) {
  namespace fs = std::filesystem;
  TempDir d;
  const std::string report = d / "report";
  ASSERT_EQ(mkfifo(report.c_str(), 0600), 0);
  const std::string test = "exec 3>\"$1\" 4<&0; trap 'echo TERM >&3; exit 143' TERM; echo \"$HOME\" >&3; "
                           "cat <&4 >/dev/null 3>&- 4<&- & wait $!";
  int feed = -1;
  const int pid = keld::testing::StartFedByPipe(
      {"/bin/sh", keld::testing::SourceDir() + "/scripts/test-home.sh", "/bin/sh", "-c", test, "sh", report}, &feed);
  ASSERT_GT(pid, 0);
  std::ifstream said(report);
  std::string home, term;
  ASSERT_TRUE(std::getline(said, home));
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  std::getline(said, term);  // the end of the report: the test has ended
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  close(feed);
  EXPECT_EQ(term, "TERM");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 143) << status;
  EXPECT_FALSE(fs::exists(fs::path(home).parent_path())) << home;
}
