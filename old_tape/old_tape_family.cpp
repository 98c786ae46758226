/*
 * Answers, for photo reading and repair, which book an old tape was cut from and how to make a
 * piece of it again. Books and parent ends are two views of one rule: book_of goes from an end to
 * a book, parent_ends from a book back to its range of ends. Both rely on codebook_size_for_end,
 * as the generation does, so a repaired piece is cut from the book its parent used. The family
 * object holds no state and is shared by all callers.
 */
#include "old_tape_family.h"

#include <algorithm>
#include <cmath>

#include "failures.h"
#include "number_text.h"
#include "old_tape_entry.h"
#include "old_tape_generation.h"
#include "old_tape_text.h"
#include "tape_arithmetic.h"

namespace tape::old_tape {

namespace {

class OldTapeFamily final : public TapeFamily {
 public:
  [[nodiscard]] std::string_view name() const override { return FAMILY_NAME; }
  [[nodiscard]] std::string_view json_name() const override { return "old"; }
  [[nodiscard]] std::string_view program_name() const override { return PROGRAM_NAME; }

  [[nodiscard]] std::vector<FamilyBook> books() const override {
    std::vector<FamilyBook> all;
    // Starts at 2 because a book of n codes has n (n - 1) / 2 columns: none for 1 code, one for 2,
    // three for 3.
    for (std::int32_t size = 2; size <= LARGEST_BOOK_SIZE; ++size) all.push_back({size, row_length(size)});
    return all;
  }

  [[nodiscard]] std::optional<EndRange> book_ends(std::int32_t size) const override {
    return parent_ends(size);
  }

  [[nodiscard]] std::string_view range_name() const override { return RANGE_NAME; }

  [[nodiscard]] FamilyBook book_of(const WholeTape& tape) const override {
    // Must come first: every comparison with NaN is false, so a NaN would slip through the checks
    // below.
    if (!std::isfinite(tape.start) || !std::isfinite(tape.end)) {
      throw InvalidInput(PARENT_NOT_FINITE_TEXT);
    }
    if (tape.start < 0) throw InvalidInput(PARENT_START_NEGATIVE_TEXT);
    if (tape.end <= tape.start) throw InvalidInput(PARENT_END_BEFORE_START_TEXT);
    // No tape has a longer parent: its book would need a page beyond the largest.
    const double longest = parent_ends(LARGEST_BOOK_SIZE).max;
    if (tape.end > longest) {
      throw InvalidInput(parent_too_long_text(longest, LARGEST_BOOK_SIZE));
    }
    const std::int64_t size = codebook_size_for_end(tape.end);
    // The end check above keeps the size within LARGEST_BOOK_SIZE, so the cast loses nothing. The
    // tape may stop before its book does: an end of 0.10 m is column 5, which needs 4 codes, whose
    // rows hold 6 columns, so 5 is returned.
    return {static_cast<std::int32_t>(size), std::min(row_length(size), column_index(tape.end))};
  }

  [[nodiscard]] WholeTape default_tape(std::int32_t size) const override {
    return {0, parent_ends(size).max};
  }

  [[nodiscard]] ScaleOrigin scale_origin(double start) const override {
    // The label base depends on the start alone, so a layout of one column is enough to read it.
    return {column_index(start), document_layout(1, start).first_label_cm};
  }

  [[nodiscard]] PieceMaking piece(const WholeTape& tape, const PieceRequest& piece,
                                  const std::filesystem::path& output_folder,
                                  const std::filesystem::path& code_folder) const override {
    // The name uses the metres where the piece's columns begin, while the job keeps the requested
    // metres. The book end is the tape's end, so the piece comes from the parent's book.
    const std::string file_name = sub_file_name(tape.start, tape.end, column_start_metres(piece.first_column),
                                                column_start_metres(piece.end_column));
    return {std::make_shared<const SubTape>(tape.start, tape.end),
            GenerationJob{TapeRange{piece.start_metres, piece.end_metres, tape.end},
                          output_file_path(output_folder, file_name), output_folder, code_folder}};
  }
};

}  // namespace

EndRange parent_ends(std::int32_t size) {
  // Whole cents divided by 100 give the same double as reading the two-decimal text, so each probe
  // sees exactly what a typed end would give.
  const auto book_of = [](std::int64_t cents) {
    return codebook_size_for_end(static_cast<double>(cents) / 100);
  };
  // Column e needs a book of n codes when (n - 1)(n - 2) / 2 < e <= n (n - 1) / 2, and e is 50 * end rounded
  // down; the loops settle the ends where the metres' doubles fall just below a whole column.
  std::int64_t low = 2 * ((size - 1) * (size - 2) / 2 + 1);
  while (low > 1 && book_of(low - 1) == size) --low;
  while (book_of(low) < size) ++low;
  // Each column spans two cents, hence the + 1. For size 3, low starts at 2 * (1 + 1) = 4 and high
  // at 2 * 3 + 1 = 7, that is ends from 0.04 to 0.07 m.
  std::int64_t high = 2 * row_length(size) + 1;
  while (book_of(high) > size) --high;
  return {static_cast<double>(low) / 100, static_cast<double>(high) / 100};
}

std::shared_ptr<const TapeFamily> family() {
  static const auto one = std::make_shared<const OldTapeFamily>();
  return one;
}

TapeHint parent_entries_hint(std::string_view start_text, std::string_view end_text, TapeFamilies every) {
  // Tested before the single-entry refusals, which would otherwise reject two blank entries.
  if (start_text.empty() && end_text.empty()) return TapeHint::any(std::move(every));
  if (end_text.empty()) throw InvalidInput(PARENT_END_MISSING_TEXT);
  if (start_text.empty()) throw InvalidInput(PARENT_START_MISSING_TEXT);
  const auto [start, end] = _parse_range(start_text, end_text);
  return TapeHint::whole(std::move(every), family(), {start, end});
}

}  // namespace tape::old_tape
