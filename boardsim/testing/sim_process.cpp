/*
 * Starts boardsim with posix_spawn, with its standard output on a pipe. The constructor blocks
 * until the first line arrives, and a "boardsim: units on " prefix gives the pseudo-terminal path.
 * Output read past that line is kept in rest_ for wait_for_line. stop, which the destructor also
 * calls, ends the child.
 */
#include "boardsim/testing/sim_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace keld::sim {

SimProcess::SimProcess(const std::string& program, const std::vector<std::string>& args, int wait_ms) {
  int fds[2];
  // O_CLOEXEC keeps both pipe ends out of the child. Only the dup2 copy on standard output
  // survives the exec, because dup2 clears that flag.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    error_ = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // argv points into argv_s, which must outlive the posix_spawn call. The program is a path and is
  // not searched for on PATH.
  posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
  std::vector<std::string> argv_s{program};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argv_s) argv.push_back(s.data());
  argv.push_back(nullptr);
  const int rc = posix_spawn(&pid_, program.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(fds[1]);
  out_ = fds[0];
  if (rc != 0) {
    pid_ = -1;
    error_ = "cannot start " + program + ": " + std::strerror(rc);
    return;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  while (line_.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      error_ = program + " printed no line within " + std::to_string(wait_ms) + " ms";
      return;
    }
    pollfd p{out_, POLLIN, 0};
    // A poll time-out or interruption goes back to the deadline check at the top of the loop.
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[256];
    const ssize_t n = ::read(out_, buf, sizeof buf);
    if (n <= 0) {
      error_ = program + " ended before printing where it is";
      return;
    }
    line_.append(buf, static_cast<size_t>(n));
  }
  // Bytes after the first newline are kept in rest_. A report line printed in the same read is
  // then not lost for wait_for_line.
  rest_ = line_.substr(line_.find('\n') + 1);
  line_.resize(line_.find('\n'));
  const std::string prefix = "boardsim: units on ";
  // rfind with position 0 tests whether the line starts with the prefix. On failure pty_ stays
  // empty, so started() returns false.
  if (line_.rfind(prefix, 0) != 0) {
    error_ = "unexpected line from " + program + ": " + line_;
    return;
  }
  pty_ = line_.substr(prefix.size());
}

SimProcess::~SimProcess() {
  stop();
  if (out_ >= 0) ::close(out_);
}

bool SimProcess::signal(int sig) const { return pid_ > 0 && ::kill(pid_, sig) == 0; }

bool SimProcess::wait_for_line(const std::string& line, int wait_ms) {
  if (out_ < 0) return false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  for (;;) {
    // Each whole line in rest_ is consumed, whether or not it matches. A trailing piece with no
    // newline waits for more input.
    for (size_t nl; (nl = rest_.find('\n')) != std::string::npos;) {
      const bool found = rest_.substr(0, nl) == line;
      rest_.erase(0, nl + 1);
      if (found) return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd p{out_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[256];
    const ssize_t n = ::read(out_, buf, sizeof buf);
    if (n <= 0) return false;
    rest_.append(buf, static_cast<size_t>(n));
  }
}

int SimProcess::stop() {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  int status = 0;
  // Checks every 10 ms, 3000 times, for 30 s in all. A child killed by a signal returns -1.
  for (int i = 0; i < 3000; ++i) {  // 30 s: a busy machine may be slow to end it
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, &status, 0);
  // Resetting pid_ makes a second stop, and the destructor's call, return -1 without signalling
  // again.
  pid_ = -1;
  return -1;
}

}  // namespace keld::sim
