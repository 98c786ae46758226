// Folders on a network share (\\server\share\...) and paths in the \\?\ form, which reach past 260
// characters: documents go where they are named, or the program says why not, and never somewhere else. And a
// file that another program holds open is said to be held. The share is one that with_share maps in the Wine
// prefix; what lands in it is looked at through its drive path as well, so a file written anywhere else
// cannot pass for it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/code_folder.h"
#include "child_process.h"

namespace tape {
namespace {

namespace fs = std::filesystem;
using testing_support::Child;
using testing_support::ChildResult;
using testing_support::run_child;
using testing_support::without_carriage_returns;

fs::path from_utf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

// A program of the build, named by its Linux path: Wine reaches that as drive Z.
fs::path build_program(const char* linux_path) {
  return fs::path("Z:" + std::string(linux_path)).make_preferred();
}
const fs::path TAPEGEN_PROGRAM = build_program(TAPEGEN_PATH);
const fs::path FILE_HOLDER_PROGRAM = build_program(FILE_HOLDER_PATH);

std::string utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string environment(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value == nullptr ? std::string() : utf8(fs::path(value));
}

class NetworkPaths : public testing::Test {
 protected:
  void SetUp() override {
    share_ = environment(L"TAPE_TEST_SHARE");
    share_folder_ = environment(L"TAPE_TEST_SHARE_FOLDER");
    ASSERT_FALSE(share_.empty() || share_folder_.empty()) << "run by with_share, which maps the share";
    local_ = "C:\\用户\\码带工具\\" + std::to_string(GetCurrentProcessId());
    fs::create_directories(from_utf8(local_));
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(from_utf8(local_), ignored);
  }

  // The helper with code pages 1..30 beside it, in `folder`.
  static std::string install(const std::string& folder) {
    fs::create_directories(from_utf8(folder));
    const std::string program = folder + "\\platform_helper.exe";
    EXPECT_TRUE(CopyFileW(testing_support::helper_path().c_str(), from_utf8(program).c_str(), FALSE))
        << GetLastError();
    testing_support::write_code_pages(from_utf8(folder + "\\code_ims"), 1, 30);
    return program;
  }

  std::string share_;         // \\tapetest\NAME
  std::string share_folder_;  // the same folder, Z:\...
  std::string local_;
};

// The program itself on the share: it finds its folder there, reads its code pages there and writes into
// Vantrel beside it.
TEST_F(NetworkPaths, AProgramStartedFromAShareWorksThere) {
  const std::string program = install(share_ + "\\码带工具");
  const ChildResult where = run_child(from_utf8(program), {L"where"});
  ASSERT_EQ(where.status, 0) << where.err;
  EXPECT_EQ(where.out, program + "\r\n" + share_ + "\\码带工具\r\n");

  const ChildResult made = run_child(from_utf8(program), {L"generate", L"0", L"2"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.out, "html 文件已保存至" + share_ + "\\码带工具\\Vantrel\\0.0_2.0.html\r\n");
  const std::string document = share_folder_ + "\\码带工具\\Vantrel\\0.0_2.0.html";
  EXPECT_EQ(testing_support::document_length(
                without_carriage_returns(testing_support::read_text(from_utf8(document)))),
            100);
}

// Output folders named in every form: each document lands in the folder named, seen through a second way to
// it, and is announced by the name given.
TEST_F(NetworkPaths, OutputFoldersOfEveryFormReceiveTheirDocuments) {
  const std::string program = install(local_ + "\\程序");
  std::string deep;
  while (deep.size() < 300) deep += "\\很长的文件夹名字 long folder name";
  const struct {
    const char* name;
    std::string out;    // as typed
    std::string where;  // the same folder another way
  } cases[] = {
      {"share", share_ + "\\输出\\子 𠮷", share_folder_ + "\\输出\\子 𠮷"},
      {"share, forward slashes and dots", "//tapetest/" + share_.substr(11) + "/a/./b/../c/",
       share_folder_ + "\\a\\c"},
      {"verbatim share", "\\\\?\\UNC\\tapetest\\" + share_.substr(11) + "\\verbatim",
       share_folder_ + "\\verbatim"},
      {"verbatim drive path past 260 characters", "\\\\?\\" + share_folder_ + "\\long" + deep,
       "\\\\?\\UNC\\tapetest\\" + share_.substr(11) + "\\long" + deep},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildResult made =
        run_child(from_utf8(program), {L"generate", L"0", L"2", L"--out", from_utf8(c.out).native()});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string announced = without_carriage_returns(made.out);
    ASSERT_EQ(announced.rfind("html 文件已保存至", 0), 0u) << announced;
    const std::string named = announced.substr(std::string("html 文件已保存至").size());
    EXPECT_EQ(testing_support::document_length(without_carriage_returns(
                  testing_support::read_text(from_utf8(c.where + "\\0.0_2.0.html")))),
              100)
        << named;
    // The announced path reaches the same document.
    EXPECT_TRUE(fs::exists(from_utf8(named.substr(0, named.size() - 1)))) << named;
  }
  // Nothing went to a folder of the current drive named like the share.
  EXPECT_FALSE(fs::exists(from_utf8("C:\\tapetest")));
}

// A share that is not there is refused with the reason, naming the folder; nothing is made on a local drive.
TEST_F(NetworkPaths, AMissingShareIsRefusedAndNothingIsWrittenElsewhere) {
  const std::string program = install(local_ + "\\程序");
  for (const std::string out : {"\\\\nosuchserver\\share\\out", "\\\\?\\UNC\\nosuchserver\\share\\out"}) {
    SCOPED_TRACE(out);
    const ChildResult made =
        run_child(from_utf8(program), {L"generate", L"0", L"2", L"--out", from_utf8(out).native()});
    EXPECT_EQ(made.status, 1);
    const std::string said = without_carriage_returns(made.err);
    EXPECT_NE(said.find(": " + out + "\n"), std::string::npos) << said;
    EXPECT_GT(said.size(), out.size() + 3) << "no reason given";
  }
  EXPECT_FALSE(fs::exists(from_utf8("C:\\nosuchserver")));
  EXPECT_FALSE(fs::exists(from_utf8("C:\\?")));
}

// A program that holds a document or a print file open without letting it be replaced (a PDF viewer): the
// user is told so and what to do, the earlier file stays as it was, and once the program lets go the next
// generation replaces it. tapegen writes both; the holder is a program of its own.
TEST_F(NetworkPaths, AFileHeldByAnotherProgramIsSaidToBeHeld) {
  const std::string out = local_ + "\\Vantrel";
  const struct {
    const char* file;
    const char* example;
    std::vector<std::wstring> args;
  } cases[] = {
      {"0.0_2.0.html", "例如浏览器", {L"old", L"0", L"2"}},
      {"0.0_2.0.pdf", "例如 PDF 阅读器", {L"old", L"0", L"2", L"--pdf", L"a4"}},
  };
  for (const auto& c : cases) {
    for (const wchar_t* share : {L"none", L"read"}) {
      SCOPED_TRACE(std::string(c.file) + (share[0] == L'r' ? ", shared for reading" : ", not shared"));
      std::vector<std::wstring> args = c.args;
      args.insert(args.end(), {L"--out", from_utf8(out).native()});
      ASSERT_EQ(run_child(TAPEGEN_PROGRAM, args).status, 0);
      const std::string path = out + "\\" + c.file;
      const std::string earlier = testing_support::read_text(from_utf8(path));
      {
        Child holder(FILE_HOLDER_PROGRAM, {from_utf8(path).native(), share});
        ASSERT_TRUE(holder.out().wait_for("held", std::chrono::seconds(60))) << holder.err().finish();
        const ChildResult refused = run_child(TAPEGEN_PROGRAM, args);
        EXPECT_EQ(refused.status, 1);
        // The last line: fontconfig may say before it that no font configuration stands beside tapegen here.
        const std::string said = without_carriage_returns(refused.err);
        EXPECT_EQ(
            said.substr(said.rfind('\n', said.size() - 2) + 1),
            "生成码带时发生错误: 文件 " + path + " 正被其他程序打开（" + c.example + "），请关闭后再生成\n");
      }
      EXPECT_EQ(testing_support::read_text(from_utf8(path)), earlier);
      std::vector<std::string> names;
      for (const auto& entry : fs::directory_iterator(from_utf8(out)))
        names.push_back(utf8(entry.path().filename()));
      EXPECT_EQ(names.size(), c.args.size() == 3 ? 1u : 2u) << "a temporary file stayed";
      EXPECT_EQ(run_child(TAPEGEN_PROGRAM, args).status, 0) << "not replaced once the holder let go";
    }
  }
}

}  // namespace
}  // namespace tape
