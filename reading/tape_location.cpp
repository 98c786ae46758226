#include "tape_location.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "failures.h"
#include "number_text.h"
#include "reading_refused.h"
#include "tape_arithmetic.h"

namespace tape::reading {

namespace {

// Refusals list this many places at most, then how many there are in all.
constexpr std::size_t MAX_NAMED_PLACES = 6;

struct Book {
  std::int64_t size = 0;
  bool new_tape = false;
  std::int64_t column_limit = 0;  // columns [0, column_limit) are on tapes of this book
};

struct Place {
  Book book;
  std::int64_t first_column = 0;
};

// Every place in `book` where the run's columns show their codes. The run's first top code t stands in row
// 1 only where the pair sequence holds t: as the first of the pairs (t, j) and as the second of the pairs
// (i, t), n - 1 entries in all, each found in constant time.
void find_in_book(const Book& book, const std::vector<ColumnCodes>& run, std::vector<Place>& places) {
  const std::int64_t n = book.size;
  const std::int64_t row = row_length(n);
  const std::int64_t top = run.front().top;
  if (top < 1 || top > n) return;
  const std::int64_t span = run.back().offset;
  const auto try_column = [&](std::int64_t column) {
    if (column + span >= book.column_limit) return;
    for (const ColumnCodes& read : run) {
      const std::int64_t at = column + read.offset;
      if (sequence_code(n, row + at) != read.bottom || sequence_code(n, at) != read.top) return;
    }
    places.push_back({book, column});
  };
  // Entries grow with i, and the pairs (t, j) follow the pairs (i, t): stop at the end of row 1.
  for (std::int64_t i = 1; i < top; ++i) {
    const std::int64_t entry = pair_entry(n, i, top) + 1;
    if (entry >= row) return;
    try_column(entry);
  }
  for (std::int64_t j = top + 1; j <= n; ++j) {
    const std::int64_t entry = pair_entry(n, top, j);
    if (entry >= row) return;
    try_column(entry);
  }
}

std::string metres_of_column(std::int64_t column) {
  return fixed_text(static_cast<double>(COLUMN_CM * column) / m2cm, 2);
}

struct EndRange {
  double min = 0;
  double max = 0;
};

// The parent ends, typed with two decimals, whose book has `size` codes; for the books of tapes up to 4800 m,
// ends up to there.
EndRange parent_ends(std::int64_t size) {
  const auto book_of = [](std::int64_t cents) {
    return codebook_size_for_end(static_cast<double>(cents) / 100);
  };
  // Column e needs a book of n codes when (n - 1)(n - 2) / 2 < e <= n (n - 1) / 2, and e is 50 * end rounded
  // down; the loops settle the ends where the metres' doubles fall just below a whole column.
  std::int64_t low = 2 * ((size - 1) * (size - 2) / 2 + 1);
  while (low > 1 && book_of(low - 1) == size) --low;
  while (book_of(low) < size) ++low;
  std::int64_t high = 2 * row_length(size) + 1;
  while (book_of(high) > size) --high;
  const auto longest = static_cast<std::int64_t>(LONGEST_TAPE_METRES * 100);
  if (low <= longest) high = std::min(high, longest);
  return {static_cast<double>(low) / 100, static_cast<double>(high) / 100};
}

std::string place_text(const Place& place) {
  if (place.book.new_tape) return "新码带的 " + metres_of_column(place.first_column) + " m 处";
  const EndRange ends = parent_ends(place.book.size);
  return "码本 " + std::to_string(place.book.size) + " 的旧码带（母码带终点 " + fixed_text(ends.min, 2) +
         "–" + fixed_text(ends.max, 2) + " m）的 " + metres_of_column(place.first_column) + " m 处";
}

std::string places_text(const std::vector<Place>& places) {
  std::string text;
  for (std::size_t i = 0; i < places.size() && i < MAX_NAMED_PLACES; ++i) {
    if (i > 0) text += "；";
    text += place_text(places[i]);
  }
  if (places.size() > MAX_NAMED_PLACES) text += "；等共 " + std::to_string(places.size()) + " 处";
  return text;
}

bool any_old(const std::vector<Place>& places) {
  return std::any_of(places.begin(), places.end(), [](const Place& p) { return !p.book.new_tape; });
}

// What settles a choice between `places`: more columns always; the parent range where old tapes are among
// them.
std::string settle_text(const std::vector<Place>& places) {
  return any_old(places) ? "请拍下更长的一段码带（包含更多列），或给出母码带的起点和终点"
                         : "请拍下更长的一段码带（包含更多列）";
}

TapePlace answer(const Place& place, const std::vector<ColumnCodes>& run) {
  TapePlace result;
  result.new_tape = place.book.new_tape;
  result.book_size = static_cast<std::int32_t>(place.book.size);
  result.first_column = place.first_column;
  result.last_column = place.first_column + run.back().offset;
  result.first_metres = static_cast<double>(COLUMN_CM * result.first_column) / m2cm;
  result.last_metres = static_cast<double>(COLUMN_CM * result.last_column) / m2cm;
  std::size_t next = 0;
  for (std::int64_t offset = 0; offset <= run.back().offset; ++offset) {
    if (next < run.size() && run[next].offset == offset) {
      ++next;
    } else {
      result.unread_columns.push_back(place.first_column + offset);
    }
  }
  if (!place.book.new_tape) {
    const EndRange ends = parent_ends(place.book.size);
    result.parent_end_min = ends.min;
    result.parent_end_max = ends.max;
  }
  return result;
}

std::vector<Book> books_for(const TapeHint& hint) {
  std::vector<Book> books;
  const std::int64_t longest_column = column_index(LONGEST_TAPE_METRES);
  books.push_back({NEW_TAPE_BOOK, true, std::min(row_length(NEW_TAPE_BOOK), longest_column)});
  const std::int64_t largest_old = codebook_size_for_end(LONGEST_TAPE_METRES);
  for (std::int64_t n = 2; n <= largest_old; ++n)
    books.push_back({n, false, std::min(row_length(n), longest_column)});
  if (hint.kind == TapeHint::Kind::parent_range) {
    const std::int64_t named = codebook_size_for_end(hint.parent_end);
    if (named > largest_old)
      books.push_back({named, false, std::min(row_length(named), column_index(hint.parent_end))});
  }
  return books;
}

void check_hint(const TapeHint& hint) {
  if (hint.kind != TapeHint::Kind::parent_range) return;
  if (!std::isfinite(hint.parent_start) || !std::isfinite(hint.parent_end)) {
    throw InvalidInput("母码带的起点和终点必须是有限的数字");
  }
  if (hint.parent_start < 0) throw InvalidInput("母码带起点必须大于或等于零");
  if (hint.parent_end <= hint.parent_start) throw InvalidInput("母码带终点必须大于母码带起点");
  (void)codebook_size_for_end(hint.parent_end);  // throws for an end beyond any column
}

}  // namespace

TapePlace locate(const std::vector<ColumnCodes>& given, const TapeHint& hint) {
  check_hint(hint);
  std::vector<ColumnCodes> run = given;
  std::sort(run.begin(), run.end(),
            [](const ColumnCodes& a, const ColumnCodes& b) { return a.offset < b.offset; });
  bool neighbours = false;
  for (std::size_t k = 1; k < run.size(); ++k) neighbours |= run[k].offset == run[k - 1].offset + 1;
  if (!neighbours) {
    throw ReadingRefused(
        "只读出 " + std::to_string(run.size()) +
        " 列完整的码，且没有两列相邻：一列的两个码在码带上会重复出现，至少需要两列相邻的完整列。"
        "请拍下更长的一段码带，或换一处完好的地方拍");
  }
  const std::int64_t first_offset = run.front().offset;
  for (ColumnCodes& read : run) read.offset -= first_offset;

  std::vector<Place> places;
  for (const Book& book : books_for(hint)) find_in_book(book, run, places);
  const std::string columns_read = "读出的 " + std::to_string(run.size()) + " 列";
  if (places.empty()) {
    throw ReadingRefused(columns_read + "不符合任何码带的码本：照片中的码不是这里生成的码带，或有码读错了");
  }

  if (hint.kind == TapeHint::Kind::any) {
    if (places.size() == 1) return answer(places.front(), run);
    throw ReadingRefused(columns_read + "符合不止一处：" + places_text(places) + "。" + settle_text(places));
  }

  if (hint.kind == TapeHint::Kind::new_tape) {
    if (places.size() == 1 && places.front().book.new_tape) return answer(places.front(), run);
    const bool on_new =
        std::any_of(places.begin(), places.end(), [](const Place& p) { return p.book.new_tape; });
    if (on_new) {
      throw ReadingRefused(columns_read + "符合新码带，但也符合别处：" + places_text(places) + "。" +
                           settle_text(places));
    }
    throw ReadingRefused(columns_read + "不符合新码带，而符合：" + places_text(places) +
                         "。请确认这是哪种码带");
  }

  // A parent range: its book, at columns inside it; other books' places near the range count against it.
  const std::int64_t named = codebook_size_for_end(hint.parent_end);
  const std::int64_t range_first = column_index(hint.parent_start);
  const std::int64_t range_end = column_index(hint.parent_end);
  const std::int64_t doubt = column_index(PARENT_RANGE_DOUBT_METRES);
  const std::int64_t span = run.back().offset;
  const std::string range_text = "母码带 " + shortest_text(hint.parent_start) + "–" +
                                 shortest_text(hint.parent_end) + " m（码本 " + std::to_string(named) + "）";
  // A book that a parent end typed within the doubt would have made.
  const auto end_in_doubt = [&](const Book& book) {
    if (book.new_tape) return true;
    const EndRange ends = parent_ends(book.size);
    return ends.max >= hint.parent_end - PARENT_RANGE_DOUBT_METRES &&
           ends.min <= hint.parent_end + PARENT_RANGE_DOUBT_METRES;
  };
  std::vector<Place> inside, near;
  for (const Place& place : places) {
    const bool own_book = !place.book.new_tape && place.book.size == named;
    if (own_book && place.first_column >= range_first && place.first_column + span < range_end) {
      inside.push_back(place);
    } else if (place.first_column + span >= range_first - doubt && place.first_column < range_end + doubt &&
               end_in_doubt(place.book)) {
      near.push_back(place);
    }
  }
  if (inside.size() == 1 && near.empty()) return answer(inside.front(), run);
  if (!inside.empty()) {
    std::vector<Place> all = inside;
    all.insert(all.end(), near.begin(), near.end());
    throw ReadingRefused(columns_read + "在" + range_text + "上，但也符合别处：" + places_text(all) +
                         "。请拍下更长的一段码带（包含更多列），并核对母码带的起点和终点");
  }
  throw ReadingRefused(columns_read + "不在" + range_text + "上，而符合：" + places_text(places) +
                       "。请核对母码带的起点和终点");
}

}  // namespace tape::reading
