#include "file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <future>
#include <stop_token>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include "../support/code_folder.h"
#include "failures.h"
#include "system_message.h"

namespace tape {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

// Written as UTF-8 so that the names are the same on every platform; the standard library converts them.
fs::path utf8_name(const std::string& name) { return fs::path(std::u8string(name.begin(), name.end())); }

// The UTF-8 text of a path by the standard library's own conversion, to compare messages with.
std::string expected_text(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good());
}

// Names a user's files and folders have: Chinese, beyond the Basic Multilingual Plane, accents, spaces.
const std::vector<std::string> NAMES = {"码带工具", "𠮷野家 0.0_20.0.html", "Ünïcödé", "新建文件夹 (2)"};

TEST(ReadFile, ReadsWholeFilesOfEverySize) {
  TempFolder folder("read_file");
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{16 * 1024},
                                 std::size_t{64 * 1024 + 1}, std::size_t{3 << 20}}) {
    for (const std::string& name : NAMES) {
      SCOPED_TRACE(name + ", " + std::to_string(size) + " bytes");
      std::string bytes(size, '\0');
      for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919) % 251);
      const fs::path path = folder.path() / utf8_name(name);
      write_bytes(path, bytes);
      EXPECT_EQ(read_file(path), bytes);
    }
  }
}

// The common reasons are said in Chinese whatever the system's language.
TEST(ReadFile, FailureNamesThePathInUtf8AndTheReasonInChinese) {
  TempFolder folder("read_file_failure");
  const fs::path a_folder = folder.path() / utf8_name("𠮷野家");
  fs::create_directory(a_folder);
  const struct {
    fs::path path;
    std::string reason;
  } cases[] = {
      {folder.path() / utf8_name("码带工具") / utf8_name("im1.html"), NO_SUCH_ENTRY_TEXT},
      {folder.path() / utf8_name("im2 页.html"), NO_SUCH_ENTRY_TEXT},
#ifdef _WIN32
      {a_folder, NO_PERMISSION_TEXT},  // Windows does not open a folder as a file
#else
      {a_folder, IS_A_FOLDER_TEXT},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(expected_text(c.path));
    try {
      (void)read_file(c.path);
      ADD_FAILURE() << "read what is not a file";
    } catch (const GeneralFailure& e) {
      EXPECT_EQ(std::string(e.what()), "无法读取文件 " + expected_text(c.path) + ": " + c.reason);
    }
  }
}

// Limits and what is no regular file, found before anything can block: a folder, a device (on Windows NUL),
// and elsewhere a FIFO without a writer (open() would wait for one) and an endless device, also behind a
// link.
TEST(ReadRegularFile, ReadsWithinTheLimitAndRefusesWhatIsNoRegularFile) {
  TempFolder folder("read_regular_file");
  const fs::path file = folder.path() / utf8_name("照片 𠮷.jpg");
  write_bytes(file, "0123456789");
  const LimitedRead whole = read_regular_file(file, 10);
  EXPECT_EQ(whole.outcome, LimitedRead::Outcome::read);
  EXPECT_EQ(whole.bytes, "0123456789");
  EXPECT_EQ(whole.size, 10u);
  const LimitedRead large = read_regular_file(file, 9);
  EXPECT_EQ(large.outcome, LimitedRead::Outcome::too_large);
  EXPECT_EQ(large.size, 10u);
  EXPECT_EQ(large.bytes, "");
  write_bytes(file, "");
  EXPECT_EQ(read_regular_file(file, 0).outcome, LimitedRead::Outcome::read);

  std::vector<fs::path> special = {folder.path()};
#ifdef _WIN32
  special.push_back("NUL");
#else
  const fs::path fifo = folder.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  special.push_back(fifo);
  special.push_back("/dev/zero");
  const fs::path link = folder.path() / "zero.jpg";
  fs::create_symlink("/dev/zero", link);
  special.push_back(link);
#endif
  for (const fs::path& path : special) {
    EXPECT_EQ(read_regular_file(path, 1 << 20).outcome, LimitedRead::Outcome::not_regular)
        << expected_text(path);
  }

  const fs::path missing = folder.path() / utf8_name("码带工具") / "missing.jpg";
  try {
    (void)read_regular_file(missing, 1 << 20);
    ADD_FAILURE() << "read a missing file";
  } catch (const GeneralFailure& e) {
    EXPECT_EQ(std::string(e.what()), "无法读取文件 " + expected_text(missing) + ": " + NO_SUCH_ENTRY_TEXT);
  }
}

TEST(ReadRegularFile, LooksAtTheStopBetweenPieces) {
  TempFolder folder("read_regular_file_stop");
  const fs::path file = folder.path() / "photo.jpg";
  write_bytes(file, std::string(1 << 20, 'x'));
  std::stop_source stop;
  stop.request_stop();
  EXPECT_THROW((void)read_regular_file(file, 2 << 20, stop.get_token()), GenerationStopped);
}

TEST(EntryExists, TellsWhatStandsAtAPath) {
  TempFolder folder("entry_exists");
  const fs::path file = folder.path() / utf8_name("码带 im1.html");
  write_bytes(file, "page");
  const fs::path sub = folder.path() / utf8_name("𠮷野家");
  fs::create_directory(sub);
  struct Case {
    fs::path path;
    bool exists;
  };
  std::vector<Case> cases = {
      {file, true},
      {sub, true},
      {folder.path() / utf8_name("不存在"), false},
      {file / "inside a file", false},
      {sub / utf8_name("不存在") / "deeper", false},
  };
#ifndef _WIN32
  // A dangling link counts as absent (Windows links need rights a user rarely has).
  fs::create_symlink(folder.path() / "nowhere", folder.path() / "dangling");
  cases.push_back({folder.path() / "dangling", false});
  fs::create_symlink(file, folder.path() / "link");
  cases.push_back({folder.path() / "link", true});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(expected_text(c.path));
    EXPECT_EQ(entry_exists(c.path), c.exists);
  }
}

TEST(CreateFolders, CreatesMissingParentsAndAcceptsAnExistingFolder) {
  TempFolder folder("create_folders");
  const fs::path deep = folder.path() / utf8_name("输出 文件夹") / utf8_name("子 𠮷") / utf8_name("Vantrel");
  create_folders(deep);
  EXPECT_TRUE(fs::is_directory(deep));
  create_folders(deep);  // again: nothing to do
  EXPECT_TRUE(fs::is_directory(deep));
  // A trailing separator names the same folder.
  const fs::path trailing = folder.path() / utf8_name("码带工具") / "";
  create_folders(trailing);
  EXPECT_TRUE(fs::is_directory(folder.path() / utf8_name("码带工具")));
  create_folders(folder.path());
  create_folders(folder.path().root_path());
}

TEST(CreateFolders, FailureNamesTheFolderInUtf8AndTheReasonInChinese) {
  TempFolder folder("create_folders_failure");
  const fs::path file = folder.path() / utf8_name("码带工具");
  write_bytes(file, "a file, not a folder");
  // A file at the folder's place, and a file at a parent's place.
  for (const fs::path& path : {file, file / utf8_name("Vantrel"), file / utf8_name("子 𠮷") / "Vantrel"}) {
    SCOPED_TRACE(expected_text(path));
    try {
      create_folders(path);
      ADD_FAILURE() << "created a folder where a file stands";
    } catch (const GeneralFailure& e) {
      const std::string message = e.what();
      const std::string suffix = ": " + expected_text(path);
      ASSERT_GT(message.size(), suffix.size()) << "no reason";
      EXPECT_EQ(message.substr(message.size() - suffix.size()), suffix) << message;
      // The same words on every platform: a file stands where a folder should.
      EXPECT_EQ(message.substr(0, message.size() - suffix.size()), NOT_A_FOLDER_TEXT) << message;
    }
  }
  EXPECT_EQ(read_file(file), "a file, not a folder");
}

// What the common failures say; any other is the system's own text.
TEST(SystemMessage, SaysTheCommonReasonsInChinese) {
#ifdef _WIN32
  const std::pair<SystemErrorCode, const char*> cases[] = {
      {ERROR_FILE_NOT_FOUND, NO_SUCH_ENTRY_TEXT}, {ERROR_PATH_NOT_FOUND, NO_SUCH_ENTRY_TEXT},
      {ERROR_DIRECTORY, NOT_A_FOLDER_TEXT},       {ERROR_ACCESS_DENIED, NO_PERMISSION_TEXT},
      {ERROR_DISK_FULL, DISK_FULL_TEXT},          {ERROR_HANDLE_DISK_FULL, DISK_FULL_TEXT},
      {ERROR_WRITE_PROTECT, READ_ONLY_TEXT},      {ERROR_SHARING_VIOLATION, HELD_BY_ANOTHER_TEXT},
  };
  const SystemErrorCode other = ERROR_INVALID_FUNCTION;
#else
  const std::pair<SystemErrorCode, const char*> cases[] = {
      {ENOENT, NO_SUCH_ENTRY_TEXT},  {ENOTDIR, NOT_A_FOLDER_TEXT}, {EISDIR, IS_A_FOLDER_TEXT},
      {EACCES, NO_PERMISSION_TEXT},  {EPERM, NO_PERMISSION_TEXT},  {ENOSPC, DISK_FULL_TEXT},
      {EDQUOT, DISK_FULL_TEXT},      {EROFS, READ_ONLY_TEXT},      {EFBIG, FILE_TOO_LARGE_TEXT},
      {EEXIST, ALREADY_EXISTS_TEXT},
  };
  const SystemErrorCode other = EIO;
#endif
  for (const auto& [code, text] : cases) {
    SCOPED_TRACE(code);
    EXPECT_EQ(system_message(code), text);
    EXPECT_EQ(system_message(std::error_code(static_cast<int>(code), std::system_category())), text);
  }
  EXPECT_FALSE(system_message(other).empty());
  EXPECT_EQ(system_message(other),
            system_message(std::error_code(static_cast<int>(other), std::system_category())));
  EXPECT_EQ(system_message(std::make_error_code(std::future_errc::broken_promise)),
            std::make_error_code(std::future_errc::broken_promise).message());
}

}  // namespace
}  // namespace tape
