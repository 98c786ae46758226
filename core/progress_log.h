// Plain progress lines on standard output, one whole line at a time from any thread. Lines are dropped when
// the program has no standard output.
#pragma once

#include <functional>

#include "console.h"

namespace tape {

// Runs a generation; any failure but GenerationStopped is first written as "生成码带时发生错误: " + message
// and then thrown on unchanged.
void log_generation_failure(const std::function<void()>& generation);

}  // namespace tape
