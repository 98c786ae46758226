// A program installed in a folder with a Chinese name finds itself, reads its code pages, writes its
// documents into Vantrel (or a folder named on its command line) and names every path in UTF-8: the helper
// program copied into such folders, started as a user's shell starts it.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/code_folder.h"
#include "child_process.h"
#include "tape_arithmetic.h"

namespace tape {
namespace {

namespace fs = std::filesystem;
using testing_support::run_child;
using testing_support::without_carriage_returns;

fs::path from_utf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

// C:\用户\码带工具\<this process>\, removed again at the end. Paths are spelled here in UTF-8 and turned into
// Windows paths by the standard library, so the expected texts do not come from the code under test.
class ProgramFolders : public testing::Test {
 protected:
  void SetUp() override {
    root_ = "C:\\用户\\码带工具\\" + std::to_string(GetCurrentProcessId());
    fs::remove_all(from_utf8(root_));
    fs::create_directories(from_utf8(root_));
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(from_utf8(root_), ignored);
  }

  // A program folder `name` under the root with the helper in it and, when `pages` > 0, code pages 1..pages.
  std::string install(const std::string& name, std::int64_t pages) {
    const std::string folder = root_ + "\\" + name;
    fs::create_directories(from_utf8(folder));
    if (!CopyFileW(testing_support::helper_path().c_str(), from_utf8(program(folder)).c_str(), FALSE)) {
      ADD_FAILURE() << "cannot copy the helper: " << GetLastError();
    }
    if (pages > 0) testing_support::write_code_pages(from_utf8(folder + "\\code_ims"), 1, pages);
    return folder;
  }

  static std::string program(const std::string& folder) { return folder + "\\platform_helper.exe"; }

  std::string root_;
};

// Folder names beyond the ANSI code pages: cp1252 has no Chinese, GBK (Chinese Windows) has no 𠮷, a
// character outside the Basic Multilingual Plane; spaces, brackets and a name that looks like an extension.
const std::vector<std::string> FOLDER_NAMES = {"码带工具", "旧码带 𠮷野家", "新建文件夹 (2)", "Ünïcödé.码带"};

TEST_F(ProgramFolders, FindItsOwnFolderFromANonAsciiPath) {
  for (const std::string& name : FOLDER_NAMES) {
    SCOPED_TRACE(name);
    const std::string folder = install(name, 0);
    const testing_support::ChildResult result = run_child(from_utf8(program(folder)), {L"where"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, program(folder) + "\r\n" + folder + "\r\n");
  }
}

// The document of 0..2 m as the helper writes it: its drawings are the svg elements of code pages whose
// data-code names the code, so the codes show which pages were read.
void expect_document(const std::string& path, std::int64_t columns) {
  const std::string bytes = testing_support::read_text(from_utf8(path));
  ASSERT_FALSE(bytes.empty());
  EXPECT_NE(bytes.rfind("\xEF\xBB\xBF", 0), 0u) << "byte-order mark";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare line feed at byte " << i;
    }
    if (bytes[i] == '\r') {
      ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "bare CR at byte " << i;
    }
  }
  const std::string text = without_carriage_returns(bytes);
  EXPECT_EQ(testing_support::document_length(text), columns);
  const CodeRows rows = code_rows_slice(codebook_size_for_end(columns * 0.02), 0, columns);
  std::vector<std::int64_t> codes(rows.row1.begin(), rows.row1.end());
  codes.insert(codes.end(), rows.row2.begin(), rows.row2.end());
  EXPECT_EQ(testing_support::document_codes(text), codes);
}

// Every file in the folder, by UTF-8 name: no temporary file may stay beside a document.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(from_utf8(folder))) {
    const std::u8string name = entry.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  return names;
}

TEST_F(ProgramFolders, WriteDocumentsIntoVantrelBesideThem) {
  for (const std::string& name : FOLDER_NAMES) {
    SCOPED_TRACE(name);
    const std::string folder = install(name, 30);
    const std::string document = folder + "\\Vantrel\\0.0_2.0.html";
    // The second run replaces the first one's document.
    for (int run = 0; run < 2; ++run) {
      const testing_support::ChildResult result =
          run_child(from_utf8(program(folder)), {L"generate", L"0", L"2"});
      ASSERT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(result.out, "html 文件已保存至" + document + "\r\n");
      expect_document(document, 100);
      EXPECT_EQ(names_in(folder + "\\Vantrel"), std::vector<std::string>{"0.0_2.0.html"});
    }
  }
}

TEST_F(ProgramFolders, WriteIntoAnOutputFolderNamedOnTheCommandLine) {
  const std::string folder = install("码带工具", 30);
  const std::string output = root_ + "\\输出 文件夹\\子 𠮷";  // missing, with its parent
  const std::wstring output_argument = from_utf8(output).native();
  const testing_support::ChildResult result =
      run_child(from_utf8(program(folder)), {L"generate", L"0", L"2", L"--out", output_argument});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "html 文件已保存至" + output + "\\0.0_2.0.html\r\n");
  expect_document(output + "\\0.0_2.0.html", 100);
}

// Paths past Windows' old limit of 260 characters: a program installed that deep finds itself and writes
// beside itself, and one elsewhere writes into such a folder named on its command line. (Wine has no such
// limit; on Windows the programs' manifests opt in to long paths.)
TEST_F(ProgramFolders, ReachFilesPastTwoHundredSixtyCharacters) {
  std::string deep = "长路径";
  while ((root_ + "\\" + deep).size() < 300) deep += "\\修复记录 第三车间 2024";
  const std::string folder = install(deep, 30);
  ASSERT_GT(folder.size(), 260U);
  const testing_support::ChildResult where = run_child(from_utf8(program(folder)), {L"where"});
  EXPECT_EQ(where.status, 0) << where.err;
  EXPECT_EQ(where.out, program(folder) + "\r\n" + folder + "\r\n");
  const testing_support::ChildResult beside =
      run_child(from_utf8(program(folder)), {L"generate", L"0", L"2"});
  ASSERT_EQ(beside.status, 0) << beside.err;
  EXPECT_EQ(beside.out, "html 文件已保存至" + folder + "\\Vantrel\\0.0_2.0.html\r\n");
  expect_document(folder + "\\Vantrel\\0.0_2.0.html", 100);
  EXPECT_EQ(names_in(folder + "\\Vantrel"), std::vector<std::string>{"0.0_2.0.html"});

  const std::string shallow = install("码带工具", 30);
  const std::string output = folder + "\\输出";
  const testing_support::ChildResult named =
      run_child(from_utf8(program(shallow)), {L"generate", L"0", L"2", L"--out", from_utf8(output).native()});
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.out, "html 文件已保存至" + output + "\\0.0_2.0.html\r\n");
  expect_document(output + "\\0.0_2.0.html", 100);
}

TEST_F(ProgramFolders, NameAMissingCodeFolderInUtf8) {
  const std::string folder = install("旧码带 𠮷野家", 0);
  const testing_support::ChildResult result =
      run_child(from_utf8(program(folder)), {L"generate", L"0", L"2"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(without_carriage_returns(result.err),
            "请将 code_ims 文件夹放在程序同一目录下:\n" + folder + "\\code_ims\n");
}

TEST_F(ProgramFolders, NameAMissingCodePageInUtf8WithItsReasonInChinese) {
  const std::string folder = install("旧码带 𠮷野家", 3);
  const testing_support::ChildResult result =
      run_child(from_utf8(program(folder)), {L"generate", L"0", L"2"});
  EXPECT_EQ(result.status, 1);
  // Pages are read in the order of row 1 (1 2 1 3 1 4 ...): page 4 is the first one missing.
  const std::string prefix = "无法读取文件 " + folder + "\\code_ims\\im4.html: ";
  const std::string shown = without_carriage_returns(result.err);
  EXPECT_EQ(shown.rfind(prefix, 0), 0u) << shown;
  // The reason follows in Chinese, on an English Windows too.
  EXPECT_EQ(shown, prefix + "文件或文件夹不存在\n");
  EXPECT_FALSE(fs::exists(from_utf8(folder + "\\Vantrel\\0.0_2.0.html")));
}

TEST_F(ProgramFolders, ReceiveTheirArgumentsAsUtf8) {
  const std::string folder = install("码带工具", 0);
  // Spelled once in UTF-8: the wide command line the shell passes and the lines expected back.
  const std::vector<std::string> arguments = {
      "C:\\用户\\码带工具\\输出", "𠮷野家", "with space", "trailing\\", "quote\"inside", "", "Ünïcödé", "-1",
  };
  std::vector<std::wstring> wide = {L"arguments"};
  std::string expected;
  for (const std::string& argument : arguments) {
    wide.push_back(from_utf8(argument).native());
    expected += argument + "\r\n";
  }
  const testing_support::ChildResult result = run_child(from_utf8(program(folder)), wide);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, expected);
}

}  // namespace
}  // namespace tape
