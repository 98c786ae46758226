/*
 * Turns a set of photos of one tape into a single answer: where the stretch lies and which of its
 * columns are damaged. Control runs from reading each file, through placing each photo by its
 * codes, labels and the hint, to joining the places found. A photo's record travels through these
 * steps and gathers a reading, a place or a failure, so one bad photo doesn't stop the others.
 * Photos that were placed but contradict each other refuse the whole survey.
 */
#include "survey.h"

#include <algorithm>
#include <set>
#include <string>

#include "failures.h"
#include "file_system.h"
#include "photo_file.h"
#include "reading_refused.h"
#include "repair_text.h"
#include "tape_arithmetic.h"

namespace tape::repair {

namespace {

// The kinds of `a` that `b` names too, in a's order.
TapeFamilies common_kinds(const TapeFamilies& a, const TapeFamilies& b) {
  TapeFamilies common;
  for (const auto& family : a) {
    if (std::find(b.begin(), b.end(), family) != b.end()) common.push_back(family);
  }
  return common;
}

}  // namespace

reading::TapePlace joined_place(const std::vector<reading::TapePlace>& places) {
  reading::TapePlace joined = places.front();
  for (const reading::TapePlace& place : places) {
    // The kinds narrow with each place, so a later one must share a kind with all before it: {new,
    // old}, then {new}, then {old} is refused at the third.
    const TapeFamilies common = common_kinds(joined.families, place.families);
    if (common.empty() || place.book_size != joined.book_size) {
      throw reading::ReadingRefused(not_one_tape_text(joined, place));
    }
    joined.families = common;
  }
  // The stretches must join into one: sorted by their first column, each begins at most one column after the
  // stretch so far ends.
  std::vector<const reading::TapePlace*> sorted;
  for (const reading::TapePlace& place : places) sorted.push_back(&place);
  std::sort(sorted.begin(), sorted.end(),
            [](const auto* a, const auto* b) { return a->first_column < b->first_column; });
  std::int64_t reach = sorted.front()->last_column;
  for (const reading::TapePlace* place : sorted) {
    if (place->first_column > reach + 1) {
      throw reading::ReadingRefused(not_one_stretch_text(reach, place->first_column));
    }
    // A stretch may lie inside an earlier one, so the reach must not shrink: with 10–40, 12–20 and
    // 41–50 it stays 40, and 41 still touches.
    reach = std::max(reach, place->last_column);
  }
  joined.first_column = sorted.front()->first_column;
  joined.last_column = reach;
  joined.first_metres = column_start_metres(joined.first_column);
  joined.last_metres = column_start_metres(joined.last_column);
  // A column is damaged when a photo shows where it stands and none read it.
  std::set<std::int64_t> read;
  std::set<std::int64_t> unread;
  for (const reading::TapePlace& place : places) {
    const std::set<std::int64_t> missing(place.unread_columns.begin(), place.unread_columns.end());
    for (std::int64_t c = place.first_column; c <= place.last_column; ++c) {
      (missing.contains(c) ? unread : read).insert(c);
    }
  }
  // The joined place began as a copy of the first, so its own lists are emptied before the
  // combined ones are filled in.
  joined.unread_columns.clear();
  for (const std::int64_t c : unread) {
    if (!read.contains(c)) joined.unread_columns.push_back(c);
  }
  // Columns of a wrong patch, where no photo read them as this tape's.
  std::set<std::int64_t> foreign;
  for (const reading::TapePlace& place : places)
    foreign.insert(place.foreign_columns.begin(), place.foreign_columns.end());
  joined.foreign_columns.clear();
  for (const std::int64_t c : foreign) {
    // Another photo whose range covers this column without listing it as unread outweighs the
    // foreign finding.
    if (!read.contains(c)) joined.foreign_columns.push_back(c);
  }
  // The loop below visits the first place too; without this reset its labels would count twice.
  joined.labels_agreeing = 0;
  joined.settled_by_labels = false;
  joined.labels.clear();
  joined.labels_set_aside.clear();
  for (const reading::TapePlace& place : places) {
    for (reading::ScaleLabel label : place.labels_set_aside) {
      // Ticks are measured from their own place's first column, so a place starting 10 columns
      // after the joined one moves by 10 pitches.
      label.tick_mm += COLUMN_PITCH_WHOLE_MM * (place.first_column - joined.first_column);
      joined.labels_set_aside.push_back(label);
    }
    joined.labels_agreeing += place.labels_agreeing;
    joined.settled_by_labels |= place.settled_by_labels;
    for (reading::ScaleLabel label : place.labels) {
      label.tick_mm += COLUMN_PITCH_WHOLE_MM * (place.first_column - joined.first_column);
      joined.labels.push_back(label);
    }
  }
  return joined;
}

std::exception_ptr photo_refusal(const std::filesystem::path& path, const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const reading::ReadingRefused& e) {
    // Only refusals gain the photo's name; other failures keep their type and text.
    return std::make_exception_ptr(reading::ReadingRefused(photo_failure_text(path_text(path), e.what())));
  } catch (...) {
    return std::current_exception();
  }
}

Survey place_photos(std::vector<SurveyPhoto> photos, const TapeHint& hint) {
  Survey survey;
  std::vector<reading::TapePlace> placed;
  std::exception_ptr first_failure;
  for (SurveyPhoto& photo : photos) {
    if (photo.read) {
      try {
        photo.place =
            reading::locate(reading::column_codes(*photo.read), reading::scale_labels(*photo.read), hint);
        placed.push_back(*photo.place);
      } catch (const reading::ReadingRefused&) {
        photo.failure = photo_refusal(photo.path, std::current_exception());
      }
    }
    if (!photo.place && !first_failure) first_failure = photo.failure;
  }
  // Needs a failure on each unread photo, as rethrowing a null pointer is undefined.
  if (placed.empty()) std::rethrow_exception(first_failure);
  survey.photos = std::move(photos);
  survey.place = joined_place(placed);
  return survey;
}

Survey survey_photos(const std::vector<std::filesystem::path>& paths, const TapeHint& hint,
                     std::stop_token stop) {
  std::vector<SurveyPhoto> photos;
  for (const std::filesystem::path& path : paths) {
    if (stop.stop_requested()) throw GenerationStopped();
    SurveyPhoto& photo = photos.emplace_back();
    photo.path = path;
    try {
      photo.read = reading::read_photo_file(path, stop);
    } catch (const GenerationStopped&) {
      throw;
    } catch (...) {
      photo.failure = photo_refusal(path, std::current_exception());
    }
  }
  return place_photos(std::move(photos), hint);
}

}  // namespace tape::repair
