/*
 * Checks how a stored exception becomes the user's message and exit status, by running a table of
 * scene and exception pairs through shown_failure. The same exception can read differently from
 * scene to scene, so a row fixes both inputs together. A final test covers the generation line
 * built straight from a failure object, without a scene.
 */
#include "failure_text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <system_error>

#include "failures.h"

namespace tape {
namespace {

template <typename Failure, typename... Args>
std::exception_ptr failure(Args&&... args) {
  // Wraps the object without a throw at the call site, so a table row can hold it as a value.
  return std::make_exception_ptr(Failure(std::forward<Args>(args)...));
}

TEST(ShownFailure, EachSceneHasItsPrefixesAndTapegenItsExitStatus) {
  // Among the scenes tried with it, only entries_folders_alone shows this message without a
  // prefix.
  const auto missing_folder = [] {
    return failure<GeneralFailure>("输出文件夹路径不存在: /x", GeneralFailure::Subject::missing_folder);
  };
  const struct {
    FailureScene scene;
    std::exception_ptr failure;
    std::string text;
    // InvalidInput gives 2 in the entry and paper scenes but 1 under generation; GenerationStopped
    // gives 130.
    int status;
  } cases[] = {
      {FailureScene::entries, failure<InvalidInput>("m"), "输入的码带长度无效: m", 2},
      {FailureScene::entries, failure<GeneralFailure>("m"), "发生错误: m", 1},
      {FailureScene::entries, missing_folder(), "发生错误: 输出文件夹路径不存在: /x", 1},
      {FailureScene::entries_folders_alone, failure<InvalidInput>("m"), "输入的码带长度无效: m", 2},
      {FailureScene::entries_folders_alone, failure<GeneralFailure>("m"), "发生错误: m", 1},
      {FailureScene::entries_folders_alone, missing_folder(), "输出文件夹路径不存在: /x", 1},
      {FailureScene::parent_entries, failure<InvalidInput>("m"), "请先输入有效的母码带起点和终点: m", 2},
      {FailureScene::parent_entries, failure<GeneralFailure>("m"), "发生错误: m", 1},
      {FailureScene::print_paper, failure<InvalidInput>("m"), "打印纸张无效: m", 2},
      {FailureScene::generation, failure<GeneralFailure>("m"), "生成码带时发生错误: m", 1},
      {FailureScene::generation, missing_folder(), "生成码带时发生错误: 输出文件夹路径不存在: /x", 1},
      {FailureScene::generation, failure<InvalidInput>("m"), "生成码带时发生错误: m", 1},
      {FailureScene::generation, failure<GenerationStopped>(), "tapegen: 已中断，未完成的码带文件没有写入",
       130},
      {FailureScene::generation, std::make_exception_ptr(42), "生成码带时发生错误: 未知错误", 1},
      {FailureScene::other,
       failure<std::system_error>(std::make_error_code(std::errc::resource_unavailable_try_again)),
       "发生错误: " + std::make_error_code(std::errc::resource_unavailable_try_again).message(), 1},
      {FailureScene::other, failure<std::runtime_error>("m"), "发生错误: m", 1},
  };
  for (const auto& c : cases) {
    const ShownFailure shown = shown_failure(c.scene, c.failure);
    EXPECT_EQ(shown.text, c.text);
    // The expected text labels the row, since a bare status mismatch would not identify it.
    EXPECT_EQ(shown.exit_status, c.status) << c.text;
  }
}

TEST(ShownFailure, GenerationLineOnStandardOutput) {
  EXPECT_EQ(generation_failure_line(GeneralFailure("无法读取文件 /a: x")),
            "生成码带时发生错误: 无法读取文件 /a: x");
}

}  // namespace
}  // namespace tape
