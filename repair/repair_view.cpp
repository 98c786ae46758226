/*
 * Takes photos from their files to what a window shows, in three steps: look_at_photos decodes,
 * reads and places them, describe_look turns that into text, an outcome and perhaps a piece, and
 * photo_marks gives the outlines to draw over one photo. The steps share a PhotoLook, whose photos
 * and survey are matched by index. Failures are kept in it instead of thrown, except a requested
 * stop. Within a photo columns are offsets, and adding the first column of its place turns them
 * into columns of the tape.
 */
#include "repair_view.h"

#include <algorithm>
#include <utility>

#include "failure_text.h"
#include "failures.h"
#include "file_system.h"
#include "marker_detection.h"
#include "photo_file.h"
#include "reading_refused.h"
#include "repair_text.h"
#include "tape_geometry.h"

namespace tape::repair {

namespace {

// The piece's outline: from the start of the column at `first` to the end of the column at `last` (offsets),
// across the whole tape inside its frame, so that it stands clear of the columns' own outlines.
reading::ColumnOutline piece_outline(const reading::PhotoRead& photo, std::int64_t first, std::int64_t last) {
  // Offsets count from the photo's first column, and `first` is negative when the piece begins
  // before it. The end takes last + 1 to include the last column: offsets 2 to 4 span three
  // pitches.
  const double start = COLUMN_PITCH_MM * static_cast<double>(first);
  const double end = COLUMN_PITCH_MM * static_cast<double>(last + 1);
  const double bottom = mm_of_px(FRAME_INNER_HEIGHT_PX);
  // The corners go round the outline, so that joining them in order draws no crossing lines.
  return {reading::image_point(photo, start, 0), reading::image_point(photo, end, 0),
          reading::image_point(photo, end, bottom), reading::image_point(photo, start, bottom)};
}

reading::ColumnOutline outline_of(const reading::Marker& marker) {
  reading::ColumnOutline outline;
  for (std::size_t k = 0; k < 4; ++k) outline[k] = {marker.corners[k].x, marker.corners[k].y};
  return outline;
}

// Whether `kind` makes the tape of `place`.
bool makes(const reading::TapePlace& place, const TapeFamily& kind) {
  // Kinds are compared by address, so `kind` must be the very object the place holds, not an equal
  // copy.
  return std::any_of(place.families.begin(), place.families.end(),
                     [&](const auto& family) { return family.get() == &kind; });
}

// Where photos refused with `hint` lie when, placed in every book, they lie on one place that no kind `hint`
// names makes.
std::optional<reading::TapePlace> other_kind_place(std::vector<SurveyPhoto> photos, const TapeHint& hint) {
  // With no kind named, the refused placing was not limited to one, so there is nothing wider to
  // try.
  if (!hint.named) return std::nullopt;
  try {
    const Survey anywhere = place_photos(std::move(photos), TapeHint::any(hint.families));
    // If the named kind does make this place, the kind was not the trouble, and the first refusal
    // stands.
    if (!makes(anywhere.place, *hint.named)) return anywhere.place;
  } catch (...) {
    // Not one place anywhere either: the refusal as it stands says why.
  }
  return std::nullopt;
}

}  // namespace

PhotoLook look_at_photos(const std::vector<std::filesystem::path>& paths, const TapeHint& hint,
                         std::stop_token stop) {
  PhotoLook look;
  std::vector<SurveyPhoto> photos;
  for (const std::filesystem::path& path : paths) {
    if (stop.stop_requested()) throw GenerationStopped();
    // Both lists grow together before anything can fail, which keeps their indexes equal. The
    // references hold only until the next photo is added.
    PhotoSeen& seen = look.photos.emplace_back();
    SurveyPhoto& photo = photos.emplace_back();
    seen.path = photo.path = path;
    try {
      // Each result is stored as soon as it is there, so a photo that fails in read_photo still
      // has its image and markers to show.
      seen.image = reading::decode_photo(path, stop);
      seen.markers = reading::detect_markers_any_scale(seen.image);
      seen.read = photo.read = reading::read_photo(seen.image, seen.markers);
    } catch (const GenerationStopped&) {
      // Must come before the general handler, which would otherwise record the stop as a fault of
      // this photo.
      throw;
    } catch (...) {
      photo.failure = photo_refusal(path, std::current_exception());
    }
  }
  // The photos are not moved here, because a refusal places them again below.
  try {
    // A photo set aside after it was read keeps what it read for the marks.
    look.survey = place_photos(photos, hint);
  } catch (const reading::ReadingRefused&) {
    look.failure = std::current_exception();
    look.other_kind = other_kind_place(std::move(photos), hint);
  } catch (...) {
    // Only a refused reading leads to a search for another kind; any other failure is just kept.
    look.failure = std::current_exception();
  }
  return look;
}

LookSaid describe_look(const PhotoLook& look, const TapeHint& hint, const TapeFamily& page_kind) {
  LookSaid said;
  if (!look.survey) {
    if (look.other_kind) {
      said.text = other_kind_text(*look.other_kind);
      said.outcome = LookOutcome::other_kind;
    } else {
      // The outcome stays at its default, refused.
      said.text = shown_failure(FailureScene::photo_locate, look.failure).text;
    }
    return said;
  }
  const reading::TapePlace& place = look.survey->place;
  // Photos can be placed and still not suit this page, for instance when the hint names no kind.
  if (!makes(place, page_kind)) {
    said.text = other_kind_text(place);
    said.outcome = LookOutcome::other_kind;
    return said;
  }
  said.text = survey_text(*look.survey, hint);
  if (place.unread_columns.empty()) {
    said.text += std::string("\n") + NOTHING_TO_REPAIR_TEXT;
    said.outcome = LookOutcome::nothing_to_repair;
    return said;
  }
  try {
    said.piece = propose_piece(place, hint);
    said.outcome = LookOutcome::piece;
  } catch (...) {
    // The text keeps where the photos lie and adds why no piece can be proposed; the outcome stays
    // refused.
    said.text += "\n" + shown_failure(FailureScene::photo_locate, std::current_exception()).text;
  }
  return said;
}

PhotoMarks photo_marks(const PhotoLook& look, std::size_t index, const std::optional<Piece>& piece) {
  const PhotoSeen& seen = look.photos.at(index);
  PhotoMarks marks;
  if (!seen.read) {
    for (const reading::Marker& marker : seen.markers) marks.markers.push_back(outline_of(marker));
    return marks;
  }
  const reading::PhotoRead& photo = *seen.read;
  // A photo that was read can still have been set aside; it is then drawn by its own offsets,
  // without metres or piece.
  const bool placed = look.survey && !look.survey->set_aside(index);
  const std::int64_t first = placed ? look.survey->photos[index].place->first_column : 0;
  for (const reading::ColumnRead& column : photo.columns) {
    // With first 235004, offset 2 is column 235006, labelled 4700.12.
    marks.read.push_back({column.outline, placed ? column_edge_text(first + column.codes.offset) : ""});
  }
  for (const reading::LabelRead& label : photo.labels)
    marks.labels.push_back({label.box, label.text, label.confident});
  if (!placed) {
    for (const std::int64_t offset : photo.unread_offsets) {
      marks.unread.push_back(reading::column_outline(photo, offset));
    }
    return marks;
  }
  const std::int64_t last = look.survey->photos[index].place->last_column;
  // The survey's damage is used, not the photo's own unread offsets, so a column that another
  // photo read is not marked. Only columns within this photo's span are drawn: with a span of 10
  // to 20, damage at 8 is skipped and 12 is drawn at offset 2.
  for (const std::int64_t column : look.survey->place.unread_columns) {
    if (column >= first && column <= last)
      marks.unread.push_back(reading::column_outline(photo, column - first));
  }
  // piece_outline wants an inclusive last offset, hence the - 1: a piece from 235006 to 235012
  // over a photo that begins at 235004 gives offsets 2 and 7.
  if (piece) marks.piece = piece_outline(photo, piece->first_column - first, piece->end_column - 1 - first);
  return marks;
}

}  // namespace tape::repair
