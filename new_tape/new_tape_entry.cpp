/*
 * Turns the two typed texts into a generation job, and a job into its documents. plan checks the
 * entries before it turns to the folders, so a refused text creates none.
 */
#include "new_tape_entry.h"

#include "new_tape_generation.h"
#include "new_tape_text.h"
#include "range_check.h"

namespace tape::new_tape {

TapeRange check_entries(std::string_view start_text, std::string_view end_text) {
  static constexpr RangeRule RULE{.start_label = START_LABEL,
                                  .end_label = END_LABEL,
                                  .end_after_start = END_AFTER_START_TEXT,
                                  .undetermined_decimals_fail = true,
                                  .max_end = MAX_END_METRES,
                                  .end_too_large = END_TOO_LARGE_TEXT};
  const auto [start, end] = check_range(start_text, end_text, RULE);
  // The third value is the code-book end, which new tapes do not use; the tape's end fills it.
  return TapeRange{start, end, end};
}

GenerationJob NewTape::plan(std::string_view start_text, std::string_view end_text,
                            const AppFolders& folders) const {
  const TapeRange request = check_entries(start_text, end_text);
  return job_in_output_folder(request, tape_file_name(request.start, request.end), folders);
}

GenerationPlan NewTape::documents(const GenerationJob& job) const {
  GenerationPlan plan = tape_documents(job.output_file, job.request, job.code_folder);
  // tape_documents leaves the title unset, so it is added here, even to the empty plan of a range
  // within one column.
  plan.title = new_tape_title(job.request.start, job.request.end);
  return plan;
}

}  // namespace tape::new_tape
