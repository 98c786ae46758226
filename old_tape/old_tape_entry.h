// What the old-tape generator does with the two typed texts before a generation starts: they become a checked
// pair of metres, a sub-tape is checked against its parent, and each kind of tape gets its file name. Its two
// tape kinds: a parent tape (a whole tape, its code book the smallest one whose rows reach its end) and a
// sub-tape (a stretch of a parent tape, cut with the parent's code book so that it matches the parent column
// for column).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "old_tape_text.h"
#include "tape_kind.h"

namespace tape::old_tape {

// Parses both texts as metres and checks them in this order: finite, at most two decimals, start >= 0, end >
// 0, end > start. Throws InvalidInput with the first failing check's message, which names the values by the
// labels ("码带终点必须大于码带起点").
[[nodiscard]] std::pair<double, double> _parse_range(std::string_view start_text, std::string_view end_text,
                                                     std::string_view start_label = START_LABEL,
                                                     std::string_view end_label = END_LABEL);

// Throws InvalidInput "子码带必须在母码带 A~B m 范围内" unless parent_start <= sub_start and sub_end <=
// parent_end.
void check_sub_range(double sub_start, double sub_end, double parent_start, double parent_end);

// "0.0_12.5_sub_3.0_4.25.html"; a parent tape is named by tape_file_name.
[[nodiscard]] std::string sub_file_name(double parent_start, double parent_end, double sub_start,
                                        double sub_end);

// What both old-tape kinds share: the generation and where entry failures are shown.
class OldTape : public TapeKind {
 public:
  [[nodiscard]] FailureScene entry_scene() const override { return FailureScene::entries; }
  [[nodiscard]] GenerationPlan documents(const GenerationJob& job) const override;
};

// A whole tape from the entries (parent labels); its code book is sized from its end.
class ParentTape final : public OldTape {
 public:
  [[nodiscard]] GenerationJob plan(std::string_view start_text, std::string_view end_text,
                                   const AppFolders& folders) const override;
};

// A stretch of the parent tape from parent_start to parent_end (sub-tape labels), inside the parent and cut
// with the parent's code book.
class SubTape final : public OldTape {
 public:
  SubTape(double parent_start, double parent_end) : parent_start_(parent_start), parent_end_(parent_end) {}

  [[nodiscard]] GenerationJob plan(std::string_view start_text, std::string_view end_text,
                                   const AppFolders& folders) const override;
  // As OldTape's, its print files naming the parent too.
  [[nodiscard]] GenerationPlan documents(const GenerationJob& job) const override;

  [[nodiscard]] double parent_start() const { return parent_start_; }
  [[nodiscard]] double parent_end() const { return parent_end_; }

 private:
  const double parent_start_;
  const double parent_end_;
};

// The sub-tape kind for the parent tape typed as `parent_start_text` and `parent_end_text`: what the switch
// to the sub-tape page and tapegen sub both make. Throws InvalidInput as _parse_range does for the parent.
[[nodiscard]] std::shared_ptr<const SubTape> sub_tape_of(std::string_view parent_start_text,
                                                         std::string_view parent_end_text);

}  // namespace tape::old_tape
