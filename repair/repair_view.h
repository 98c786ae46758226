// What a window shows of a repair before the piece is made: each photo decoded and read, also when it cannot
// be read or placed (so that what was found can still be outlined), where the photos lie, and what is drawn
// over each photo: the markers found, the columns read with their metres, the labels read, the damage, and
// the piece. Pure functions; safe from any thread. Decoding and reading take up to about a second a photo, so
// windows call look_at_photos off their UI thread.
#pragma once

#include <exception>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "piece.h"
#include "survey.h"

namespace tape::repair {

// One photo as far as it could be taken.
struct PhotoSeen {
  std::filesystem::path path;
  cv::Mat image;                           // 8-bit grey, upright; empty when the file could not be decoded
  std::vector<reading::Marker> markers;    // the markers found in it
  std::optional<reading::PhotoRead> read;  // empty when the image shows no strip that could be read
};

struct PhotoLook {
  std::vector<PhotoSeen> photos;  // in the order given
  std::optional<Survey> survey;   // when at least one photo was placed (others may be set aside)
  std::exception_ptr failure;     // otherwise what survey_photos would have thrown
  // When no photo was placed with the hint (a kind named, or a whole tape) and they lie on one place of a
  // kind the hint does not name: that place.
  std::optional<reading::TapePlace> other_kind;
};

// Decodes and reads every photo, then places them together as survey_photos does: a photo that cannot be
// decoded, read or placed is set aside and the others still answer. Photos refused for the kind `hint`
// names are placed once more in every book, to tell a photo of another kind of tape. Throws
// GenerationStopped once `stop` is requested (between photos and while one is decoded); every other failure
// is in the answer. REQUIRES: paths is not empty.
[[nodiscard]] PhotoLook look_at_photos(const std::vector<std::filesystem::path>& paths, const TapeHint& hint,
                                       std::stop_token stop = {});

// What a look comes to on a window's page.
enum class LookOutcome {
  piece,              // placed, with damage: a piece is proposed
  nothing_to_repair,  // placed, and every column between the first and the last was read
  other_kind,         // photos of a kind of tape another program makes
  refused,            // not read or not placed, with the reason
};

// What a window says of a look, and the piece it proposes.
struct LookSaid {
  // Where the photos lie and what the witnesses said (survey_text), and NOTHING_TO_REPAIR_TEXT below it when
  // nothing is damaged; for photos of another kind, other_kind_text; or why not, as the failure table shows
  // it for photo_locate.
  std::string text;
  LookOutcome outcome = LookOutcome::refused;
  std::optional<Piece> piece;  // the proposed piece (propose_piece with the default margin)
};
// A window's page makes pieces of its own kind of tape, `page_kind`, only.
[[nodiscard]] LookSaid describe_look(const PhotoLook& look, const TapeHint& hint,
                                     const TapeFamily& page_kind);

// A column read, as drawn over its photo.
struct MarkedColumn {
  reading::ColumnOutline outline;
  std::string label;  // the metres of its start on the tape ("4700.08"); empty while the photo is not placed
};

// A scale label read, as drawn over its photo.
struct MarkedLabel {
  reading::ColumnOutline outline;  // around its digits
  std::string text;                // the digits read
  bool sure = false;               // read surely enough to witness
};

// What is drawn over one photo, in its pixels.
struct PhotoMarks {
  // The markers found, of a photo that shows no strip that could be read: what was seen, and why not.
  std::vector<reading::ColumnOutline> markers;
  std::vector<MarkedColumn> read;
  std::vector<MarkedLabel> labels;
  // The damage: the columns between those read that no photo read (of a photo not placed: that it did not).
  std::vector<reading::ColumnOutline> unread;
  // The span of the piece, from its first column's start to its last column's end, across the tape's whole
  // height inside its frame.
  std::optional<reading::ColumnOutline> piece;
};

// The marks of photo `index` of `look`: its markers when it shows no strip that could be read; otherwise its
// columns read (with their metres when it was placed), its labels, the damage it shows, and `piece` over a
// placed photo. REQUIRES: index < look.photos.size().
[[nodiscard]] PhotoMarks photo_marks(const PhotoLook& look, std::size_t index,
                                     const std::optional<Piece>& piece);

}  // namespace tape::repair
