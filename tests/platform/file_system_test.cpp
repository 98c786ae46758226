#include "file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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

bool is_utf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80         ? 1
                               : (lead >> 5) == 6  ? 2
                               : (lead >> 4) == 14 ? 3
                               : (lead >> 3) == 30 ? 4
                                                   : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// The system's part of a message comes in the user's language, as every other program shows it: on a Chinese
// Windows it is Chinese, not the C runtime's English.
void expect_users_language(const std::string& system_part) {
#ifdef _WIN32
  if (PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE) {
    const bool ascii = std::all_of(system_part.begin(), system_part.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    EXPECT_FALSE(ascii) << system_part;
  }
#else
  (void)system_part;
#endif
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

TEST(ReadFile, FailureNamesThePathInUtf8) {
  TempFolder folder("read_file_failure");
  const fs::path missing = folder.path() / utf8_name("码带工具") / utf8_name("im1.html");
  const fs::path a_folder = folder.path() / utf8_name("𠮷野家");
  fs::create_directory(a_folder);
  for (const fs::path& path : {missing, folder.path() / utf8_name("im2 页.html"), a_folder}) {
    SCOPED_TRACE(expected_text(path));
    try {
      (void)read_file(path);
      ADD_FAILURE() << "read what is not a file";
    } catch (const GeneralFailure& e) {
      const std::string message = e.what();
      const std::string prefix = "无法读取文件 " + expected_text(path) + ": ";
      EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
      EXPECT_GT(message.size(), prefix.size()) << "no system message";
      EXPECT_TRUE(is_utf8(message)) << message;
      expect_users_language(message.substr(prefix.size()));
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
    EXPECT_EQ(std::string(e.what()).rfind("无法读取文件 " + expected_text(missing) + ": ", 0), 0u)
        << e.what();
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

TEST(CreateFolders, FailureNamesTheFolderInUtf8) {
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
      ASSERT_GT(message.size(), suffix.size()) << "no system message";
      EXPECT_EQ(message.substr(message.size() - suffix.size()), suffix) << message;
      EXPECT_TRUE(is_utf8(message)) << message;
      expect_users_language(message.substr(0, message.size() - suffix.size()));
    }
  }
  EXPECT_EQ(read_file(file), "a file, not a folder");
}

TEST(PathText, RoundTripsUtf8Names) {
  for (const std::string& name : NAMES) {
    SCOPED_TRACE(name);
    const fs::path path = path_from_utf8(name);
    EXPECT_EQ(path, utf8_name(name));
    EXPECT_EQ(path_text(path), name);
    EXPECT_EQ(path_text(fs::path("C:") / path / "Vantrel"),
              expected_text(fs::path("C:") / utf8_name(name) / "Vantrel"));
  }
  EXPECT_EQ(path_text(path_from_utf8("")), "");
}

#ifdef _WIN32

// Windows names are UTF-16 and may hold unpaired surrogates; a message must still be made from them.
TEST(PathText, ShowsAnUnpairedSurrogateAsTheReplacementCharacter) {
  EXPECT_EQ(path_text(fs::path(std::wstring(L"C:\\a\xD800"
                                            L"b"))),
            "C:\\a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(path_text(fs::path(std::wstring(L"\xDC00"))), "\xEF\xBF\xBD");
}

TEST(PathFromUtf8, RefusesTextThatIsNotUtf8) {
  for (const std::string& text : {std::string("\xFF"), std::string("a\xC3"), std::string("\xED\xA0\x80"),
                                  std::string("\xC0\xAF"), std::string("码\x80")}) {
    SCOPED_TRACE(text);
    EXPECT_THROW((void)path_from_utf8(text), InvalidInput);
  }
}

#else

// Linux names are bytes: any of them name a file, and a message shows them as they are.
TEST(PathFromUtf8, KeepsBytesThatAreNotUtf8) {
  TempFolder folder("path_bytes");
  const fs::path path = folder.path() / path_from_utf8("\xFF\xFE.html");
  write_bytes(path, "page");
  EXPECT_EQ(read_file(path), "page");
  EXPECT_EQ(path_text(path), path_text(folder.path()) + "/\xFF\xFE.html");
}

#endif

}  // namespace
}  // namespace tape
