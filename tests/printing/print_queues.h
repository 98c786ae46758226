// Test support: the CUPS-PDF queues of the printing tests' own CUPS server (cups_pdf_queue, which CTest
// starts before the tests that print and ends after them), and what they wrote.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace tape::printing_testing {

struct Queues {
  std::filesystem::path dir;
  std::string pdf;     // as CUPS-PDF comes
  std::string narrow;  // 12 mm it cannot print in on every side, no paper longer than 500 mm
};

// The queues, once cups_pdf_queue has made them in PRINT_QUEUE_DIR; every call of CUPS in this process and in
// the programs it starts then goes to their server. None, with why, where they could not be had.
[[nodiscard]] std::optional<Queues> print_queues(std::string& why);

// The jobs CUPS holds for `printer`, of `which` kind (CUPS_WHICHJOBS_ACTIVE, CUPS_WHICHJOBS_ALL).
[[nodiscard]] int jobs(const std::string& printer, int which);

// The PDF the queue wrote for a job whose title starts with `stem` (a title no other job of the run has) and
// that is not among `before`, once `printer` has no job left; empty when none comes within a minute.
[[nodiscard]] std::filesystem::path printed(const Queues& queues, const std::string& printer,
                                            const std::string& stem,
                                            const std::set<std::filesystem::path>& before = {});

}  // namespace tape::printing_testing

// Skips the test, saying why, where the queues cannot be had; else `name` holds them.
#define REQUIRE_QUEUES(name)                                                                                \
  std::string why_not;                                                                                      \
  const std::optional<tape::printing_testing::Queues> name = tape::printing_testing::print_queues(why_not); \
  if (!name) GTEST_SKIP() << why_not
