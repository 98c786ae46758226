// How quickly a running job stops: starts a command again and again, sends it a signal after a random time
// (seeded, so that runs compare), and measures from the signal to the process's end. Prints the median, the
// 95th percentile and the slowest stop in milliseconds. POSIX only.
//
//   stop_latency [--trials N] [--signal INT|TERM|HUP] [--after-ms MIN MAX] [--fresh DIR] -- COMMAND [ARG...]
//
// --fresh: a folder removed before each start (not timed), so that no run replaces the files of the one
// before: freeing a replaced 600 MB document is the kernel's work, which no look at the stop can shorten.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: stop_latency [--trials N] [--signal INT|TERM|HUP] [--after-ms MIN MAX] [--fresh DIR] "
               "-- COMMAND "
               "[ARG...]\n");
  std::exit(2);
}

int signal_named(const std::string& name) {
  if (name == "INT") return SIGINT;
  if (name == "TERM") return SIGTERM;
  if (name == "HUP") return SIGHUP;
  usage();
}

// Starts the command with its output discarded; the process id.
pid_t start(const std::vector<char*>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    std::fprintf(stderr, "stop_latency: cannot start %s: %s\n", argv[0], std::strerror(error));
    std::exit(1);
  }
  return pid;
}

}  // namespace

int main(int argc, char** argv) {
  int trials = 20;
  int signal = SIGINT;
  int min_ms = 100, max_ms = 2000;
  std::filesystem::path fresh;
  int at = 1;
  for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) {
    const std::string option = argv[at];
    if (option == "--trials" && at + 1 < argc) {
      trials = std::atoi(argv[++at]);
    } else if (option == "--signal" && at + 1 < argc) {
      signal = signal_named(argv[++at]);
    } else if (option == "--fresh" && at + 1 < argc) {
      fresh = argv[++at];
    } else if (option == "--after-ms" && at + 2 < argc) {
      min_ms = std::atoi(argv[++at]);
      max_ms = std::atoi(argv[++at]);
    } else {
      usage();
    }
  }
  if (at + 1 >= argc || trials < 1 || min_ms < 0 || max_ms < min_ms) usage();
  std::vector<char*> command(argv + at + 1, argv + argc);
  command.push_back(nullptr);

  std::mt19937 random(1);
  std::uniform_int_distribution<int> after(min_ms, max_ms);
  std::vector<double> stops;
  int finished_first = 0;
  while (static_cast<int>(stops.size()) < trials) {
    if (!fresh.empty()) {
      std::filesystem::remove_all(fresh);
      sync();  // the removed files' blocks are freed now, not during the next run
    }
    const pid_t pid = start(command);
    std::this_thread::sleep_for(std::chrono::milliseconds(after(random)));
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {  // done before the signal: says nothing about stopping
      if (++finished_first > 3 * trials) {
        std::fprintf(stderr, "stop_latency: the command ends before the signal; give a longer job\n");
        return 1;
      }
      continue;
    }
    const Clock::time_point sent = Clock::now();
    kill(pid, signal);
    waitpid(pid, &status, 0);
    stops.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
  }
  std::sort(stops.begin(), stops.end());
  const auto percentile = [&](double p) {
    return stops[std::min(stops.size() - 1, static_cast<std::size_t>(p * static_cast<double>(stops.size())))];
  };
  std::printf("%d stops: median %.0f ms, 95th percentile %.0f ms, slowest %.0f ms\n", trials, percentile(0.5),
              percentile(0.95), stops.back());
  return 0;
}
