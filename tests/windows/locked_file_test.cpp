// Documents and code pages that another program holds open, as viewers, editors and virus scanners do on
// Windows: a document is replaced or its write fails naming it, and never torn; no temporary file stays
// behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "../support/code_folder.h"
#include "failures.h"
#include "file_system.h"
#include "tape_document.h"

namespace tape {
namespace {

namespace fs = std::filesystem;

fs::path from_utf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

bool is_utf8(const std::string& text) {
  return text.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                             static_cast<int>(text.size()), nullptr, 0) > 0;
}

// The whole file as read through an open handle, from its start.
std::string read_through(HANDLE handle) {
  SetFilePointer(handle, 0, nullptr, FILE_BEGIN);
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  return bytes;
}

HANDLE hold(const fs::path& path, DWORD access, DWORD share) {
  const HANDLE handle =
      CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(handle, INVALID_HANDLE_VALUE) << "cannot open " << GetLastError();
  return handle;
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::u8string name = entry.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  return names;
}

void write_document(const fs::path& out, std::string_view drawing) {
  save_svg_to_html(drawing, out, DocumentLayout{1, 0, 0});
}

class HeldFiles : public testing::Test {
 protected:
  void SetUp() override {
    folder_text_ = "C:\\用户\\码带工具\\" + std::to_string(GetCurrentProcessId()) + "\\被占用的 Vantrel";
    fs::remove_all(from_utf8(folder_text_));
    fs::create_directories(from_utf8(folder_text_));
    // The two documents whose bytes the held target must show: the earlier one and the one replacing it.
    const fs::path reference = from_utf8(folder_text_ + "\\..\\reference");
    fs::create_directories(reference);
    write_document(reference / "earlier.html", "<svg>earlier</svg>");
    write_document(reference / "later.html", "<svg>later</svg>");
    earlier_ = testing_support::read_text(reference / "earlier.html");
    later_ = testing_support::read_text(reference / "later.html");
    ASSERT_NE(earlier_, later_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(from_utf8(folder_text_).parent_path(), ignored);
  }

  std::string folder_text_;
  std::string earlier_;
  std::string later_;
};

struct HolderCase {
  const char* name;
  DWORD share;
};

TEST_F(HeldFiles, HeldDocumentIsReplacedOrRefusedAndNeverTorn) {
  const std::vector<HolderCase> cases = {
      {"read sharing", FILE_SHARE_READ},
      {"read and delete sharing", FILE_SHARE_READ | FILE_SHARE_DELETE},
      {"read, write and delete sharing", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE},
  };
  const std::string target_text = folder_text_ + "\\0.0_20.0.html";
  const fs::path target = from_utf8(target_text);
  for (const HolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    write_document(target, "<svg>earlier</svg>");
    const HANDLE holder = hold(target, GENERIC_READ, c.share);
    bool replaced = false;
    try {
      write_document(target, "<svg>later</svg>");
      replaced = true;
      std::cout << "[ outcome  ] held with " << c.name << ": replaced\n";
    } catch (const GeneralFailure& e) {
      const std::string message = e.what();
      EXPECT_EQ(message, "文件 " + target_text + " 正被其他程序打开（例如浏览器），请关闭后再生成");
      EXPECT_TRUE(is_utf8(message)) << message;
      std::cout << "[ outcome  ] held with " << c.name << ": refused (" << message << ")\n";
    }
    EXPECT_EQ(read_through(holder), earlier_) << "the holder's document was torn";
    CloseHandle(holder);
    EXPECT_EQ(testing_support::read_text(target), replaced ? later_ : earlier_);
    EXPECT_EQ(names_in(target.parent_path()), std::vector<std::string>{"0.0_20.0.html"});
  }
}

// A viewer that lets go within the second and a half the write waits: the document is replaced, not refused.
TEST_F(HeldFiles, DocumentHeldForAMomentIsReplaced) {
  const fs::path target = from_utf8(folder_text_ + "\\0.0_20.0.html");
  write_document(target, "<svg>earlier</svg>");
  const HANDLE holder = hold(target, GENERIC_READ, FILE_SHARE_READ);
  std::thread viewer([holder] {
    Sleep(300);
    CloseHandle(holder);
  });
  EXPECT_NO_THROW(write_document(target, "<svg>later</svg>"));
  viewer.join();
  EXPECT_EQ(testing_support::read_text(target), later_);
  EXPECT_EQ(names_in(target.parent_path()), std::vector<std::string>{"0.0_20.0.html"});
}

// An editor holding a code page open for writing, with or without letting others write: the page is still
// read.
TEST_F(HeldFiles, HeldCodePageIsRead) {
  const fs::path page = from_utf8(folder_text_ + "\\im1.html");
  const std::string text = "<svg data-code=\"c1\">页</svg>\n";
  for (const DWORD share : {DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
    SCOPED_TRACE(share);
    testing_support::write_page(from_utf8(folder_text_), 1, text);
    const HANDLE editor = hold(page, GENERIC_READ | GENERIC_WRITE, share);
    EXPECT_EQ(read_file(page), text);
    CloseHandle(editor);
  }
}

}  // namespace
}  // namespace tape
