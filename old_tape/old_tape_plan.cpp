/*
 * Parses the entries, checks a sub-tape against its parent, and only then asks for the output
 * folder, so refused text throws before _output_dir runs.
 */
#include "old_tape_plan.h"

#include "old_tape_range.h"

namespace tape::old_tape {

namespace {

GenerationJob start_generate(const std::string& file_name, const TapeRange& request, const AppFolders& folders) {
  // Fetched once, so the file path and the folder stored in the job agree.
  const std::filesystem::path output_folder = _output_dir(folders);
  return GenerationJob{request, output_file_path(output_folder, file_name), output_folder};
}

}  // namespace

GenerationJob plan_parent_tape(std::string_view start_text, std::string_view end_text, const AppFolders& folders) {
  const auto [start, end] = _parse_range(start_text, end_text);
  return start_generate(parent_file_name(start, end), TapeRange{start, end, end}, folders);
}

GenerationJob plan_sub_tape(std::string_view start_text, std::string_view end_text, double parent_start,
                            double parent_end, const AppFolders& folders) {
  const auto [start, end] = _parse_range(start_text, end_text, SUB_START_LABEL, SUB_END_LABEL);
  check_sub_range(start, end, parent_start, parent_end);
  // The parent's end is the book end, so the sub-tape is cut from the parent's book.
  return start_generate(sub_file_name(parent_start, parent_end, start, end), TapeRange{start, end, parent_end},
                        folders);
}

}  // namespace tape::old_tape
