// The icons committed in icons/ are what make_icons draws now: a change to the drawing that was not drawn
// again and committed (or a hand edit of a committed file) fails here. The tool runs as the developer runs
// it, into a folder of its own.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "../support/code_folder.h"

namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::set<std::string> file_names(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename());
  return names;
}

TEST(Icons, TheCommittedIconsAreWhatTheToolDraws) {
  const tape::testing_support::TempFolder scratch("icons_test");
  const fs::path drawn = scratch.path() / "icons";
  const std::string command = std::string("'") + TAPE_MAKE_ICONS + "' '" + drawn.string() + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;

  const fs::path committed = TAPE_ICONS_DIR;
  const std::set<std::string> names = file_names(drawn);
  EXPECT_EQ(names, file_names(committed)) << "icons/ holds other files than the tool writes";
  // The three executables' icons and the two windows' at ten sizes each.
  EXPECT_EQ(names.size(), 3U + 2U * 10U);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string bytes = read_bytes(drawn / name);
    EXPECT_FALSE(bytes.empty());
    // Compared as a truth: a difference printed would be kilobytes of pixels.
    EXPECT_TRUE(bytes == read_bytes(committed / name)) << "draw the icons again: make_icons icons";
  }
}

}  // namespace
