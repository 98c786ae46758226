/*
 * Hands tests the queues of a CUPS server made for them and collects the PDFs those queues write.
 * print_queues has to succeed first: it reads the queue names from a folder and points CUPS at
 * that server's socket, which the job query in jobs then uses. printed polls through jobs until
 * the printer is idle, and only then searches the output folder.
 */
#include "print_queues.h"

#include <cups/cups.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace tape::printing_testing {

namespace fs = std::filesystem;

std::optional<Queues> print_queues(std::string& why) {
  const fs::path folder(PRINT_QUEUE_DIR);
  if (fs::exists(folder / "skipped")) {
    std::ifstream reason(folder / "skipped");
    std::getline(reason, why);
    return std::nullopt;
  }
  std::ifstream names(folder / "queues");
  Queues found{folder, {}, {}};
  if (!std::getline(names, found.pdf) || !std::getline(names, found.narrow)) {
    why =
        "the printing tests' CUPS server is not running: run these tests through ctest, which starts it "
        "(see " +
        (folder / "log").string() + ")";
    return std::nullopt;
  }
  // Programs started later inherit the variable; the call after it covers CUPS in this process.
  setenv("CUPS_SERVER", (folder / "cups.sock").c_str(), 1);
  cupsSetServer((folder / "cups.sock").c_str());
  return found;
}

int jobs(const std::string& printer, int which) {
  cups_job_t* list = nullptr;
  // cupsGetJobs2 gives -1 on failure, so printed does not mistake an unreachable server for an
  // idle printer and keeps polling.
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list, printer.c_str(), 0, which);
  cupsFreeJobs(count, list);
  return count;
}

fs::path printed(const Queues& queues, const std::string& printer, const std::string& stem,
                 const std::set<fs::path>& before) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until) {
    if (jobs(printer, CUPS_WHICHJOBS_ACTIVE) == 0) {
      for (const auto& entry : fs::directory_iterator(queues.dir / "out")) {
        const std::string name = entry.path().filename().string();
        // CUPS-PDF names the file for the job's title, adding what it likes after it.
        if (name.starts_with(stem) && name.ends_with(".pdf") && !before.contains(entry.path()))
          return entry.path();
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

}  // namespace tape::printing_testing
