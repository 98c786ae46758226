#include "atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "../support/code_folder.h"

namespace tape {
namespace {

using testing_support::read_text;
using testing_support::TempFolder;

#ifdef _WIN32
std::string on_disk(std::string text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}
#else
std::string on_disk(std::string text) { return text; }
#endif

// One piece of a write sequence: copied (write) or handed over to stay alive (write_lasting).
struct Step {
  bool lasting;
  std::string text;
};

std::string piece(std::size_t size, char first) {
  std::string text(size, first);
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (first + i) % 26);
  if (size > 0) text.back() = '\n';
  return text;
}

struct SequenceCase {
  const char* name;
  std::vector<Step> steps;
};

std::vector<SequenceCase> sequence_cases() {
  std::vector<SequenceCase> cases;
  cases.push_back({"nothing", {}});
  cases.push_back({"empty pieces", {{false, ""}, {true, ""}, {false, "a\n"}, {true, ""}}});
  // More lasting pieces than one gathered write takes, interleaved with copies.
  SequenceCase many{"many small pieces", {}};
  for (int i = 0; i < 5000; ++i) many.steps.push_back({i % 3 != 0, piece(1 + i % 700, static_cast<char>(i))});
  cases.push_back(std::move(many));
  // Pieces around and beyond the one-mebibyte buffer, lasting and copied.
  cases.push_back({"large pieces",
                   {{false, piece(1000, 'a')},
                    {true, piece((1 << 20) - 1, 'b')},
                    {false, piece(1 << 20, 'c')},
                    {true, piece(3 << 20, 'd')},
                    {false, piece((1 << 20) - 10, 'e')},
                    {false, piece(20, 'f')},
                    {true, piece(5, 'g')}}});
  return cases;
}

TEST(AtomicFile, WritesCopiedAndLastingPiecesInOrder) {
  TempFolder folder("atomic_file_test");
  for (const SequenceCase& c : sequence_cases()) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path target = folder.path() / (std::string(c.name) + ".txt");
    std::string expected;
    {
      AtomicFile file(target);
      // Copied text is overwritten right after the call, as a reused buffer would be; lasting text is not.
      std::string scratch;
      for (const Step& step : c.steps) {
        if (step.lasting) {
          file.write_lasting(step.text);
        } else {
          scratch = step.text;
          file.write(scratch);
          scratch.assign(scratch.size(), '#');
        }
        expected += step.text;
      }
      file.commit();
    }
    EXPECT_EQ(read_text(target), on_disk(expected));
  }
}

TEST(AtomicFile, LastingPiecesAdjacentInMemoryStayInOrder) {
  TempFolder folder("atomic_file_adjacent");
  const std::string text = piece(4096, 'q');
  const std::string_view whole = text;
  const std::filesystem::path target = folder.path() / "adjacent.txt";
  {
    AtomicFile file(target);
    // Consecutive slices of one string: each continues the previous one in memory.
    for (std::size_t at = 0; at < whole.size(); at += 100) file.write_lasting(whole.substr(at, 100));
    file.write("end");
    file.write_lasting(whole.substr(0, 10));
    file.commit();
  }
  EXPECT_EQ(read_text(target), on_disk(text + "end" + text.substr(0, 10)));
}

}  // namespace
}  // namespace tape
