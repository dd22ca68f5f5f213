/*
 * Helpers for the suite's tests: they find the test data and built programs through environment
 * variables, give each test a temporary folder and an environment change that are undone when
 * their objects go, and read and write whole files. They also run commands through the shell or as
 * children fed through a pipe, find a process's nameless open files through /proc, and lay out SU
 * traces byte by byte.
 */
#include "common/testing/testsupport.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace keld::testing {

namespace {
// An unset variable and an empty one both give `fallback`.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}
}  // namespace

// The root is KELD_TESTDATA; an empty `sub` checks the root itself, and a path that is not a
// folder gives nullopt as well.
std::optional<std::string> TestData(const std::string& sub) {
  std::string root = EnvOr("KELD_TESTDATA", "");
  if (root.empty()) return std::nullopt;
  std::string p = sub.empty() ? root : root + "/" + sub;
  if (!fs::is_directory(p)) return std::nullopt;
  return p;
}

std::string BinDir() { return EnvOr("KELD_BIN", "."); }
std::string SourceDir() { return EnvOr("KELD_SOURCE", "."); }

TempDir::TempDir() {
  std::string base = (fs::temp_directory_path() / "keld-test-XXXXXX").string();
  std::vector<char> buf(base.begin(), base.end());
  buf.push_back('\0');
  // mkdtemp fills in the six X's in place, so the copy must be writable and end in NUL. On failure
  // the path falls back to "/tmp", which the destructor then leaves alone.
  char* d = mkdtemp(buf.data());
  path_ = d ? d : "/tmp";
}

TempDir::~TempDir() {
  std::error_code ec;
  if (path_ != "/tmp") fs::remove_all(path_, ec);
}

// The earlier value, if any, is kept so that the destructor restores it, or unsets the variable
// when there was none.
ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  if (const char* v = std::getenv(name)) old_ = v;
  setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (old_)
    setenv(name_.c_str(), old_->c_str(), 1);
  else
    unsetenv(name_.c_str());
}

std::string ReadText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

std::vector<unsigned char> ReadBytes(const std::string& path) {
  std::string s = ReadText(path);
  return std::vector<unsigned char>(s.begin(), s.end());
}

// Output is read in 4096-byte pieces until the end. -1 means popen failed or the command did not
// exit normally, for example when a signal ended it.
int RunCommand(const std::string& command, std::string* out, bool merge_stderr) {
  std::string cmd = command + (merge_stderr ? " 2>&1" : "");
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  std::string text;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  int st = pclose(p);
  if (out) *out = text;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

int StartFedByPipe(const std::vector<std::string>& argv, int* feed, const std::string& dir, const std::string& tmpdir) {
  int in[2];
  if (argv.empty() || ::pipe(in) != 0) return -1;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  // The pipe is placed on standard input before both its ends are closed, so the child holds no
  // write end and sees end of input once the parent closes `feed`.
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::close(in[0]);
    ::close(in[1]);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    // A folder it cannot enter ends the child with 127, the same status as a failed exec.
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(127);
    if (!tmpdir.empty()) ::setenv("TMPDIR", tmpdir.c_str(), 1);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(in[0]);
  if (pid < 0) {
    ::close(in[1]);
    return -1;
  }
  *feed = in[1];
  return pid;
}

std::vector<std::string> UnnamedFilesOf(int pid, const std::string& dir) {
  std::vector<std::string> found;
  std::error_code ec;
  // A descriptor matches when its link starts with "<canonical dir>/#" and ends in " (deleted)":
  // for dir /tmp/x, "/tmp/x/#1234 (deleted)" matches.
  const std::string lead = fs::canonical(dir, ec).string() + "/#", fds = "/proc/" + std::to_string(pid) + "/fd";
  const std::string tail = " (deleted)";
  for (fs::directory_iterator it(fds, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string to = fs::read_symlink(it->path(), ec).string();
    if (!ec && to.rfind(lead, 0) == 0 && to.size() >= tail.size() &&
        to.compare(to.size() - tail.size(), tail.size(), tail) == 0)
      found.push_back(it->path().string());
  }
  return found;
}

int64_t SizeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// For example, a'b becomes 'a'\''b'.
std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

// Each trace has a zeroed 240-byte header with tracl at byte 0, ns at 114 and dt at 116, each
// written low byte first. The trace then holds ns floats counting up from 1, so {2} gives 248
// bytes.
std::string SuOfLengths(const std::vector<int>& ns) {
  std::string out;
  auto put16 = [](std::string& h, size_t at, int v) {
    h[at] = static_cast<char>(v & 0xFF);
    h[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  };
  for (size_t t = 0; t < ns.size(); ++t) {
    std::string h(240, '\0');
    put16(h, 0, static_cast<int>(t + 1));  // tracl
    put16(h, 114, ns[t]);
    put16(h, 116, 1000);
    out += h;
    for (int k = 1; k <= ns[t]; ++k) {
      const float v = static_cast<float>(k);
      char b[4];
      std::memcpy(b, &v, 4);
      out.append(b, 4);
    }
  }
  return out;
}

// For len_3200.su, 500 samples at 4 bytes make 2000, plus five headers of 240 bytes, for 3200
// bytes.
std::vector<std::string> WriteLengthChangeFiles(const std::string& dir) {
  const std::string cut = dir + "/len_cut.su", whole = dir + "/len_3200.su";
  WriteText(cut, SuOfLengths({100, 100, 50, 100, 100}));
  WriteText(whole, SuOfLengths({100, 100, 50, 150, 100}));
  return {cut, whole};
}

}  // namespace keld::testing
