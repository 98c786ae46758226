/*
 * Answers what photo reading and repair ask about new tapes, all from one fixed book. book_of
 * checks a whole tape and limits the book's columns to its end, scale_origin ties its first column
 * to a label, and piece turns a range of columns into a job for NewTape. The family holds no
 * state, so one shared instance serves every caller.
 */
#include "new_tape_family.h"

#include <algorithm>
#include <cmath>

#include "failures.h"
#include "new_tape_entry.h"
#include "new_tape_generation.h"
#include "new_tape_text.h"
#include "tape_arithmetic.h"

namespace tape::new_tape {

namespace {

class NewTapeFamily final : public TapeFamily {
 public:
  [[nodiscard]] std::string_view name() const override { return FAMILY_NAME; }
  [[nodiscard]] std::string_view json_name() const override { return "new"; }
  [[nodiscard]] std::string_view program_name() const override { return PROGRAM_NAME; }

  [[nodiscard]] std::vector<FamilyBook> books() const override { return {whole_book()}; }

  [[nodiscard]] std::optional<EndRange> book_ends(std::int32_t) const override { return std::nullopt; }

  [[nodiscard]] std::string_view range_name() const override { return ""; }

  [[nodiscard]] FamilyBook book_of(const WholeTape& tape) const override {
    // Must come first: comparisons with NaN are false, so a NaN would pass both checks below.
    if (!std::isfinite(tape.start) || !std::isfinite(tape.end)) {
      throw InvalidInput(TAPE_NOT_FINITE_TEXT);
    }
    if (tape.start < 0) throw InvalidInput(TAPE_START_NEGATIVE_TEXT);
    if (tape.end <= tape.start) throw InvalidInput(std::string(END_AFTER_START_TEXT));
    FamilyBook book = whole_book();
    // The end is capped before conversion, so a tape ending at 5000 m gets the columns of one
    // ending at 4800 m.
    book.column_limit = std::min(book.column_limit, column_index(std::min(tape.end, MAX_END_METRES)));
    return book;
  }

  [[nodiscard]] WholeTape default_tape(std::int32_t) const override { return {0, MAX_END_METRES}; }

  [[nodiscard]] ScaleOrigin scale_origin(double start) const override {
    // Only the label is wanted, so a length of one column will do; segment 1 adds no offset to the
    // start's label base.
    return {column_index(start), segment_layout(1, start, 1).first_label_cm};
  }

  [[nodiscard]] PieceMaking piece(const WholeTape&, const PieceRequest& piece,
                                  const std::filesystem::path& output_folder,
                                  const std::filesystem::path& code_folder) const override {
    // The file is named by the metres of its column bounds, while the job keeps the piece's own
    // metre values.
    const std::string file_name =
        tape_file_name(column_start_metres(piece.first_column), column_start_metres(piece.end_column));
    return {std::make_shared<const NewTape>(),
            GenerationJob{TapeRange{piece.start_metres, piece.end_metres, piece.end_metres},
                          output_file_path(output_folder, file_name), output_folder, code_folder}};
  }

 private:
  static FamilyBook whole_book() {
    return {NEW_TAPE_BOOK_SIZE, std::min(row_length(NEW_TAPE_BOOK_SIZE), column_index(MAX_END_METRES))};
  }
};

}  // namespace

std::shared_ptr<const TapeFamily> family() {
  static const auto one = std::make_shared<const NewTapeFamily>();
  return one;
}

}  // namespace tape::new_tape
