/*
 * Turns a caught failure into the text a person sees and the exit status that goes with it. The
 * scene picks a row of prefixes, the failure's type picks the column and the status, and the
 * failure's own message follows the prefix. A stopped generation is the exception: its text is
 * fixed and ignores the scene.
 */
#include "failure_text.h"

#include <array>
#include <string_view>

#include "failures.h"

namespace tape {

namespace {

constexpr std::string_view INVALID_INPUT_PREFIX = "输入的码带长度无效: ";
constexpr std::string_view GENERAL_PREFIX = "发生错误: ";
constexpr std::string_view NO_PARENT_PREFIX = "请先输入有效的母码带起点和终点: ";
constexpr std::string_view GENERATION_PREFIX = "生成码带时发生错误: ";
constexpr std::string_view PAPER_PREFIX = "打印纸张无效: ";
constexpr std::string_view PHOTO_INPUT_PREFIX = "照片修复的输入无效: ";
constexpr std::string_view LOCATE_PREFIX = "照片定位失败: ";
constexpr std::string_view REPAIR_PREFIX = "照片修复失败: ";
constexpr std::string_view PRINT_INPUT_PREFIX = "无法打印: ";
constexpr std::string_view PRINT_PREFIX = "打印失败: ";
constexpr std::string_view CALIBRATION_INPUT_PREFIX = "打印机校准无效: ";
constexpr std::string_view CALIBRATION_PREFIX = "打印机校准失败: ";
constexpr std::string_view STOPPED_TEXT = "tapegen: 已中断，未完成的码带文件没有写入";
constexpr std::string_view UNKNOWN_TEXT = "未知错误";

// PREFIXES holds one row per FailureScene, found by the enumerator's value, so rows and
// enumerators must keep the same order; a swapped row would compile and show the wrong prefix.
struct ScenePrefixes {
  std::string_view invalid_input;
  std::string_view general;
  std::string_view missing_folder;  // before a folder check's text
};

// By FailureScene.
constexpr std::array<ScenePrefixes, 10> PREFIXES{{
    {INVALID_INPUT_PREFIX, GENERAL_PREFIX, GENERAL_PREFIX},              // entries
    {INVALID_INPUT_PREFIX, GENERAL_PREFIX, ""},                          // entries_folders_alone
    {NO_PARENT_PREFIX, GENERAL_PREFIX, GENERAL_PREFIX},                  // parent_entries
    {PAPER_PREFIX, GENERAL_PREFIX, GENERAL_PREFIX},                      // print_paper
    {GENERATION_PREFIX, GENERATION_PREFIX, GENERATION_PREFIX},           // generation
    {PHOTO_INPUT_PREFIX, LOCATE_PREFIX, LOCATE_PREFIX},                  // photo_locate
    {PHOTO_INPUT_PREFIX, REPAIR_PREFIX, REPAIR_PREFIX},                  // photo_repair
    {PRINT_INPUT_PREFIX, PRINT_PREFIX, PRINT_PREFIX},                    // printing
    {CALIBRATION_INPUT_PREFIX, CALIBRATION_PREFIX, CALIBRATION_PREFIX},  // calibration
    {GENERAL_PREFIX, GENERAL_PREFIX, GENERAL_PREFIX},                    // other
}};

// Copies both parts, so the text stays valid after the exception that owns the message is gone.
std::string joined(std::string_view prefix, std::string_view message) {
  std::string text(prefix);
  text += message;
  return text;
}

}  // namespace

ShownFailure shown_failure(FailureScene scene, const std::exception_ptr& failure) {
  // A scene value beyond the table makes at() throw std::out_of_range, outside the try below.
  const ScenePrefixes& prefixes = PREFIXES.at(static_cast<std::size_t>(scene));
  // Input failures are the user's to mend; only before a generation starts are they the input's exit status.
  const int invalid_status = scene == FailureScene::generation ? EXIT_FAILURE_GENERAL : EXIT_INVALID_INPUT;
  try {
    // Rethrowing is how the type inside an exception_ptr is found. The handlers run from specific
    // to general: std::exception placed earlier would also take InvalidInput and GeneralFailure,
    // and their own prefixes and status would be lost.
    std::rethrow_exception(failure);
  } catch (const GenerationStopped&) {
    return {std::string(STOPPED_TEXT), EXIT_STOPPED};
  } catch (const InvalidInput& e) {
    // The same message gives exit status 2 in the entries scene but 1 in the generation scene,
    // each after that scene's own prefix.
    return {joined(prefixes.invalid_input, e.what()), invalid_status};
  } catch (const GeneralFailure& e) {
    const bool folder = e.subject() == GeneralFailure::Subject::missing_folder;
    // For entries_folders_alone the missing_folder prefix is empty, so the message stands alone.
    return {joined(folder ? prefixes.missing_folder : prefixes.general, e.what()), EXIT_FAILURE_GENERAL};
  } catch (const std::exception& e) {
    return {joined(prefixes.general, e.what()), EXIT_FAILURE_GENERAL};
  } catch (...) {
    // Something thrown that is not a std::exception has no message to read, so a fixed text takes
    // its place.
    return {joined(prefixes.general, UNKNOWN_TEXT), EXIT_FAILURE_GENERAL};
  }
}

std::string generation_failure_line(const std::exception& failure) {
  return joined(GENERATION_PREFIX, failure.what());
}

}  // namespace tape
