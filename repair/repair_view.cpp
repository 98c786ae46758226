#include "repair_view.h"

#include <algorithm>
#include <utility>

#include "failure_text.h"
#include "failures.h"
#include "file_system.h"
#include "photo_file.h"
#include "reading_refused.h"
#include "repair_text.h"

namespace tape::repair {

namespace {

// The outline from the start of the column at `first` to the end of the column at `last` (offsets).
reading::ColumnOutline span_outline(const reading::PhotoRead& photo, std::int64_t first, std::int64_t last) {
  const reading::ColumnOutline start = reading::column_outline(photo, first);
  const reading::ColumnOutline end = reading::column_outline(photo, last);
  return {start[0], end[1], end[2], start[3]};
}

}  // namespace

PhotoLook look_at_photos(const std::vector<std::filesystem::path>& paths, const TapeHint& hint,
                         std::stop_token stop) {
  PhotoLook look;
  for (const std::filesystem::path& path : paths) {
    if (stop.stop_requested()) throw GenerationStopped();
    PhotoSeen& seen = look.photos.emplace_back();
    seen.path = path;
    try {
      seen.image = reading::decode_photo(path);
      seen.read = reading::read_photo(seen.image);
    } catch (const reading::ReadingRefused& e) {
      // Named as survey_photos names it.
      if (!look.failure) {
        look.failure =
            std::make_exception_ptr(reading::ReadingRefused("照片 " + path_text(path) + ": " + e.what()));
      }
    } catch (...) {
      if (!look.failure) look.failure = std::current_exception();
    }
  }
  if (look.failure) return look;
  std::vector<reading::PhotoRead> reads;
  for (const PhotoSeen& seen : look.photos) reads.push_back(*seen.read);
  try {
    look.survey = place_photos(std::move(reads), paths, hint);
  } catch (...) {
    look.failure = std::current_exception();
  }
  return look;
}

LookSaid describe_look(const PhotoLook& look, const TapeHint& hint) {
  LookSaid said;
  if (!look.survey) {
    said.text = shown_failure(FailureScene::photo_locate, look.failure).text;
    said.refused = true;
    return said;
  }
  said.text = place_text(look.survey->place);
  try {
    said.piece = propose_piece(look.survey->place, hint);
  } catch (...) {
    said.text += "\n" + shown_failure(FailureScene::photo_locate, std::current_exception()).text;
    said.refused = true;
  }
  return said;
}

PhotoMarks photo_marks(const reading::PhotoRead& photo) {
  PhotoMarks marks;
  for (const reading::ColumnRead& column : photo.columns) marks.read.push_back({column.outline, {}});
  for (const std::int64_t offset : photo.unread_offsets) {
    marks.unread.push_back(reading::column_outline(photo, offset));
  }
  return marks;
}

PhotoMarks photo_marks(const Survey& survey, std::size_t index, const std::optional<Piece>& piece) {
  const reading::PhotoRead& photo = survey.photos.at(index);
  const std::int64_t first = survey.places.at(index).first_column;
  const std::int64_t last = survey.places.at(index).last_column;
  PhotoMarks marks;
  for (const reading::ColumnRead& column : photo.columns) {
    marks.read.push_back({column.outline, column_edge_text(first + column.codes.offset)});
  }
  for (const std::int64_t column : survey.place.unread_columns) {
    if (column >= first && column <= last)
      marks.unread.push_back(reading::column_outline(photo, column - first));
  }
  if (piece) marks.piece = span_outline(photo, piece->first_column - first, piece->end_column - 1 - first);
  return marks;
}

}  // namespace tape::repair
