// What the new-tape generator does with the two typed texts before a generation starts: the entry checks in
// their order, the file name and the folder checks; and its tape kind, every tape cut from the one 700-code
// book.
#pragma once

#include <string_view>

#include "tape_kind.h"

namespace tape::new_tape {

inline constexpr double MAX_END_METRES = 4800;

// Parses and checks the texts: decimals (a value whose shortest text has no "." is a GeneralFailure), start
// >= 0, end > 0, end <= 4800, end > start; each refusal an InvalidInput. Returns the request (code-book end
// unused).
[[nodiscard]] TapeRange check_entries(std::string_view start_text, std::string_view end_text);

class NewTape final : public TapeKind {
 public:
  [[nodiscard]] FailureScene entry_scene() const override { return FailureScene::entries_folders_alone; }

  // check_entries, then the output folder created if absent (a creation error is a GeneralFailure), then the
  // output and code folders required, each refusal a GeneralFailure about a missing folder. The file is named
  // by tape_file_name ("0.0_100.0.html"); segments 2 and later go beside it.
  [[nodiscard]] GenerationJob plan(std::string_view start_text, std::string_view end_text,
                                   const AppFolders& folders) const override;

  [[nodiscard]] GenerationPlan documents(const GenerationJob& job) const override;
};

}  // namespace tape::new_tape
