#include "tapegen.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "../support/code_folder.h"
#include "failures.h"
#include "paper.h"
#include "print_layout.h"
#include "program_module.h"
#include "system_message.h"
#include "tape_document.h"
#include "tape_layouts.h"

extern char** environ;

namespace tape::cli {
namespace {

namespace fs = std::filesystem;
using testing_support::document_codes;
using testing_support::read_text;
using testing_support::TempFolder;
using testing_support::write_code_pages;

struct Outcome {
  int status;
  std::string out;  // help text
  std::string err;
  std::string progress;  // standard output
};

class TapegenTest : public testing::Test {
 protected:
  TapegenTest() : app_("tapegen_app") { write_code_pages(app_.path() / "code_ims", 1, 100); }

  Outcome run(std::vector<std::string> args) {
    std::ostringstream out, err;
    testing::internal::CaptureStdout();
    const int status = run_tapegen(args, app_.path(), out, err);
    const std::string progress = testing::internal::GetCapturedStdout();
    return {status, out.str(), err.str(), progress};
  }

  fs::path vantrel() const { return app_.path() / "Vantrel"; }

  TempFolder app_;
};

TEST_F(TapegenTest, FailuresPrintTheWindowsTextAndTheirExitStatus) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"old", "5", "5"}, 2, "输入的码带长度无效: 码带终点必须大于码带起点\n"},
      {{"old", "-1", "5"}, 2, "输入的码带长度无效: 码带起点必须大于或等于零\n"},
      {{"old", "0", "nan"}, 2, "输入的码带长度无效: 码带终点必须是有限的数字\n"},
      {{"old", "abc", "5"}, 2, "输入的码带长度无效: 不是有效的数字: 'abc'\n"},
      {{"old", "0", "100"}, 1, "生成码带时发生错误: 终点过长，缺少码文件 im101.html\n"},
      {{"old", "1.00", "1.01"}, 1, "生成码带时发生错误: 所选区间没有可生成的码带内容\n"},
      {{"sub", "", "20", "5", "10"}, 2, "请先输入有效的母码带起点和终点: 不是有效的数字: ''\n"},
      {{"sub", "0", "20", "19", "21"}, 2, "输入的码带长度无效: 子码带必须在母码带 0.0~20.0 m 范围内\n"},
      {{"sub", "0", "20", "3", "2"}, 2, "输入的码带长度无效: 子码带终点必须大于子码带起点\n"},
      {{"new", "0", "4800.01"}, 2, "输入的码带长度无效: 码带终点必须小于或等于4800\n"},
      {{"new", "1e-5", "1"}, 1, "发生错误: 无法确定码带起点的小数位数: 1e-05\n"},
      {{"new", "0", "0.01"}, 1, "生成码带时发生错误: 所选区间没有可生成的码带内容\n"},
      {{"old", "0", "1", "--codes", "/nonexistent/codes"},
       1,
       "发生错误: 请将 code_ims 文件夹放在程序同一目录下:\n/nonexistent/codes\n"},
      {{"new", "0", "1", "--codes", "/nonexistent/codes"},
       1,
       "请将 code_ims 文件夹放在程序同一目录下:\n/nonexistent/codes\n"},
  };
  for (const auto& c : cases) {
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.err;
    EXPECT_EQ(r.err, c.err);
  }
}

// A file named Vantrel where tapegen writes, beside it or named by --out: no folder, said with its path; the
// file stays as it was.
TEST_F(TapegenTest, AFileWhereTheOutputFolderShouldBeIsNoFolder) {
  std::ofstream(vantrel()) << "a file";
  const fs::path elsewhere = app_.path() / "elsewhere";
  std::ofstream(elsewhere) << "a file";
  const struct {
    std::vector<std::string> args;
    fs::path folder;
  } cases[] = {
      {{"old", "0", "1"}, vantrel()},
      {{"new", "0", "1"}, vantrel()},
      {{"sub", "0", "20", "5", "6", "--out", elsewhere.string()}, elsewhere},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "发生错误: 不是文件夹: " + c.folder.string() + "\n");
    EXPECT_EQ(read_text(c.folder), "a file");
  }
}

// A code page copied over another: refused before anything is written, naming both pages.
TEST_F(TapegenTest, ACopiedCodePageIsRefusedNamingBothPages) {
  // Removed first: MinGW's copy_file refuses to overwrite whatever the options say.
  fs::remove(app_.path() / "code_ims" / "im1.html");
  fs::copy_file(app_.path() / "code_ims" / "im2.html", app_.path() / "code_ims" / "im1.html");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"old", "0", "1"},
        std::vector<std::string>{"sub", "0", "20", "0", "1", "--pdf", "a4"}}) {
    SCOPED_TRACE(args.front());
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "生成码带时发生错误: im1.html 与 im2.html 的图形相同\n");
    EXPECT_FALSE(fs::exists(vantrel()) && !fs::is_empty(vantrel()));
  }
}

// Every command line tapegen cannot take: one line in Chinese naming what is wrong, the usage of the command
// (of every command while none was chosen) and where the help is; exit 2 and nothing written. Values that
// begin with a minus are values, and the entry checks give their reasons.
TEST_F(TapegenTest, CommandLinesAnswerInChineseWithTheUsageAndExitTwo) {
  const std::string all_usage =
      "用法:\n  tapegen old START END                          [--codes DIR] [--out DIR] [--pdf PAPER]\n";
  const std::string old_usage =
      "用法: tapegen old START END                          [--codes DIR] [--out DIR] "
      "[--pdf PAPER]\n详见 tapegen old --help\n";
  const std::string locate_usage =
      "用法: tapegen locate PHOTO... [--new | --parent START END] [--json]\n详见 tapegen locate --help\n";
  const std::string repair_usage =
      "用法: tapegen repair PHOTO... [--new | --parent START END] [--margin N] [--pdf PAPER] [--codes DIR] "
      "[--out DIR] [--json]\n详见 tapegen repair --help\n";
  const std::string print_usage = "用法: tapegen print PDF... [--printer NAME]\n详见 tapegen print --help\n";
  const std::string calibrate_usage =
      "用法:\n  tapegen calibrate --printer NAME --paper PAPER [--measured ALONG ACROSS | --reset]\n  "
      "tapegen "
      "calibrate --list\n详见 tapegen calibrate --help\n";
  const std::string margin = "命令行无效: --margin 的值无效: 应为 0 到 50 之间的整数（十进制），而不是 ";
  const struct {
    std::vector<std::string> args;
    std::string said;  // the first line
    std::string then;  // what follows it; all_usage: only its start
  } cases[] = {
      {{},
       "命令行无效: 缺少命令，可用的命令: old、sub、new、locate、repair、print、printers、calibrate",
       all_usage},
      {{"draw", "0", "1"},
       "命令行无效: 不认识的命令 'draw'，可用的命令: "
       "old、sub、new、locate、repair、print、printers、calibrate",
       all_usage},
      {{"--bogus"},
       "命令行无效: 不认识的选项 '--bogus'，可用的命令: "
       "old、sub、new、locate、repair、print、printers、calibrate",
       all_usage},
      {{"old", "0"}, "命令行无效: 缺少 END（码带终点，米）", old_usage},
      {{"sub", "0", "20", "5"},
       "命令行无效: 缺少 END（子码带终点，米）",
       "用法: tapegen sub PARENT_START PARENT_END START END  [--codes DIR] [--out DIR] [--pdf PAPER]\n"
       "详见 tapegen sub --help\n"},
      {{"old", "0", "1", "2"}, "命令行无效: 多余的参数: 2", old_usage},
      {{"old", "0", "2", "-x"}, "命令行无效: 多余的参数: -x", old_usage},
      {{"old", "0", "1", "--", "2"}, "命令行无效: 多余的参数: 2", old_usage},
      {{"old", "0", "1", "--bogus"}, "命令行无效: 不认识的选项: --bogus", old_usage},
      {{"old", "0", "1", "--colour", "red"},
       "命令行无效: 不认识的选项: --colour；多余的参数: red",
       old_usage},
      {{"old", "0", "1", "--out"}, "命令行无效: --out 后面缺少 DIR", old_usage},
      {{"old", "0", "1", "--out", "a", "--out", "b"}, "命令行无效: --out 只能给一次", old_usage},
      {{"locate"}, "命令行无效: 缺少 PHOTO（同一段码带的照片，多张须一致）", locate_usage},
      {{"locate", "p.jpg", "--new", "--parent", "0", "20"},
       "命令行无效: --new 和 --parent 不能同时使用",
       locate_usage},
      {{"locate", "p.jpg", "--parent", "0"},
       "命令行无效: --parent 需要 2 个值（START END），只给了 1 个",
       locate_usage},
      {{"locate", "p.jpg", "--parent"}, "命令行无效: --parent 后面缺少 START END", locate_usage},
      {{"locate", "p.jpg", "--json=x"}, "命令行无效: --json 的值无效: 'x'", locate_usage},
      {{"repair", "p.jpg", "--margin", "-1"}, margin + "'-1'", repair_usage},
      {{"repair", "p.jpg", "--margin", "0x10"}, margin + "'0x10'", repair_usage},
      {{"repair", "p.jpg", "--margin", "1.5"}, margin + "'1.5'", repair_usage},
      {{"repair", "p.jpg", "--margin", "51"}, margin + "'51'", repair_usage},
      {{"repair", "p.jpg", "--margin="}, margin + "''", repair_usage},
      {{"print"}, "命令行无效: 缺少 PDF（本程序写的打印文件（.pdf））", print_usage},
      {{"print", "a.pdf", "--printer"}, "命令行无效: --printer 后面缺少 NAME", print_usage},
      {{"printers", "x"},
       "命令行无效: 多余的参数: x",
       "用法: tapegen printers\n详见 tapegen printers --help\n"},
      {{"calibrate", "--paper", "a4"}, "命令行无效: 缺少 --printer（打印机）", calibrate_usage},
      {{"calibrate", "--printer", "p"},
       "命令行无效: 缺少 --paper（纸张: a4、a3、letter 或 roll:宽x长（毫米））",
       calibrate_usage},
      {{"calibrate", "--list", "--printer", "p"},
       "命令行无效: --list 和 --printer 不能同时使用",
       calibrate_usage},
      {{"calibrate", "--printer", "p", "--paper", "a4", "--measured", "250"},
       "命令行无效: --measured 需要 2 个值（ALONG ACROSS），只给了 1 个",
       calibrate_usage},
      {{"calibrate", "--printer", "p", "--paper", "a4", "--measured", "250", "180", "--reset"},
       "命令行无效: --measured 和 --reset 不能同时使用",
       calibrate_usage},
      // Values reach the checks the windows make.
      {{"old", "-inf", "5"}, "输入的码带长度无效: 码带起点必须是有限的数字", ""},
      {{"old", "-nan", "5"}, "输入的码带长度无效: 码带起点必须是有限的数字", ""},
      {{"old", "-.5", "5"}, "输入的码带长度无效: 码带起点必须大于或等于零", ""},
      {{"old", "5", "-inf", "--out", "x"}, "输入的码带长度无效: 码带终点必须是有限的数字", ""},
      {{"old", "--", "-inf", "1"}, "输入的码带长度无效: 码带起点必须是有限的数字", ""},
      {{"new", "-0.5", "1"}, "输入的码带长度无效: 码带起点必须大于或等于零", ""},
      {{"sub", "-1", "20", "5", "10"}, "请先输入有效的母码带起点和终点: 码带起点必须大于或等于零", ""},
      {{"locate", "p.jpg", "--parent", "0", "-inf"}, "照片修复的输入无效: 码带终点必须是有限的数字", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, 2);
    const std::size_t line_end = r.err.find('\n');
    ASSERT_NE(line_end, std::string::npos) << r.err;
    EXPECT_EQ(r.err.substr(0, line_end), c.said);
    const std::string rest = r.err.substr(line_end + 1);
    if (c.then == all_usage) {
      EXPECT_EQ(rest.rfind(all_usage, 0), 0u) << rest;
      EXPECT_TRUE(rest.ends_with("  tapegen --help\n详见 tapegen --help\n")) << rest;
    } else {
      EXPECT_EQ(rest, c.then);
    }
    EXPECT_FALSE(fs::exists(vantrel()));
  }
  const Outcome help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("tapegen old START END"), std::string::npos);
  EXPECT_NE(help.out.find("退出状态"), std::string::npos);
}

TEST_F(TapegenTest, MakesTheWindowsDocumentsInTheDefaultFolders) {
  Outcome r = run({"old", "0", "20"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.progress.find("开始处理,请稍等...\nhtml 文件已保存至" + (vantrel() / "0.0_20.0.html").string()),
            std::string::npos);
  r = run({"sub", "0", "20", "5", "10"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto parent = document_codes(read_text(vantrel() / "0.0_20.0.html"));
  const auto sub = document_codes(read_text(vantrel() / "0.0_20.0_sub_5.0_10.0.html"));
  ASSERT_EQ(sub.size(), 500u);
  EXPECT_TRUE(std::equal(sub.begin(), sub.begin() + 250, parent.begin() + 250));
  EXPECT_TRUE(std::equal(sub.begin() + 250, sub.end(), parent.begin() + 1250));
}

TEST_F(TapegenTest, OptionsChooseTheFolders) {
  TempFolder elsewhere("tapegen_elsewhere");
  write_code_pages(elsewhere.path() / "pages", 1, 700);
  const fs::path out = elsewhere.path() / "made" / "here";
  const Outcome r =
      run({"new", "0", "150", "--codes", (elsewhere.path() / "pages").string(), "--out=" + out.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(out / "0.0_150.0.html"));
  EXPECT_TRUE(fs::exists(out / "0.0_150.0_part2.html"));
  EXPECT_FALSE(fs::exists(vantrel()));
}

// The pages a print file has, as its layout gives them.
std::int64_t planned_pages(const DocumentLayout& layout, const std::string& paper) {
  return print::PrintPlan(layout, print::parse_paper(paper)).page_count();
}

// The page count pdfinfo reads from a PDF; -1 without pdfinfo.
std::int64_t pdf_pages(const fs::path& pdf) {
  const std::string command = "pdfinfo '" + pdf.string() + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  std::string printed;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) printed += buffer;
  if (pclose(pipe) != 0) return -1;
  const std::size_t at = printed.find("Pages:");
  return at == std::string::npos ? -1 : std::stoll(printed.substr(at + 6));
}

TEST_F(TapegenTest, PdfBesideEveryDocumentOnThePaperAsked) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> documents;  // beside each a PDF of the same name
    std::vector<std::int64_t> pages;
  } cases[] = {
      {{"old", "0", "2", "--pdf", "a4"},
       {"0.0_2.0"},
       {planned_pages(testing_support::old_layout(100, 0), "a4")}},
      {{"sub", "0", "20", "5", "7", "--pdf=roll:60x1000"},
       {"0.0_20.0_sub_5.0_7.0"},
       {planned_pages(testing_support::old_layout(100, 5), "roll:60x1000")}},
      {{"new", "0", "150", "--pdf", "LETTER"},
       {"0.0_150.0", "0.0_150.0_part2"},
       {planned_pages(testing_support::new_layout(5000, 0, 1), "letter"),
        planned_pages(testing_support::new_layout(2500, 0, 2), "letter")}},
  };
  write_code_pages(app_.path() / "code_ims", 1, 700);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const Outcome r = run(c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    for (std::size_t i = 0; i < c.documents.size(); ++i) {
      const fs::path pdf = vantrel() / (c.documents[i] + ".pdf");
      EXPECT_TRUE(fs::exists(vantrel() / (c.documents[i] + ".html")));
      ASSERT_TRUE(fs::exists(pdf));
      EXPECT_EQ(read_text(pdf).substr(0, 5), "%PDF-");
      EXPECT_NE(r.progress.find("pdf 文件已保存至" + pdf.string() + "\n"), std::string::npos) << r.progress;
      const std::int64_t pages = pdf_pages(pdf);
      if (pages >= 0) {
        EXPECT_EQ(pages, c.pages[i]) << pdf;
      }
    }
  }
}

TEST_F(TapegenTest, PaperItCannotPrintOnIsRefusedBeforeAnythingIsWritten) {
  const struct {
    std::string paper;
    std::string err;
  } cases[] = {
      {"b5", "打印纸张无效: 未知的纸张: 'b5'，可用: a4, a3, letter, roll:宽x长（毫米，如 roll:60x1000）\n"},
      {"roll:40x1000", "打印纸张无效: "},
      {"roll:60x9000", "打印纸张无效: "},
      {"", "打印纸张无效: 没有给出纸张，可用: "},
  };
  for (const auto& c : cases) {
    const Outcome r = run({"old", "0", "2", "--pdf=" + c.paper, "--out", vantrel().string()});
    EXPECT_EQ(r.status, 2) << c.paper;
    EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.progress, "");
    EXPECT_FALSE(fs::exists(vantrel())) << c.paper;
  }
}

// tapegen copied into a folder of its own, where its photo module is missing or is not one: locate and repair
// fail with their line and status 1, and every other command runs as before, since only they load the module.
TEST(TapegenProgram, APhotoModuleItCannotLoadIsTheCommandsFailure) {
  TempFolder folder("tapegen_without_photos");
  write_code_pages(folder.path() / "code_ims", 1, 100);
  const fs::path program = folder.path() / "tapegen";
  fs::copy_file(TAPEGEN_PATH, program);
  const fs::path module = folder.path() / TAPEGEN_PHOTOS_FILE;
  const auto run_copy = [&](const std::string& args) {
    const std::string command = "'" + program.string() + "' " + args + " >'" +
                                (folder.path() / "out").string() + "' 2>'" +
                                (folder.path() / "err").string() + "'";
    const int status = std::system(command.c_str());
    return Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_text(folder.path() / "out"),
                   read_text(folder.path() / "err"), ""};
  };
  const std::string cannot_load = std::string(MODULE_LOAD_FAILURE_TEXT) + module.string() + ": ";
  const struct {
    std::string module;  // the file standing in the module's place; none when empty
    std::string reason;  // after the path; only its start when `reason_starts` is set
    bool reason_starts;
  } cases[] = {
      {"", NO_SUCH_ENTRY_TEXT, false},
      {"not a library\n", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.module);
    if (!c.module.empty()) std::ofstream(module) << c.module;
    for (const auto& [command, prefix] : {std::pair{"locate p.jpg --new", "照片定位失败: "},
                                          std::pair{"repair p.jpg --new --json", "照片修复失败: "}}) {
      SCOPED_TRACE(command);
      const Outcome r = run_copy(command);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      const std::string expected = prefix + cannot_load + c.reason;
      if (c.reason_starts) {
        EXPECT_TRUE(r.err.starts_with(expected)) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      } else {
        EXPECT_EQ(r.err, expected + "\n");
      }
    }
    const Outcome help = run_copy("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("tapegen repair PHOTO..."), std::string::npos) << help.out;
    const Outcome old = run_copy("old 0 2");
    EXPECT_EQ(old.status, 0) << old.err;
    EXPECT_TRUE(fs::exists(folder.path() / "Vantrel"));
  }
  // A module of another build, whose function has another name, is refused by name.
  try {
    (void)module_function(TAPEGEN_PHOTOS_PATH, "tapegen_photos_run_0");
    ADD_FAILURE() << "no failure";
  } catch (const GeneralFailure& e) {
    EXPECT_EQ(e.what(),
              std::string(MODULE_LOAD_FAILURE_TEXT) + TAPEGEN_PHOTOS_PATH + ": " + MODULE_ENTRY_MISSING_TEXT);
  }
}

// The real program, started as a process with its standard output on a pipe.
class RunningTapegen {
 public:
  // `interrupt_ignored`: started as a shell starts a background job, with SIGINT ignored.
  RunningTapegen(std::vector<std::string> args, bool interrupt_ignored = false) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, signal);
    if (interrupt_ignored) sigdelset(&defaults, SIGINT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const auto ignored_before = std::signal(SIGINT, interrupt_ignored ? SIG_IGN : SIG_DFL);
    args.insert(args.begin(), TAPEGEN_PATH);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int error = posix_spawn(&pid_, TAPEGEN_PATH, &actions, &attributes, argv.data(), environ);
    std::signal(SIGINT, ignored_before);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    output_ = fds[0];
    if (error != 0) throw std::runtime_error("posix_spawn");
  }
  ~RunningTapegen() {
    if (output_ >= 0) close(output_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Reads standard output until `text` has appeared; false when the output ends first.
  bool wait_for(std::string_view text) {
    char buffer[256];
    while (printed_.find(text) == std::string::npos) {
      const ssize_t got = read(output_, buffer, sizeof buffer);
      if (got <= 0) return false;
      printed_.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
  }

  void signal(int number) { kill(pid_, number); }

  // Stops reading: the program's next line meets a closed pipe.
  void close_output() {
    close(output_);
    output_ = -1;
  }

  // Reads what is left and waits for the end; the wait status.
  int finish() {
    if (output_ >= 0) wait_for("\x01never printed");
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string printed_;
};

std::string exit_text(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "?";
}

// Hidden files left in a folder (partial documents or print files), and how many documents and print files.
struct FolderState {
  std::vector<std::string> hidden;
  std::size_t html = 0, pdf = 0;
};

FolderState state_of(const fs::path& folder) {
  FolderState state;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".")) state.hidden.push_back(name);
    state.html += entry.path().extension() == ".html";
    state.pdf += entry.path().extension() == ".pdf";
  }
  return state;
}

// Interrupts, kills and a closed output while a job with print files runs: a stop ends with status 130 and
// leaves no hidden file; a kill may leave nothing either, and a rerun into the folder finishes every file; an
// interrupt the job was started with ignored, or a reader that went away, is no reason to stop.
TEST(TapegenProgram, StopsAndKillsLeaveNothingHalfWritten) {
#ifdef __SANITIZE_THREAD__
  // The processes draw print files with cairo, which is not instrumented: ThreadSanitizer
  // reports what they order by locks it cannot see, and the settings that quiet it in the tests' own process
  // do not reach these. generation_overlap_test checks our threads in process.
  GTEST_SKIP() << "tapegen processes under ThreadSanitizer";
#endif
  TempFolder codes("tapegen_process_codes");
  write_code_pages(codes.path(), 1, 700);
  enum class Then { stop, finish, killed };
  const struct {
    std::string name;
    std::vector<int> signals;  // sent once the first document is being written
    bool interrupt_ignored;
    bool close_output;
    Then then;
    std::string status;
  } cases[] = {
      {"one Ctrl-C", {SIGINT}, false, false, Then::stop, "exit 130"},
      {"two Ctrl-C", {SIGINT, SIGINT}, false, false, Then::stop, "exit 130"},
      {"SIGTERM", {SIGTERM}, false, false, Then::stop, "exit 130"},
      {"SIGHUP", {SIGHUP}, false, false, Then::stop, "exit 130"},
      {"SIGKILL", {SIGKILL}, false, false, Then::killed, "killed by signal 9"},
      {"Ctrl-C to a background job", {SIGINT}, true, false, Then::finish, "exit 0"},
      {"output closed", {}, false, true, Then::finish, "exit 0"},
  };
  const std::size_t documents = 3;  // new 0 300: three 100 m parts
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder out("tapegen_process_out");
    const std::vector<std::string> args = {
        "new", "0", "300", "--pdf", "a4", "--out=" + out.path().string(), "--codes=" + codes.path().string()};
    {
      RunningTapegen job(args, c.interrupt_ignored);
      ASSERT_TRUE(job.wait_for("开始处理"));
      for (const int signal : c.signals) job.signal(signal);
      if (c.close_output) job.close_output();
      EXPECT_EQ(exit_text(job.finish()), c.status);
    }
    FolderState after = state_of(out.path());
    if (c.then == Then::stop) {
      EXPECT_TRUE(after.hidden.empty()) << after.hidden.front();
      EXPECT_LT(after.pdf, documents);
    }
    if (c.then == Then::killed) {
      RunningTapegen rerun(args);
      EXPECT_EQ(exit_text(rerun.finish()), "exit 0");
      after = state_of(out.path());
    }
    if (c.then != Then::stop) {
      EXPECT_TRUE(after.hidden.empty()) << after.hidden.front();
      EXPECT_EQ(after.html, documents);
      EXPECT_EQ(after.pdf, documents);
    }
  }
}

}  // namespace
}  // namespace tape::cli
