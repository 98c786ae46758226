/*
 * Turns typed texts into a GenerationJob, and a job into its titled plan. Both plan methods parse
 * first, then settle the code-book end and the file name, and touch the folders last, so refused
 * entries never reach them. The two kinds differ in the book end they pass on: a parent tape uses
 * its own end, a sub-tape its parent's.
 */
#include "old_tape_entry.h"

#include "failures.h"
#include "number_text.h"
#include "old_tape_generation.h"
#include "range_check.h"

namespace tape::old_tape {

std::pair<double, double> _parse_range(std::string_view start_text, std::string_view end_text,
                                       std::string_view start_label, std::string_view end_label) {
  // Held in a named local so that it outlives the check_range call, even if the rule keeps only a
  // view of it.
  const std::string end_after_start = end_after_start_text(end_label, start_label);
  // A value without a column can never make a tape; it is refused with the entries instead of deep in a
  // generation.
  const RangeRule rule{.start_label = start_label,
                       .end_label = end_label,
                       .end_after_start = end_after_start,
                       .finite_first = true};
  return check_range(start_text, end_text, rule);
}

// Uses the default labels, so a refusal names the parent's values as 码带起点 and 码带终点. The SubTape
// constructor checks nothing itself.
std::shared_ptr<const SubTape> sub_tape_of(std::string_view parent_start_text,
                                           std::string_view parent_end_text) {
  const auto [start, end] = _parse_range(parent_start_text, parent_end_text);
  return std::make_shared<const SubTape>(start, end);
}

// Both limits are inclusive: in a parent 0~20, the stretch 0~20 passes and 12~20.01 is refused. A
// NaN would pass both comparisons, so the values must have been through _parse_range first.
void check_sub_range(double sub_start, double sub_end, double parent_start, double parent_end) {
  if (sub_start < parent_start || sub_end > parent_end) {
    throw InvalidInput(sub_outside_parent_text(parent_start, parent_end));
  }
}

// The parent's range is part of the name because the same stretch cut from another parent can come
// from a different book and hold different columns.
std::string sub_file_name(double parent_start, double parent_end, double sub_start, double sub_end) {
  return shortest_text(parent_start) + "_" + shortest_text(parent_end) + "_sub_" +
         tape_file_name(sub_start, sub_end);
}

GenerationPlan OldTape::documents(const GenerationJob& job) const {
  GenerationPlan plan = tape_documents(job.output_file, job.request, job.code_folder);
  plan.title = old_tape_title(job.request.start, job.request.end);
  return plan;
}

GenerationPlan SubTape::documents(const GenerationJob& job) const {
  GenerationPlan plan = tape_documents(job.output_file, job.request, job.code_folder);
  plan.title = sub_tape_title(job.request.start, job.request.end, parent_start_, parent_end_);
  return plan;
}

GenerationJob ParentTape::plan(std::string_view start_text, std::string_view end_text,
                               const AppFolders& folders) const {
  const auto [start, end] = _parse_range(start_text, end_text);
  return job_in_output_folder(TapeRange{start, end, end}, tape_file_name(start, end), folders);
}

GenerationJob SubTape::plan(std::string_view start_text, std::string_view end_text,
                            const AppFolders& folders) const {
  const auto [start, end] = _parse_range(start_text, end_text, SUB_START_LABEL, SUB_END_LABEL);
  check_sub_range(start, end, parent_start_, parent_end_);
  // The third value sizes the book. With a parent ending at 12.5 m, column 625 needs 36 codes (36
  // * 35 / 2 = 630); sized from a sub-tape end of 4.25 m, column 212 would give 22 codes, and the
  // stretch would no longer match its parent.
  return job_in_output_folder(TapeRange{start, end, parent_end_},
                              sub_file_name(parent_start_, parent_end_, start, end), folders);
}

}  // namespace tape::old_tape
