#include "repair_view.h"

#include <algorithm>
#include <utility>

#include "failure_text.h"
#include "failures.h"
#include "file_system.h"
#include "old_tape_entry.h"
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

// Where photos refused with `hint` lie when they lie on one place of the other kind of tape than `hint` asks
// for.
std::optional<reading::TapePlace> other_kind_place(std::vector<reading::PhotoRead> reads,
                                                   const std::vector<std::filesystem::path>& paths,
                                                   const reading::TapeHint& hint) {
  if (hint.kind == reading::TapeHint::Kind::any) return std::nullopt;
  const bool new_asked = hint.kind == reading::TapeHint::Kind::new_tape;
  try {
    const Survey anywhere = place_photos(std::move(reads), paths, reading::TapeHint::any());
    if (anywhere.place.new_tape != new_asked) return anywhere.place;
  } catch (...) {
    // Not one place anywhere either: the refusal as it stands says why.
  }
  return std::nullopt;
}

}  // namespace

PhotoLook look_at_photos(const std::vector<std::filesystem::path>& paths, const reading::TapeHint& hint,
                         std::stop_token stop) {
  PhotoLook look;
  for (const std::filesystem::path& path : paths) {
    if (stop.stop_requested()) throw GenerationStopped();
    PhotoSeen& seen = look.photos.emplace_back();
    seen.path = path;
    try {
      seen.image = reading::decode_photo(path, stop);
      seen.read = reading::read_photo(seen.image);
    } catch (const GenerationStopped&) {
      throw;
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
    look.survey = place_photos(reads, paths, hint);
  } catch (const reading::ReadingRefused&) {
    look.failure = std::current_exception();
    look.other_kind = other_kind_place(std::move(reads), paths, hint);
  } catch (...) {
    look.failure = std::current_exception();
  }
  return look;
}

LookSaid describe_look(const PhotoLook& look, const reading::TapeHint& hint) {
  LookSaid said;
  const bool new_tape_page = hint.kind == reading::TapeHint::Kind::new_tape;
  if (!look.survey) {
    if (look.other_kind) {
      said.text = other_kind_text(*look.other_kind);
      said.outcome = LookOutcome::other_kind;
    } else {
      said.text = shown_failure(FailureScene::photo_locate, look.failure).text;
    }
    return said;
  }
  const reading::TapePlace& place = look.survey->place;
  if (place.new_tape != new_tape_page) {
    said.text = other_kind_text(place);
    said.outcome = LookOutcome::other_kind;
    return said;
  }
  said.text = place_text(place, hint);
  if (place.unread_columns.empty()) {
    said.text += std::string("\n") + NOTHING_TO_REPAIR_TEXT;
    said.outcome = LookOutcome::nothing_to_repair;
    return said;
  }
  try {
    said.piece = propose_piece(place, hint);
    said.outcome = LookOutcome::piece;
  } catch (...) {
    said.text += "\n" + shown_failure(FailureScene::photo_locate, std::current_exception()).text;
  }
  return said;
}

reading::TapeHint parent_entries_hint(std::string_view start_text, std::string_view end_text) {
  if (start_text.empty() && end_text.empty()) return reading::TapeHint::any();
  if (end_text.empty()) throw InvalidInput("请填写母码带终点，或把起点和终点都留空（在所有码本中查找）");
  if (start_text.empty()) throw InvalidInput("请填写母码带起点，或把起点和终点都留空（在所有码本中查找）");
  const auto [start, end] = old_tape::_parse_range(start_text, end_text);
  return reading::TapeHint::parent(start, end);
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
