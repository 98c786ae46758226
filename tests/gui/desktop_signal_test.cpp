// The real desktop programs, started as processes: SIGTERM, SIGHUP and Ctrl-C close the window as its user
// would, and the program ends normally rather than being killed by the signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

extern char** environ;

namespace {

// The wait status of `pid`, or -1 when it has not ended within `limit`.
int wait_at_most(pid_t pid, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (std::chrono::steady_clock::now() < until) {
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

// Whether `pid` has taken the three signals over: its main thread blocks them (and one thread of its own
// waits for them). Before that, a signal ends the program as the default action does. Loading the program's
// libraries takes from a few hundred milliseconds to seconds on a busy machine, so the test waits for this
// rather than for a fixed time.
bool signals_taken(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigBlk:", 0) != 0) continue;
    const unsigned long long blocked = std::stoull(line.substr(7), nullptr, 16);
    unsigned long long wanted = 0;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) wanted |= 1ULL << (signal - 1);
    return (blocked & wanted) == wanted;
  }
  return false;
}

TEST(DesktopProgram, SignalsCloseTheWindow) {
  const struct {
    const char* program;
    int signal;
  } cases[] = {
      {OLD_TAPE_PROGRAM, SIGTERM}, {OLD_TAPE_PROGRAM, SIGHUP}, {OLD_TAPE_PROGRAM, SIGINT},
      {NEW_TAPE_PROGRAM, SIGTERM}, {NEW_TAPE_PROGRAM, SIGHUP}, {NEW_TAPE_PROGRAM, SIGINT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " signal " + std::to_string(c.signal));
    char* argv[] = {const_cast<char*>(c.program), nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, c.program, nullptr, &attributes, argv, environ), 0);
    posix_spawnattr_destroy(&attributes);
    // Bounds against a hang only: a loaded machine (a sanitizer build, tests side by side) may take long.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!signals_taken(pid) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!signals_taken(pid)) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      FAIL() << "the program did not take the signals over";
    }
    kill(pid, c.signal);
    const int status = wait_at_most(pid, std::chrono::seconds(120));
    ASSERT_NE(status, -1) << "still running";
    EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

}  // namespace
