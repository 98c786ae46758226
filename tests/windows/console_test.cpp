// What a person at a Windows console sees: Chinese text written as UTF-8 shows as written, and Ctrl-C or
// Ctrl-Break stops a program cleanly. Needs a console (under Wine: run on a terminal, see on_terminal); the
// cases skip without one.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "../support/code_folder.h"
#include "child_process.h"
#include "helper_texts.h"

namespace tape {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::Child;
using testing_support::helper_path;

std::string utf8_of(std::wstring_view text) {
  if (text.empty()) return std::string();
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr,
                      nullptr);
  return out;
}

bool has_console() {
  const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return false;
  CloseHandle(console);
  return true;
}

class Console : public testing::Test {
 protected:
  void SetUp() override {
    if (!has_console())
      GTEST_SKIP() << "no console: run this program on a terminal (tests/windows/on_terminal)";
  }
};

// A screen buffer of the console of its own, handed to the helper as standard output and error, so that the
// test reads back exactly the characters the console shows.
class ScreenBuffer {
 public:
  ScreenBuffer() {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    handle_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        &inherit, CONSOLE_TEXTMODE_BUFFER, nullptr);
    EXPECT_NE(handle_, INVALID_HANDLE_VALUE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(handle_, &info);
    width_ = info.dwSize.X;
  }
  ~ScreenBuffer() { CloseHandle(handle_); }
  ScreenBuffer(const ScreenBuffer&) = delete;
  ScreenBuffer& operator=(const ScreenBuffer&) = delete;

  [[nodiscard]] HANDLE handle() const { return handle_; }

  // The first `count` rows as UTF-8, without the blanks that fill them.
  [[nodiscard]] std::vector<std::string> rows(int count) const {
    std::vector<std::string> rows;
    for (SHORT row = 0; row < count; ++row) {
      std::wstring cells(static_cast<std::size_t>(width_), L' ');
      DWORD read = 0;
      ReadConsoleOutputCharacterW(handle_, cells.data(), static_cast<DWORD>(width_), COORD{0, row}, &read);
      cells.resize(read);
      cells.erase(cells.find_last_not_of(L' ') + 1);
      rows.push_back(utf8_of(cells));
    }
    return rows;
  }

 private:
  HANDLE handle_;
  SHORT width_ = 0;
};

const std::string SHOWN_TEXT(testing_support::CONSOLE_TEXT);

TEST_F(Console, LogLineShowsUtf8AsWritten) {
  ScreenBuffer screen;
  Child child(helper_path(), {L"console-plain"}, {screen.handle(), 0});
  ASSERT_EQ(child.wait(30s), 0);
  EXPECT_EQ(screen.rows(2), (std::vector<std::string>{SHOWN_TEXT, ""}));
}

TEST_F(Console, PreparedConsoleShowsEveryStreamAsWrittenAndRestoresTheCodePage) {
  const UINT code_page = GetConsoleOutputCP();
  ASSERT_NE(code_page, static_cast<UINT>(CP_UTF8)) << "the console must start with another code page";
  ScreenBuffer screen;
  Child child(helper_path(), {L"console-prepared"}, {screen.handle(), 0});
  ASSERT_EQ(child.wait(30s), 0);
  // log_line, std::cout, std::cerr, and the code page the helper saw.
  EXPECT_EQ(screen.rows(5),
            (std::vector<std::string>{SHOWN_TEXT, SHOWN_TEXT, SHOWN_TEXT, "code page 65001", ""}));
  EXPECT_EQ(GetConsoleOutputCP(), code_page);
}

// What a pipe or a file receives from a prepared program on a console: the UTF-8 bytes, lines ending in CR
// LF.
TEST_F(Console, PipeReceivesUtf8Bytes) {
  const testing_support::ChildResult result =
      testing_support::run_child(helper_path(), {L"console-prepared"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, SHOWN_TEXT + "\r\n" + SHOWN_TEXT + "\r\ncode page 65001\r\n");
  EXPECT_EQ(result.err, SHOWN_TEXT + "\r\n");
}

// Wine delivers what Windows does with two differences: it has no Ctrl-Break, and a Ctrl-C sent to "every
// program on the console" (group 0) reaches only the sender's process group, while one sent to a group
// reaches it.
bool under_wine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// This program survives the Ctrl-C it sends to the whole console.
BOOL WINAPI keep_running(DWORD event) { return event == CTRL_C_EVENT ? TRUE : FALSE; }

struct InterruptCase {
  const char* name;
  DWORD event;
  DWORD creation;  // how the helper is started
  bool to_group;   // sent to the helper's process group, else to every program on the console
  int presses;     // a stubborn helper ignores the first
};

// Ctrl-C stops the generation: the helper leaves its loop, its document is never committed, exits 130, and
// the earlier document is intact with no temporary file beside it. A second press ends a program that does
// not stop, and on Windows even then its temporary file goes with it.
TEST_F(Console, InterruptStopsCleanly) {
  const bool wine = under_wine();
  const std::vector<InterruptCase> cases = {
      {"Ctrl-C", CTRL_C_EVENT, 0, false, 1},
      // Such a program starts with Ctrl-C ignored (launchers and shells start programs so): stop_on_interrupt
      // takes that back.
      {"Ctrl-C to a program started in a new process group", CTRL_C_EVENT, CREATE_NEW_PROCESS_GROUP, wine, 1},
      {"second Ctrl-C", CTRL_C_EVENT, 0, false, 2},
      {"Ctrl-Break", CTRL_BREAK_EVENT, CREATE_NEW_PROCESS_GROUP, true, 1},
      {"second Ctrl-Break", CTRL_BREAK_EVENT, CREATE_NEW_PROCESS_GROUP, true, 2},
  };
  SetConsoleCtrlHandler(keep_running, TRUE);
  testing_support::TempFolder folder("interrupt");
  const fs::path target = folder.path() / L"中断 0.0_20.0.html";
  for (const InterruptCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (wine && c.event == CTRL_BREAK_EVENT) {
      std::cout << "[ skipped  ] " << c.name << ": Wine cannot send Ctrl-Break\n";
      continue;
    }
    {
      std::ofstream earlier(target, std::ios::binary | std::ios::trunc);
      earlier << "earlier document";
    }
    std::vector<std::wstring> args = {L"stop", target.native()};
    if (c.presses == 2) args.push_back(L"stubborn");
    Child child(helper_path(), args, {nullptr, c.creation});
    ASSERT_TRUE(child.out().wait_for(std::string(testing_support::READY_LINE), 30s)) << child.err().finish();
    for (int press = 0; press < c.presses; ++press) {
      if (press > 0) {
        ASSERT_TRUE(child.out().wait_for(std::string(testing_support::STOP_SEEN_LINE), 30s))
            << child.err().finish();
      }
      ASSERT_TRUE(GenerateConsoleCtrlEvent(c.event, c.to_group ? child.process_id() : 0)) << GetLastError();
    }
    EXPECT_EQ(child.wait(30s), 130);
    EXPECT_EQ(testing_support::read_text(target), "earlier document");
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(folder.path())) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<fs::path>{target.filename()});
  }
  SetConsoleCtrlHandler(keep_running, FALSE);
}

}  // namespace
}  // namespace tape
