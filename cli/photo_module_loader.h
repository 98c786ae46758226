// tapegen's side of its photo module: locate and repair run in tapegen_photos, loaded from tapegen's own
// folder the first time one of them runs.
#pragma once

#include <ostream>
#include <stop_token>

#include "app_folders.h"
#include "photo_commands.h"

namespace tape::cli {

// Runs tapegen locate (`locate`) or repair in the module, as run_locate and run_repair would: the answer on
// `out`, a failure's line on `err`, and the exit status returned. A module that cannot be loaded is the
// command's failure: "照片定位失败: " or "照片修复失败: " with the reason from program_module_function, exit
// status 1.
[[nodiscard]] int run_photo_command(bool locate, const PhotoCommandLine& line, const AppFolders& folders,
                                    std::ostream& out, std::ostream& err, std::stop_token stop);

}  // namespace tape::cli
