#include "tape_location.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "reading_refused.h"
#include "reading_text.h"
#include "tape_arithmetic.h"

namespace tape::reading {

namespace {

// A book searched, with the kinds that cut tapes from it and the columns each kind's tapes reach.
struct Book {
  std::int32_t size = 0;
  std::vector<std::pair<std::shared_ptr<const TapeFamily>, std::int64_t>> makers;  // kind, column limit

  [[nodiscard]] std::int64_t column_limit() const {
    std::int64_t limit = 0;
    for (const auto& maker : makers) limit = std::max(limit, maker.second);
    return limit;
  }
};

void add_book(std::map<std::int32_t, Book>& books, const std::shared_ptr<const TapeFamily>& family,
              const FamilyBook& book) {
  Book& entry = books[book.size];
  entry.size = book.size;
  for (auto& maker : entry.makers) {
    if (maker.first == family) {
      maker.second = std::max(maker.second, book.column_limit);
      return;
    }
  }
  entry.makers.emplace_back(family, book.column_limit);
}

TapeFamilies searched_families(const TapeHint& hint) {
  TapeFamilies families = hint.families;
  if (hint.named && std::find(families.begin(), families.end(), hint.named) == families.end()) {
    families.push_back(hint.named);
  }
  return families;
}

std::map<std::int32_t, Book> books_for(const TapeHint& hint) {
  std::map<std::int32_t, Book> books;
  for (const auto& family : searched_families(hint)) {
    for (const FamilyBook& book : family->books()) add_book(books, family, book);
  }
  // A tape named by its range is searched in its own book too, whatever the kind lists.
  if (hint.tape) add_book(books, hint.named, hint.named->book_of(*hint.tape));
  return books;
}

// Every column of `book` where the run's columns show their codes, for tapes reaching `column_limit`. The
// run's first top code t stands in row 1 only where the pair sequence holds t: as the first of the pairs
// (t, j) and as the second of the pairs (i, t), n - 1 entries in all, each found in constant time.
std::vector<std::int64_t> find_in_book(std::int64_t n, std::int64_t column_limit,
                                       const std::vector<ColumnCodes>& run) {
  std::vector<std::int64_t> found;
  const std::int64_t row = row_length(n);
  const std::int64_t top = run.front().top;
  if (top < 1 || top > n) return found;
  const std::int64_t span = run.back().offset;
  const auto try_column = [&](std::int64_t column) {
    if (column + span >= column_limit) return;
    for (const ColumnCodes& read : run) {
      const std::int64_t at = column + read.offset;
      if (sequence_code(n, row + at) != read.bottom || sequence_code(n, at) != read.top) return;
    }
    found.push_back(column);
  };
  // Entries grow with i, and the pairs (t, j) follow the pairs (i, t): stop at the end of row 1.
  for (std::int64_t i = 1; i < top; ++i) {
    const std::int64_t entry = pair_entry(n, i, top) + 1;
    if (entry >= row) return found;
    try_column(entry);
  }
  for (std::int64_t j = top + 1; j <= n; ++j) {
    const std::int64_t entry = pair_entry(n, top, j);
    if (entry >= row) return found;
    try_column(entry);
  }
  return found;
}

// Whether the book of n codes shows `read`'s codes at column `column` + read.offset.
bool shows(std::int64_t n, std::int64_t column, const ColumnCodes& read) {
  const std::int64_t at = column + read.offset;
  if (at < 0 || at >= row_length(n)) return false;
  return sequence_code(n, row_length(n) + at) == read.bottom && sequence_code(n, at) == read.top;
}

// Every place the codes fit: one per book and column, with the kinds whose tapes reach it.
std::vector<NamedPlace> places_of(const std::vector<ColumnCodes>& run, const TapeHint& hint) {
  const std::int64_t span = run.back().offset;
  std::vector<NamedPlace> places;
  for (const auto& [size, book] : books_for(hint)) {
    for (const std::int64_t column : find_in_book(size, book.column_limit(), run)) {
      NamedPlace place{{}, size, column};
      for (const auto& [family, limit] : book.makers) {
        if (column + span < limit) place.families.push_back(family);
      }
      places.push_back(std::move(place));
    }
  }
  return places;
}

bool made_by(const NamedPlace& place, const std::shared_ptr<const TapeFamily>& family) {
  return std::find(place.families.begin(), place.families.end(), family) != place.families.end();
}

bool all_agree(const std::vector<ScaleLabel>& labels, const NamedPlace& place) {
  return std::all_of(labels.begin(), labels.end(),
                     [&](const ScaleLabel& label) { return label_agrees(label, place.first_column); });
}

TapePlace answer(const NamedPlace& place, const std::vector<ColumnCodes>& run, const TapeHint& hint) {
  TapePlace result;
  result.families = hint.named ? TapeFamilies{hint.named} : place.families;
  result.book_size = place.book_size;
  result.first_column = place.first_column;
  result.last_column = place.first_column + run.back().offset;
  result.first_metres = column_start_metres(result.first_column);
  result.last_metres = column_start_metres(result.last_column);
  std::size_t next = 0;
  for (std::int64_t offset = 0; offset <= run.back().offset; ++offset) {
    if (next < run.size() && run[next].offset == offset) {
      ++next;
    } else {
      result.unread_columns.push_back(place.first_column + offset);
    }
  }
  return result;
}

// Where the hint says the tape is: the places of the named tape's book inside it, or of the named kind.
class HintedPlaces {
 public:
  HintedPlaces(const TapeHint& hint, std::int64_t span) : hint_(hint), span_(span) {
    if (hint.tape) {
      book_ = hint.named->book_of(*hint.tape);
      first_ = column_index(hint.tape->start);
    }
  }

  // Of the named kind (in the named tape's book, when one is named), wherever in it.
  [[nodiscard]] bool in_named_book(const NamedPlace& place) const {
    if (!hint_.tape) return made_by(place, hint_.named);
    return place.book_size == book_.size;
  }

  [[nodiscard]] bool inside(const NamedPlace& place) const {
    if (!in_named_book(place)) return false;
    return !hint_.tape || (place.first_column >= first_ && place.first_column + span_ < book_.column_limit);
  }

  [[nodiscard]] std::vector<NamedPlace> in_named_book(const std::vector<NamedPlace>& places) const {
    std::vector<NamedPlace> found;
    for (const NamedPlace& place : places) {
      if (in_named_book(place)) found.push_back(place);
    }
    return found;
  }

  [[nodiscard]] std::string tape_text() const {
    return named_tape_text(*hint_.named, *hint_.tape, book_.size);
  }

 private:
  const TapeHint& hint_;
  const std::int64_t span_;
  FamilyBook book_;
  std::int64_t first_ = 0;
};

// The codes alone, where no label was read: the place must be the only one, and where the hint says.
TapePlace by_codes(const std::vector<ColumnCodes>& run, const std::vector<NamedPlace>& places,
                   const TapeHint& hint) {
  const std::string columns = columns_read_text(run.size());
  if (!hint.named) {
    if (places.size() == 1) return answer(places.front(), run, hint);
    throw ReadingRefused(places_text(columns, places));
  }
  const HintedPlaces hinted(hint, run.back().offset);
  const std::size_t inside =
      std::count_if(places.begin(), places.end(), [&](const NamedPlace& p) { return hinted.inside(p); });
  if (inside == 1 && places.size() == 1) return answer(places.front(), run, hint);
  if (hint.tape) {
    if (inside > 0) {
      // The places inside first: what the user named, then what fits as well.
      std::vector<NamedPlace> ordered;
      for (const NamedPlace& p : places) {
        if (hinted.inside(p)) ordered.push_back(p);
      }
      for (const NamedPlace& p : places) {
        if (!hinted.inside(p)) ordered.push_back(p);
      }
      throw ReadingRefused(also_elsewhere_on_tape_text(columns, hinted.tape_text(), ordered));
    }
    throw ReadingRefused(not_on_tape_text(columns, hinted.tape_text(), places));
  }
  const std::string kind(hint.named->name());
  if (inside > 0) {
    throw ReadingRefused(also_elsewhere_of_kind_text(columns, kind, places));
  }
  throw ReadingRefused(not_of_kind_text(columns, kind, places));
}

// The labels choose among the places the codes fit.
TapePlace by_labels(const std::vector<ColumnCodes>& run, const std::vector<ScaleLabel>& labels,
                    const std::vector<NamedPlace>& places, const TapeHint& hint) {
  std::vector<NamedPlace> agreeing;
  for (const NamedPlace& place : places) {
    if (all_agree(labels, place)) agreeing.push_back(place);
  }
  const std::int64_t first_label = labels.front().value_cm;
  if (agreeing.empty()) throw ReadingRefused(labels_disagree_text(first_label, places));
  if (agreeing.size() > 1) {
    throw ReadingRefused(labels_places_text(run.size(), agreeing));
  }
  const NamedPlace& settled = agreeing.front();
  if (hint.named) {
    const HintedPlaces hinted(hint, run.back().offset);
    if (!hinted.inside(settled)) {
      throw ReadingRefused(
          labels_contradict_hint_text(first_label, hint, hinted.in_named_book(places), settled));
    }
  }
  TapePlace place = answer(settled, run, hint);
  place.labels_agreeing = static_cast<std::int64_t>(labels.size());
  place.labels = labels;
  place.settled_by_labels = places.size() > 1;
  return place;
}

// The labels that witness, and those set aside: a label that agrees with no place the codes fit is a misread
// when other labels agree with a place and no other label agrees with it. Otherwise every label witnesses,
// and those the codes contradict refuse the photo in by_labels.
std::pair<std::vector<ScaleLabel>, std::vector<ScaleLabel>> witnesses(const std::vector<ScaleLabel>& labels,
                                                                      const std::vector<NamedPlace>& places) {
  std::vector<ScaleLabel> agreeing, strays;
  for (const ScaleLabel& label : labels) {
    const bool any = std::any_of(places.begin(), places.end(), [&](const NamedPlace& place) {
      return label_agrees(label, place.first_column);
    });
    (any ? agreeing : strays).push_back(label);
  }
  if (strays.empty() || agreeing.empty()) return {labels, {}};
  const auto lead = [](const ScaleLabel& label) { return label.value_cm - label.tick_mm / MM_PER_CM; };
  for (std::size_t i = 0; i < strays.size(); ++i) {
    for (std::size_t j = 0; j < strays.size(); ++j) {
      // Two labels read alike are no lone misread.
      if (i != j && std::abs(lead(strays[i]) - lead(strays[j])) <= LABEL_AGREEMENT_CM) return {labels, {}};
    }
  }
  return {agreeing, strays};
}

// A run that no book holds whole, taken as a wrong patch: one stretch of its columns (offsets) whose codes
// disagree with a place on which at least MIN_PATCH_SIDE columns on either side agree. Empty when there is
// none, or when places disagree on which columns those are.
std::vector<std::int64_t> wrong_patch(const std::vector<ColumnCodes>& run, const TapeHint& hint) {
  if (run.size() < 2 * MIN_PATCH_SIDE + 1) return {};
  const std::vector<ColumnCodes> head(run.begin(), run.begin() + MIN_PATCH_SIDE);
  std::vector<ColumnCodes> tail(run.end() - MIN_PATCH_SIDE, run.end());
  const std::int64_t tail_offset = tail.front().offset;
  for (ColumnCodes& read : tail) read.offset -= tail_offset;
  const std::vector<NamedPlace> heads = places_of(head, hint);
  const std::vector<NamedPlace> tails = places_of(tail, hint);
  std::optional<std::vector<std::int64_t>> found;
  for (const NamedPlace& h : heads) {
    for (const NamedPlace& t : tails) {
      if (t.book_size != h.book_size || t.first_column != h.first_column + tail_offset) continue;
      std::vector<std::size_t> wrong;
      for (std::size_t i = 0; i < run.size(); ++i) {
        if (!shows(h.book_size, h.first_column, run[i])) wrong.push_back(i);
      }
      // One stretch, with enough columns that agree before and after it.
      if (wrong.empty() || wrong.back() - wrong.front() + 1 != wrong.size() ||
          wrong.front() < MIN_PATCH_SIDE || run.size() - 1 - wrong.back() < MIN_PATCH_SIDE) {
        continue;
      }
      std::vector<std::int64_t> offsets;
      for (const std::size_t i : wrong) offsets.push_back(run[i].offset);
      if (found && *found != offsets) return {};
      found = offsets;
    }
  }
  return found.value_or(std::vector<std::int64_t>{});
}

}  // namespace

bool label_agrees(const ScaleLabel& label, std::int64_t first_column) {
  const std::int64_t tick_cm = COLUMN_CM * first_column + label.tick_mm / MM_PER_CM;
  return std::abs(label.value_cm - tick_cm) <= LABEL_AGREEMENT_CM;
}

TapePlace locate(const std::vector<ColumnCodes>& given, const std::vector<ScaleLabel>& given_labels,
                 const TapeHint& hint) {
  if (hint.tape) (void)hint.named->book_of(*hint.tape);  // a range no tape has: InvalidInput
  std::vector<ColumnCodes> run = given;
  std::sort(run.begin(), run.end(),
            [](const ColumnCodes& a, const ColumnCodes& b) { return a.offset < b.offset; });
  bool neighbours = false;
  for (std::size_t k = 1; k < run.size(); ++k) neighbours |= run[k].offset == run[k - 1].offset + 1;
  if (!neighbours) throw ReadingRefused(no_neighbours_text(run.size()));
  const std::int64_t first_offset = run.front().offset;
  for (ColumnCodes& read : run) read.offset -= first_offset;
  std::vector<ScaleLabel> labels = given_labels;
  for (ScaleLabel& label : labels) label.tick_mm -= first_offset * COLUMN_PITCH_WHOLE_MM;
  std::sort(labels.begin(), labels.end(),
            [](const ScaleLabel& a, const ScaleLabel& b) { return a.tick_mm < b.tick_mm; });

  std::vector<NamedPlace> places = places_of(run, hint);
  std::vector<std::int64_t> foreign;
  if (places.empty()) {
    foreign = wrong_patch(run, hint);
    const std::size_t columns = run.size();
    if (foreign.empty()) throw ReadingRefused(no_book_text(columns));
    std::erase_if(run, [&](const ColumnCodes& read) { return std::ranges::count(foreign, read.offset) > 0; });
    places = places_of(run, hint);
    if (places.empty()) throw ReadingRefused(no_book_text(columns));
  }
  const auto [witnessing, set_aside] = witnesses(labels, places);
  TapePlace place =
      witnessing.empty() ? by_codes(run, places, hint) : by_labels(run, witnessing, places, hint);
  place.labels_set_aside = set_aside;
  for (const std::int64_t offset : foreign) place.foreign_columns.push_back(place.first_column + offset);
  return place;
}

}  // namespace tape::reading
