#include "atomic_file.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "../support/code_folder.h"
#include "failures.h"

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

struct LineEndingCase {
  const char* name;
  std::vector<std::string> pieces;
  std::string on_linux;
  std::string on_windows;  // CR LF, and no CR doubled where the text has one already
};

TEST(AtomicFile, WritesThePlatformsLineEndings) {
  const std::vector<LineEndingCase> cases = {
      {"line feeds",
       {"<!DOCTYPE html>\n", "<p>码带</p>\n\n"},
       "<!DOCTYPE html>\n<p>码带</p>\n\n",
       "<!DOCTYPE html>\r\n<p>码带</p>\r\n\r\n"},
      {"CR LF already", {"a\r\nb\n"}, "a\r\nb\n", "a\r\nb\r\n"},
      {"CR LF split between writes", {"a\r", "\nb\r", "\r\n"}, "a\r\nb\r\r\n", "a\r\nb\r\r\n"},
      {"lone CR", {"a\rb", "\n"}, "a\rb\n", "a\rb\r\n"},
      {"no line end", {"abc"}, "abc", "abc"},
  };
  TempFolder folder("atomic_file_line_endings");
  for (const LineEndingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path target = folder.path() / "document.html";
    {
      AtomicFile file(target);
      for (std::size_t i = 0; i < c.pieces.size(); ++i) {
        if (i % 2 == 0) {
          file.write(c.pieces[i]);
        } else {
          file.write_lasting(c.pieces[i]);
        }
      }
      file.commit();
    }
    // The whole file: no byte-order mark before the text, nothing after it.
#ifdef _WIN32
    EXPECT_EQ(read_text(target), c.on_windows);
#else
    EXPECT_EQ(read_text(target), c.on_linux);
#endif
  }
}

// A binary file (a PDF's compressed streams and byte offsets) gets exactly its bytes on every platform.
TEST(AtomicFile, WritesBinaryBytesExactly) {
  std::string every_byte;
  for (int i = 0; i < 256; ++i) every_byte += static_cast<char>(i);
  std::string large(3 << 20, '\n');
  for (std::size_t i = 0; i < large.size(); i += 3) large[i] = '\r';
  const std::vector<std::string> pieces = {
      "%PDF-1.7\n%\xE2\xE3\xCF\xD3\r\n", every_byte, "\r", "\n", large, "\n\r"};
  TempFolder folder("atomic_file_binary");
  const std::filesystem::path target = folder.path() / "tape.pdf";
  std::string expected;
  {
    AtomicFile file(target, FileContent::binary);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (i % 2 == 0) {
        file.write(pieces[i]);
      } else {
        file.write_lasting(pieces[i]);
      }
      expected += pieces[i];
    }
    file.commit();
  }
  EXPECT_TRUE(read_text(target) == expected) << "the bytes changed";
}

std::vector<std::filesystem::path> entries_in(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  return names;
}

// Written as UTF-8 so that the file names are the same on every platform.
std::filesystem::path utf8_name(const char8_t* name) { return std::filesystem::path(std::u8string(name)); }

TEST(AtomicFile, UncommittedWriteLeavesTheEarlierFileAndNoTemporaryFile) {
  TempFolder folder("atomic_file_uncommitted");
  const std::filesystem::path target = folder.path() / utf8_name(u8"码带 0.0_20.0.html");
  {
    AtomicFile earlier(target);
    earlier.write("earlier");
    earlier.commit();
  }
  {
    AtomicFile file(target);
    file.write(std::string(3 << 20, 'x'));  // more than the buffer: the temporary file holds bytes
    file.write_lasting("later");
  }
  EXPECT_EQ(read_text(target), "earlier");
  EXPECT_EQ(entries_in(folder.path()), std::vector<std::filesystem::path>{target.filename()});
}

// The UTF-8 text of a path by the standard library's own conversion, to compare messages with.
std::string expected_text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

TEST(AtomicFile, FailuresNameTheTargetAndLeaveNoTemporaryFile) {
  TempFolder folder("atomic_file_failures");
  // The target's folder is missing: the temporary file cannot be created.
  const std::filesystem::path orphan = folder.path() / utf8_name(u8"不存在的文件夹") / "0.0_20.0.html";
  try {
    AtomicFile file(orphan);
    ADD_FAILURE() << "created a file in a missing folder";
  } catch (const GeneralFailure& e) {
    const std::string prefix = "无法创建文件 " + expected_text(orphan) + ": ";
    EXPECT_EQ(std::string(e.what()).rfind(prefix, 0), 0u) << e.what();
    EXPECT_GT(std::string(e.what()).size(), prefix.size()) << "no system message";
  }
  // A folder stands at the target: the finished file cannot replace it.
  const std::filesystem::path blocked = folder.path() / utf8_name(u8"码带 0.0_20.0.html");
  std::filesystem::create_directory(blocked);
  try {
    AtomicFile file(blocked);
    file.write("later\n");
    file.commit();
    ADD_FAILURE() << "replaced a folder";
  } catch (const GeneralFailure& e) {
    const std::string prefix = "无法写入文件 " + expected_text(blocked) + ": ";
    EXPECT_EQ(std::string(e.what()).rfind(prefix, 0), 0u) << e.what();
    EXPECT_GT(std::string(e.what()).size(), prefix.size()) << "no system message";
  }
  EXPECT_TRUE(std::filesystem::is_directory(blocked));
  EXPECT_EQ(entries_in(folder.path()), std::vector<std::filesystem::path>{blocked.filename()});
}

#ifndef _WIN32

// The id of a process that has ended.
pid_t ended_process() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

// Where the file system makes unnamed files, a file being written has no name in the folder: a process
// killed while writing it leaves nothing there.
TEST(AtomicFile, HasNoNameUntilCommitted) {
  TempFolder folder("atomic_file_unnamed");
  const int probe = ::open(folder.path().c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (probe < 0) GTEST_SKIP() << "this file system makes no unnamed files";
  ::close(probe);
  const std::filesystem::path target = folder.path() / "0.0_20.0.html";
  AtomicFile file(target);
  file.write(std::string(3 << 20, 'x'));
  EXPECT_EQ(entries_in(folder.path()), std::vector<std::filesystem::path>{});
  file.commit();
  EXPECT_EQ(entries_in(folder.path()), std::vector<std::filesystem::path>{target.filename()});
  EXPECT_EQ(read_text(target).size(), 3u << 20);
}

// Only hidden temporaries of ours whose process has ended go; a user's files stay whatever their names.
TEST(AtomicFile, StaleTemporariesOfEndedProcessesGo) {
  TempFolder folder("atomic_file_stale");
  const std::string dead = std::to_string(ended_process());
  const std::string alive = std::to_string(getpid());
  const struct {
    std::string name;
    bool stays;
  } cases[] = {
      {".0.0_20.0.html." + dead + "-0-123456.tmp", false},
      {".0.0_20.0.pdf." + dead + "-12-7.tmp", false},
      {".0.0_20.0.html." + alive + "-0-123456.tmp", true},  // its process still runs
      {"0.0_20.0.html." + dead + "-0-123456.tmp", true},    // not hidden
      {".0.0_20.0.html." + dead + "-0-123456.txt", true},
      {".0.0_20.0.html." + dead + "-0.tmp", true},
      {".0.0_20.0.html." + dead + "-x-1.tmp", true},
      {".notes.tmp", true},
      {"0.0_20.0.html", true},
  };
  for (const auto& c : cases) {
    AtomicFile file(folder.path() / c.name, FileContent::binary);
    file.write("kept");
    file.commit();
  }
  remove_stale_temporaries(folder.path());
  for (const auto& c : cases) EXPECT_EQ(std::filesystem::exists(folder.path() / c.name), c.stays) << c.name;
}

#endif

}  // namespace
}  // namespace tape
