// The tapes of one kind as photos of them are read and their damage repaired: the code books they are cut
// from with the columns their tapes reach, how their documents label the scale, the whole tape a user names
// by its range, and the document a piece of it is made as. Each kind hands its family to reading and repair,
// which repeat none of it and ask no kind what it is. Implementations are immutable and safe to use from
// several threads at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tape_kind.h"

namespace tape {

// A code book as a kind uses it: columns [0, column_limit) stand on its tapes.
struct FamilyBook {
  std::int32_t size = 0;  // codes
  std::int64_t column_limit = 0;
};

// Metres, typed with two decimals.
struct EndRange {
  double min = 0;
  double max = 0;
};

// A whole tape, from start to end metres: what a piece is cut from, and what a user may name.
struct WholeTape {
  double start = 0;
  double end = 0;
};

// Where a document's scale starts: tick 0 stands on the edge before `column` and reads `label_cm`; a tick
// follows every TICK_CM, each label TICK_CM more.
struct ScaleOrigin {
  std::int64_t column = 0;
  std::int64_t label_cm = 0;
  friend bool operator==(const ScaleOrigin&, const ScaleOrigin&) = default;
};

// The columns [first_column, end_column) of a tape as one piece: its request runs from start_metres (whose
// scale origin is the piece's) to end_metres.
struct PieceRequest {
  std::int64_t first_column = 0;
  std::int64_t end_column = 0;
  double start_metres = 0;
  double end_metres = 0;
};

// What makes a piece: the kind, and its job.
struct PieceMaking {
  std::shared_ptr<const TapeKind> kind;
  GenerationJob job;
};

class TapeFamily {
 public:
  virtual ~TapeFamily() = default;

  // What its tapes are called in texts ("新码带", "旧码带") and in JSON ("new", "old").
  [[nodiscard]] virtual std::string_view name() const = 0;
  [[nodiscard]] virtual std::string_view json_name() const = 0;
  // The program that makes its tapes and their pieces ("新码带生成器（Brindlex）").
  [[nodiscard]] virtual std::string_view program_name() const = 0;

  // Every book its tapes are cut from, with the columns its tapes reach; smallest book first.
  [[nodiscard]] virtual std::vector<FamilyBook> books() const = 0;

  // The ends of the tapes cut from the book of `size` codes, when the kind sizes a tape's book from its end
  // (an old tape from its parent's); none for a kind of one fixed book.
  [[nodiscard]] virtual std::optional<EndRange> book_ends(std::int32_t size) const = 0;

  // What a whole tape the user names by its range is called ("母码带"); empty for a kind whose tapes are not
  // named by range.
  [[nodiscard]] virtual std::string_view range_name() const = 0;

  // The book of the whole tape `tape`, with the columns it holds as the limit. Throws InvalidInput for a
  // range no tape of the kind has (not finite, starting below 0, not ending after its start).
  [[nodiscard]] virtual FamilyBook book_of(const WholeTape& tape) const = 0;

  // The whole tape a piece of the book of `size` codes is cut from when the user names none: the longest tape
  // of that book from 0 m.
  [[nodiscard]] virtual WholeTape default_tape(std::int32_t size) const = 0;

  // How a document of the kind that starts at `start` metres labels its scale.
  [[nodiscard]] virtual ScaleOrigin scale_origin(double start) const = 0;

  // The kind and job that make `piece` of `tape` into `output_folder`, with pages from `code_folder`, named
  // as the kind names its documents. REQUIRES: the piece lies inside the tape.
  [[nodiscard]] virtual PieceMaking piece(const WholeTape& tape, const PieceRequest& piece,
                                          const std::filesystem::path& output_folder,
                                          const std::filesystem::path& code_folder) const = 0;
};

using TapeFamilies = std::vector<std::shared_ptr<const TapeFamily>>;

// What is known of the tape a photo shows: the kinds it may be (every kind the program makes: all are
// searched, so that another kind that fits as well is never overlooked), the kind the user says it is, and
// the whole tape, when the user names it by its range.
struct TapeHint {
  TapeFamilies families;
  std::shared_ptr<const TapeFamily> named;  // null: not said
  std::optional<WholeTape> tape;            // only with `named`

  // Nothing said.
  [[nodiscard]] static TapeHint any(TapeFamilies families) { return {std::move(families), nullptr, {}}; }
  // The tape is of kind `family`.
  [[nodiscard]] static TapeHint of_kind(TapeFamilies families, std::shared_ptr<const TapeFamily> family) {
    return {std::move(families), std::move(family), {}};
  }
  // The tape is the whole tape `tape` of kind `family`, or a stretch cut from it.
  [[nodiscard]] static TapeHint whole(TapeFamilies families, std::shared_ptr<const TapeFamily> family,
                                      WholeTape tape) {
    return {std::move(families), std::move(family), tape};
  }

  // The same statement about the tape.
  [[nodiscard]] bool says_the_same(const TapeHint& other) const;
};

}  // namespace tape
