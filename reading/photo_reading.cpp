#include "photo_reading.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "homography.h"
#include "reading_refused.h"
#include "reading_text.h"
#include "scale_labels.h"
#include "tape_geometry.h"

namespace tape::reading {

namespace {

// Where the centres of a column's markers stand along the tape, from the column's start, and across it.
constexpr double MARKER_CENTRE_U_MM = GRID_LEFT_MM + CELL_MM / 2;
constexpr double TOP_CENTRE_V_MM = GRID_TOP_MM + CELL_MM / 2;

// Markers of one strip face the way it runs where they stand, within a few degrees (a strong keystone turns
// a marker's axis by up to about 15); a marker turned further belongs to something else.
constexpr double MAX_TURN_DEGREES = 35;
// How far along the strip a local fit reaches: a column farther than the nearest placed one by d columns
// counts with the weight exp(-d^2 / 2 sigma^2), and not at all beyond LOCAL_REACH sigmas. A few columns are
// as flat as tape lies: a hump of 12 mm over 80 mm, a curve of 5 m radius and a phone's lens bend tape over
// half a metre by millimetres, over 6 cm by a fraction of one.
constexpr double LOCAL_SIGMA = 1.5;
constexpr double LOCAL_REACH = 4;
// The mapping a photo's columns are outlined with holds closer to each column's own markers: a column on a
// hump lies in a plane of its own.
constexpr double OUTLINE_SIGMA = 0.7;
// Beyond the columns read the strip goes on as a wider fit of the last columns puts it.
constexpr double END_SIGMA = 4;
// A gap's width is told by a fit through this many columns on either side of it.
constexpr std::int64_t GAP_SIDE_COLUMNS = 3;
// A marker's partner and a column's neighbour stand where the marker's (the column's) own shape puts them,
// within this share of a marker's side: a fifth of a side is 3 mm, far from the 20 mm to the next place.
constexpr double PLACE_TOLERANCE = 0.2;
// How far a column may stand from a whole number of columns, and a marker from its row, once fitted.
constexpr double OFF_PITCH_TOLERANCE = 0.25;
constexpr double OFF_ROW_TOLERANCE_MM = 3;
// A marker off its row by up to this much, where no other strip could stand, is one whose corners were drawn
// wrong (by blur or a smudge beside it): left out as the fit's outliers are, rather than the photo refused.
constexpr double MISDRAWN_MM = 5;
// Runs this many columns or fewer from the columns already placed are placed by rounding; farther ones
// across a gap are placed by comparing fits.
constexpr double NEIGHBOUR_DISTANCE = 1.5;
// A fit's corner error (root mean square, in marker sides) above which it does not explain the markers, and
// how much worse than the best fit the next best must be for a gap's width to be sure.
constexpr double MAX_FIT_ERROR = 0.08;
constexpr double GAP_CERTAINTY_RATIO = 3;
// Markers whose corners the fit cannot explain that are left out, one at a time, before the strip is called
// not flat; never below this many markers.
constexpr int MAX_OUTLIERS = 2;
constexpr std::size_t MIN_MARKERS_LEFT = 6;
// Columns beyond the first and last read that are looked at again for markers a first look missed.
constexpr std::int64_t MAX_COLUMNS_BEYOND = 60;
// Largest corner error (in marker sides) of the final fit: more means the markers do not lie on one flat
// strip.
constexpr double MAX_CORNER_ERROR = 0.2;

// A marker with what the reading derives from its corners.
struct Seen {
  const Marker* marker = nullptr;
  cv::Point2d centre;  // where its diagonals cross: the square's centre under perspective too
  double side = 0;     // mean side, pixels
  Homography local;    // the unit square, in the marker's own axes, to the image
};

Seen seen_of(const Marker& marker) {
  Seen seen;
  seen.marker = &marker;
  std::vector<cv::Point2f> unit = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  std::vector<cv::Point2f> corners;
  for (const cv::Point2d& c : marker.corners) corners.emplace_back(c);
  seen.local = Homography(cv::getPerspectiveTransform(unit, corners));
  seen.centre = apply(seen.local, {0.5, 0.5});
  for (int k = 0; k < 4; ++k) seen.side += cv::norm(marker.corners[(k + 1) % 4] - marker.corners[k]) / 4;
  return seen;
}

cv::Point2d axis_of(const Marker& m) {
  const cv::Point2d x = (m.corners[1] - m.corners[0]) + (m.corners[2] - m.corners[3]);
  return x / std::max(cv::norm(x), 1e-12);
}

// Markers turned every which way (their axes cancel out) leave no direction to read along. Whether each
// faces the way the strip runs where it stands is checked as it is placed (Strip::check_facing): a strip
// laid round a curve turns along its length.
void check_facing(const std::vector<Seen>& seen) {
  cv::Point2d sum;
  for (const Seen& s : seen) sum += axis_of(*s.marker);
  if (!(cv::norm(sum) > 0.5 * static_cast<double>(seen.size()))) throw ReadingRefused(DIFFERENT_WAYS_TEXT);
}

// One marker's place in a group: columns from the group's first, and its row (0 top, 1 bottom; -1 for a
// lone marker until it is placed).
struct Part {
  std::size_t seen = 0;
  std::int64_t column = 0;
  int row = 0;
};

// Markers whose places relative to each other are known: a run of neighbouring columns, or a lone marker.
struct Group {
  std::vector<Part> parts;
  bool column_run = false;
  bool placed = false;
  std::int64_t shift = 0;  // the column, in the fit's numbering, of the group's first column
};

// The marker corners' places on the tape, for the marker at `column` and `row`: its own top-left,
// top-right, bottom-right and bottom-left.
std::array<cv::Point2d, 4> tape_corners(std::int64_t column, int row) {
  const double u = COLUMN_PITCH_MM * static_cast<double>(column) + GRID_LEFT_MM;
  const double v = GRID_TOP_MM + row * ROW_PITCH_MM;
  return {cv::Point2d(u, v), {u + CELL_MM, v}, {u + CELL_MM, v + CELL_MM}, {u, v + CELL_MM}};
}

// Pairs of markers, each a top marker and the marker one row pitch below it by both markers' own shapes.
std::vector<std::pair<std::size_t, std::size_t>> pair_columns(const std::vector<Seen>& seen) {
  const double step = ROW_PITCH_MM / CELL_MM;
  struct Candidate {
    double miss;
    std::size_t top, bottom;
  };
  std::vector<Candidate> candidates;
  for (std::size_t a = 0; a < seen.size(); ++a) {
    const cv::Point2d below = apply(seen[a].local, {0.5, 0.5 + step});
    for (std::size_t b = 0; b < seen.size(); ++b) {
      if (a == b) continue;
      const double miss_b = cv::norm(seen[b].centre - below) / seen[a].side;
      if (miss_b > PLACE_TOLERANCE) continue;
      const cv::Point2d above = apply(seen[b].local, {0.5, 0.5 - step});
      const double miss_a = cv::norm(seen[a].centre - above) / seen[b].side;
      if (miss_a > PLACE_TOLERANCE) continue;
      candidates.push_back({miss_a + miss_b, a, b});
    }
  }
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& x, const Candidate& y) { return x.miss < y.miss; });
  std::vector<bool> used(seen.size(), false);
  std::vector<std::pair<std::size_t, std::size_t>> columns;
  for (const Candidate& c : candidates) {
    if (used[c.top] || used[c.bottom]) continue;
    used[c.top] = used[c.bottom] = true;
    columns.emplace_back(c.top, c.bottom);
  }
  return columns;
}

// The mapping of one column alone, its first column at 0.
Homography column_fit(const std::vector<Seen>& seen, std::pair<std::size_t, std::size_t> column) {
  std::vector<cv::Point2d> tape, image;
  for (int row = 0; row < 2; ++row) {
    const Marker& m = *seen[row == 0 ? column.first : column.second].marker;
    const auto corners = tape_corners(0, row);
    tape.insert(tape.end(), corners.begin(), corners.end());
    image.insert(image.end(), m.corners.begin(), m.corners.end());
  }
  return fit_homography(tape, image);
}

// Columns joined into runs of neighbours: column b follows a when both put the edge between them at one
// place.
std::vector<Group> column_runs(const std::vector<Seen>& seen,
                               const std::vector<std::pair<std::size_t, std::size_t>>& columns) {
  std::vector<Homography> fits;
  for (const auto& column : columns) fits.push_back(column_fit(seen, column));
  // Where the two columns' own shapes put the edge between them, at the rows' middles: 10 mm from either's
  // markers, so that tape bent over a hump, whose columns' planes differ, still meets there.
  const auto miss = [&](std::size_t from, std::size_t to, double direction) {
    const double edge = direction > 0 ? COLUMN_PITCH_MM : 0;
    double worst = 0;
    for (int row = 0; row < 2; ++row) {
      const double v = TOP_CENTRE_V_MM + row * ROW_PITCH_MM;
      const cv::Point2d by_from = apply(fits[from], {edge, v});
      const cv::Point2d by_to = apply(fits[to], {edge - direction * COLUMN_PITCH_MM, v});
      const Seen& target = seen[row == 0 ? columns[to].first : columns[to].second];
      worst = std::max(worst, cv::norm(by_to - by_from) / target.side);
    }
    return worst;
  };
  struct Link {
    double miss;
    std::size_t from, to;
  };
  std::vector<Link> links;
  for (std::size_t a = 0; a < columns.size(); ++a) {
    for (std::size_t b = 0; b < columns.size(); ++b) {
      if (a == b) continue;
      const double forward = miss(a, b, 1);
      if (forward > PLACE_TOLERANCE) continue;
      const double back = miss(b, a, -1);
      if (back > PLACE_TOLERANCE) continue;
      links.push_back({forward + back, a, b});
    }
  }
  std::sort(links.begin(), links.end(), [](const Link& x, const Link& y) { return x.miss < y.miss; });
  constexpr std::size_t NONE = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> next(columns.size(), NONE), previous(columns.size(), NONE);
  for (const Link& link : links) {
    if (next[link.from] != NONE || previous[link.to] != NONE) continue;
    // Following the links from `to` must not come back to `from`.
    std::size_t walk = link.to;
    while (walk != NONE && walk != link.from) walk = next[walk];
    if (walk == link.from) continue;
    next[link.from] = link.to;
    previous[link.to] = link.from;
  }
  std::vector<Group> runs;
  for (std::size_t start = 0; start < columns.size(); ++start) {
    if (previous[start] != NONE) continue;
    Group run;
    run.column_run = true;
    std::int64_t column = 0;
    for (std::size_t at = start; at != NONE; at = next[at], ++column) {
      run.parts.push_back({columns[at].first, column, 0});
      run.parts.push_back({columns[at].second, column, 1});
    }
    runs.push_back(std::move(run));
  }
  return runs;
}

// The groups placed so far, and the strip they show: a homography fitted locally at each column through the
// placed markers of the columns nearest it, weighted by how near, so that the strip may bend along its
// length as tape laid by hand, a floor and a phone's lens bend it, while each stretch of a few columns is
// held to the shape of a flat one.
class Strip {
 public:
  explicit Strip(const std::vector<Seen>& seen) : seen_(seen) {}

  void place(Group& group, std::int64_t shift) {
    group.placed = true;
    group.shift = shift;
    for (const Part& part : group.parts) {
      const std::int64_t column = shift + part.column;
      if (!taken_.insert({column, part.row}).second) throw ReadingRefused(SAME_PLACE_TEXT);
      placed_[column].push_back({part.seen, part.row});
    }
    fits_.clear();
  }

  // The mapping from tape millimetres to the image at column `column` (any column, placed or not): fitted
  // through the corners of the placed columns nearest it, each weighted by how much farther it is than the
  // nearest, `sigma` columns dropping the weight to 0.6.
  [[nodiscard]] const Homography& fit_at(std::int64_t column, double sigma = LOCAL_SIGMA) const {
    const auto key = std::pair{column, sigma};
    if (const auto found = fits_.find(key); found != fits_.end()) return found->second;
    double nearest = std::numeric_limits<double>::infinity();
    for (const auto& [c, markers] : placed_) nearest = std::min(nearest, distance(c, column));
    std::vector<cv::Point2d> tape, image;
    std::vector<double> weights;
    for (const auto& [c, markers] : placed_) {
      const double beyond = distance(c, column) - nearest;
      if (beyond > LOCAL_REACH * sigma) continue;
      const double weight = std::exp(-beyond * beyond / (2 * sigma * sigma));
      for (const Placed& m : markers) add(m, c, weight, tape, image, weights);
    }
    return fits_.emplace(key, fit_homography(tape, image, weights)).first->second;
  }

  // Root-mean-square error, in marker sides, of `group`'s own corners near the placed columns, by a fit
  // through them and the placed columns nearest the group, with the group at `shift`; `near` its estimated
  // shift, which chooses the markers for every shift tried alike. The group's own: the placed corners, more,
  // would hide how badly a wrong shift bends the fit where the group is. Only those near the gap: a strip
  // bends over its length, and the gap's width is a matter of its two sides.
  [[nodiscard]] double error_with(const Group& group, std::int64_t shift, std::int64_t near) const {
    // The group's column nearest the placed ones, and the placed column nearest it.
    std::int64_t group_end = 0, placed_end = 0;
    double gap = std::numeric_limits<double>::infinity();
    for (const Part& part : group.parts) {
      for (const auto& [c, markers] : placed_) {
        const double d = distance(c, near + part.column);
        if (d < gap) {
          gap = d;
          group_end = part.column;
          placed_end = c;
        }
      }
    }
    std::vector<cv::Point2d> tape, image;
    std::vector<double> weights;
    for (const auto& [c, markers] : placed_) {
      if (distance(c, placed_end) > GAP_SIDE_COLUMNS) continue;
      for (const Placed& m : markers) add(m, c, 1, tape, image, weights);
    }
    const std::size_t own = tape.size();
    std::vector<double> sides;
    for (const Part& part : group.parts) {
      if (std::abs(part.column - group_end) > GAP_SIDE_COLUMNS) continue;
      add({part.seen, part.row}, shift + part.column, 1, tape, image, weights);
      sides.insert(sides.end(), 4, seen_[part.seen].side);
    }
    const Homography fit = fit_homography(tape, image);
    double sum = 0;
    for (std::size_t i = own; i < tape.size(); ++i) {
      const double miss = cv::norm(apply(fit, tape[i]) - image[i]) / sides[i - own];
      sum += miss * miss;
    }
    return std::sqrt(sum / static_cast<double>(tape.size() - own));
  }

  // The tape point, in mm, of an image point: by the fit at the placed column whose marker stands nearest
  // it in the image, then by the fit at the column that puts it at.
  [[nodiscard]] cv::Point2d on_tape(cv::Point2d image_point) const {
    double best = std::numeric_limits<double>::infinity();
    std::int64_t column = 0;
    for (const auto& [c, markers] : placed_) {
      for (const Placed& m : markers) {
        const double d = cv::norm(seen_[m.seen].centre - image_point);
        if (d < best) {
          best = d;
          column = c;
        }
      }
    }
    cv::Point2d tape = apply(fit_at(column).inv(), image_point);
    const auto there = static_cast<std::int64_t>(std::floor(tape.x / COLUMN_PITCH_MM));
    if (there != column) tape = apply(fit_at(there).inv(), image_point);
    return tape;
  }

  // Fractional column and row of a marker by the fit where it stands.
  [[nodiscard]] double column_of(const Seen& s) const {
    return (on_tape(s.centre).x - MARKER_CENTRE_U_MM) / COLUMN_PITCH_MM;
  }
  [[nodiscard]] double row_of(const Seen& s) const {
    return (on_tape(s.centre).y - TOP_CENTRE_V_MM) / ROW_PITCH_MM;
  }

  // Refuses a marker turned away from the way the strip runs where it stands.
  void check_facing(const Seen& s) const {
    const cv::Point2d tape = on_tape(s.centre);
    const Homography& fit = fit_at(static_cast<std::int64_t>(std::floor(tape.x / COLUMN_PITCH_MM)));
    cv::Point2d along = apply(fit, tape + cv::Point2d(1, 0)) - apply(fit, tape);
    along /= std::max(cv::norm(along), 1e-12);
    if (axis_of(*s.marker).dot(along) < std::cos(MAX_TURN_DEGREES * CV_PI / 180)) {
      throw ReadingRefused(DIFFERENT_WAYS_TEXT);
    }
  }

  // Columns from `column` to the nearest placed column.
  [[nodiscard]] double distance_to_placed(double column) const {
    const auto above = placed_.lower_bound(static_cast<std::int64_t>(std::ceil(column)));
    double best = std::numeric_limits<double>::infinity();
    if (above != placed_.end()) best = static_cast<double>(above->first) - column;
    if (above != placed_.begin())
      best = std::min(best, column - static_cast<double>(std::prev(above)->first));
    return best;
  }

  // Largest corner error, in marker sides, of the fit at each marker's column, and the marker (its index in
  // `seen`) it belongs to.
  [[nodiscard]] std::pair<double, std::size_t> worst_corner() const {
    std::pair<double, std::size_t> worst{0, 0};
    for (const auto& [c, markers] : placed_) {
      const Homography& fit = fit_at(c);
      for (const Placed& m : markers) {
        const auto corners = tape_corners(c, m.row);
        const Seen& s = seen_[m.seen];
        for (int k = 0; k < 4; ++k) {
          const double miss = cv::norm(apply(fit, corners[k]) - s.marker->corners[k]) / s.side;
          if (miss > worst.first) worst = {miss, m.seen};
        }
      }
    }
    return worst;
  }

  [[nodiscard]] std::int64_t first_column() const { return placed_.begin()->first; }
  [[nodiscard]] std::int64_t last_column() const { return placed_.rbegin()->first; }

 private:
  struct Placed {
    std::size_t seen = 0;
    int row = 0;
  };

  static double distance(std::int64_t a, std::int64_t b) { return static_cast<double>(std::abs(a - b)); }

  void add(const Placed& m, std::int64_t column, double weight, std::vector<cv::Point2d>& tape,
           std::vector<cv::Point2d>& image, std::vector<double>& weights) const {
    const auto corners = tape_corners(column, m.row);
    for (int k = 0; k < 4; ++k) {
      tape.push_back(corners[k]);
      image.push_back(seen_[m.seen].marker->corners[k]);
      weights.push_back(weight);
    }
  }

  const std::vector<Seen>& seen_;
  std::set<std::pair<std::int64_t, int>> taken_;        // (column, row) of every placed marker
  std::map<std::int64_t, std::vector<Placed>> placed_;  // the placed markers by column
  mutable std::map<std::pair<std::int64_t, double>, Homography> fits_;
};

void refuse_off_pitch(double off) { throw ReadingRefused(off_pitch_text(off)); }

void refuse_off_row(double off_mm) { throw ReadingRefused(off_row_text(off_mm)); }

// The marker `seen` (its index) stands `off_mm` off its row: misdrawn when that is little enough, which
// read_markers_leaving_out turns into leaving it out; off the strip otherwise.
// A lone marker, which makes no column and tells only where the strip runs, is left out however many are: on
// tape bent over a hump the fit beside it cannot say its row to a millimetre, and without it nothing is read
// that would not be otherwise.
struct Misdrawn {
  std::size_t seen = 0;
  double off_mm = 0;
  bool lone = false;
};

void refuse_off_row(double off_mm, std::size_t seen, bool lone = false) {
  if (off_mm <= MISDRAWN_MM) throw Misdrawn{seen, off_mm, lone};
  refuse_off_row(off_mm);
}

// Checks that the placed group's markers stand at whole columns and on their rows by the current fit.
void check_placed(const Strip& strip, const std::vector<Seen>& seen, const Group& group) {
  for (const Part& part : group.parts) {
    const double column = strip.column_of(seen[part.seen]);
    const double off = std::abs(column - static_cast<double>(group.shift + part.column));
    if (off > OFF_PITCH_TOLERANCE) refuse_off_pitch(off);
    const double off_row_mm = std::abs(strip.row_of(seen[part.seen]) - part.row) * ROW_PITCH_MM;
    if (off_row_mm > OFF_ROW_TOLERANCE_MM) refuse_off_row(off_row_mm, part.seen, !group.column_run);
  }
}

// Where the group stands by the current fit: its shift as a fraction, its distance in columns from the
// columns placed, and how far off its rows it stands, in rows (for a lone marker: its row as a fraction).
struct Estimate {
  double shift = 0;
  double distance = 0;
  double row = 0;
};

// By the parts of the group nearest the placed columns: the strip bends, and the fit tells the least where
// it reaches farthest.
Estimate estimate(const Strip& strip, const std::vector<Seen>& seen, const Group& group) {
  std::vector<double> columns, distances;
  for (const Part& part : group.parts) {
    columns.push_back(strip.column_of(seen[part.seen]));
    distances.push_back(strip.distance_to_placed(columns.back()));
  }
  Estimate e;
  e.distance = *std::min_element(distances.begin(), distances.end());
  int counted = 0;
  for (std::size_t i = 0; i < group.parts.size(); ++i) {
    if (distances[i] > e.distance + 0.5) continue;
    const Part& part = group.parts[i];
    e.shift += columns[i] - static_cast<double>(part.column);
    e.row += strip.row_of(seen[part.seen]) - std::max(part.row, 0);
    ++counted;
  }
  e.shift /= counted;
  e.row /= counted;
  return e;
}

// A lone marker goes to the row it stands nearest to; a marker off both rows is off the strip.
void settle_row(Group& lone, double row) {
  const double off_top = std::abs(row) * ROW_PITCH_MM;
  const double off_bottom = std::abs(row - 1) * ROW_PITCH_MM;
  if (std::min(off_top, off_bottom) > OFF_ROW_TOLERANCE_MM) {
    refuse_off_row(std::min(off_top, off_bottom), lone.parts.front().seen, true);
  }
  lone.parts.front().row = off_top <= off_bottom ? 0 : 1;
}

// `fit`, whose u counts from the column at `first_column`'s start, with u from the start of the column at
// offset 0 instead.
std::array<double, 9> shifted(const Homography& fit, std::int64_t first_column) {
  const Homography move(1, 0, COLUMN_PITCH_MM * static_cast<double>(first_column), 0, 1, 0, 0, 0, 1);
  const Homography h = fit * move;
  std::array<double, 9> rows{};
  for (int k = 0; k < 9; ++k) rows[static_cast<std::size_t>(k)] = h(k / 3, k % 3);
  return rows;
}

// The markers of the longest run of neighbouring columns alone: a strip's start, where the whole cannot be
// read yet.
std::vector<Marker> longest_run(const std::vector<Marker>& markers) {
  std::vector<Seen> seen;
  for (const Marker& marker : markers) seen.push_back(seen_of(marker));
  const auto columns = pair_columns(seen);
  if (columns.empty()) return {};
  const std::vector<Group> runs = column_runs(seen, columns);
  const auto longest = std::max_element(runs.begin(), runs.end(), [](const Group& a, const Group& b) {
    return a.parts.size() < b.parts.size();
  });
  std::vector<Marker> run;
  for (const Part& part : longest->parts) run.push_back(*seen[part.seen].marker);
  return run;
}

// Where the strip `photo` puts markers that `markers` lack: every marker place from the first column to the
// last the photo shows whole, beyond those read too, that no marker stands near.
std::vector<std::array<cv::Point2d, 4>> places_missed(const cv::Mat& image, const PhotoRead& photo,
                                                      const std::vector<Marker>& markers) {
  const auto quad = [&](std::int64_t column, int row) {
    std::array<cv::Point2d, 4> corners;
    const auto tape = tape_corners(column, row);
    for (int k = 0; k < 4; ++k) {
      const ImagePoint p = image_point(photo, tape[k].x, tape[k].y);
      corners[k] = {p.x, p.y};
    }
    return corners;
  };
  const auto shown = [&](const std::array<cv::Point2d, 4>& corners) {
    return std::all_of(corners.begin(), corners.end(), [&](const cv::Point2d& c) {
      return c.x >= 0 && c.y >= 0 && c.x < image.cols && c.y < image.rows;
    });
  };
  const auto taken = [&](const std::array<cv::Point2d, 4>& corners) {
    const cv::Point2d centre = (corners[0] + corners[1] + corners[2] + corners[3]) / 4;
    const double side = cv::norm(corners[1] - corners[0]);
    return std::any_of(markers.begin(), markers.end(),
                       [&](const Marker& m) { return cv::norm(m.centre - centre) < PLACE_TOLERANCE * side; });
  };
  std::vector<std::array<cv::Point2d, 4>> missed;
  // The marker places of `column`; false once the photo shows neither.
  const auto look_at = [&](std::int64_t column) {
    bool any_shown = false;
    for (const int row : {0, 1}) {
      const auto corners = quad(column, row);
      if (!shown(corners)) continue;
      any_shown = true;
      if (!taken(corners)) missed.push_back(corners);
    }
    return any_shown;
  };
  const std::int64_t last = photo.columns.back().codes.offset;
  for (std::int64_t column = 0; column <= last; ++column) (void)look_at(column);
  for (std::int64_t column = -1; column >= -MAX_COLUMNS_BEYOND && look_at(column); --column) {
  }
  for (std::int64_t column = last + 1; column <= last + MAX_COLUMNS_BEYOND && look_at(column); ++column) {
  }
  return missed;
}

// The strip `markers` show, with the markers a first look missed found where the strip puts them: small or
// blurred ones found again on enlarged crops. Where the markers first found cannot be read as one strip, the
// longest run of them shows where to look. Throws what reading the markers first found throws when the
// markers found then still cannot be read.
PhotoRead with_markers_missed(const cv::Mat& image, const std::vector<Marker>& markers) {
  std::optional<PhotoRead> first;
  std::exception_ptr refusal;
  try {
    first = read_markers(markers);
  } catch (const ReadingRefused&) {
    refusal = std::current_exception();
  }
  std::optional<PhotoRead> guide = first;
  if (!guide) {
    try {
      const std::vector<Marker> run = longest_run(markers);
      if (!run.empty()) guide = read_markers(run);
    } catch (const ReadingRefused&) {
      // No run to look from: the first refusal stands.
    }
  }
  if (!guide || image.empty()) {
    if (first) return *first;
    std::rethrow_exception(refusal);
  }
  const std::vector<Marker> more = detect_markers_near(image, places_missed(image, *guide, markers));
  if (more.empty()) {
    if (first) return *first;
    std::rethrow_exception(refusal);
  }
  std::vector<Marker> all = markers;
  all.insert(all.end(), more.begin(), more.end());
  try {
    return read_markers(all);
  } catch (const ReadingRefused&) {
    if (first) return *first;
    std::rethrow_exception(refusal);
  }
}

}  // namespace

ImagePoint image_point(const PhotoRead& photo, double u_mm, double v_mm) {
  const StripMapping& mapping = photo.mapping;
  const auto at = [&](const std::array<double, 9>& h) {
    const double w = h[6] * u_mm + h[7] * v_mm + h[8];
    return cv::Point2d((h[0] * u_mm + h[1] * v_mm + h[2]) / w, (h[3] * u_mm + h[4] * v_mm + h[5]) / w);
  };
  if (mapping.columns.empty()) return {};
  // Between the fits of the two columns whose centres u lies between, in proportion; beyond the first and
  // last centres, toward the fits that go on past the ends, over a column.
  const double t = u_mm / COLUMN_PITCH_MM - 0.5;
  const auto last = static_cast<double>(mapping.columns.size() - 1);
  const auto blend = [&](const std::array<double, 9>& a, const std::array<double, 9>& b, double f) {
    const cv::Point2d p = at(a) * (1 - f) + at(b) * f;
    return ImagePoint{p.x, p.y};
  };
  if (t <= 0) return blend(mapping.columns.front(), mapping.before, std::min(-t, 1.0));
  if (t >= last) return blend(mapping.columns.back(), mapping.after, std::min(t - last, 1.0));
  const auto k = static_cast<std::size_t>(t);
  return blend(mapping.columns[k], mapping.columns[k + 1], t - static_cast<double>(k));
}

ColumnOutline column_outline(const PhotoRead& photo, std::int64_t offset) {
  const double start = COLUMN_PITCH_MM * static_cast<double>(offset);
  const double end = start + COLUMN_PITCH_MM;
  const double top = GRID_TOP_MM - GAP_MM / 2;
  const double bottom = GRID_TOP_MM + ROW_PITCH_MM + CELL_MM + GAP_MM / 2;
  return {image_point(photo, start, top), image_point(photo, end, top), image_point(photo, end, bottom),
          image_point(photo, start, bottom)};
}

std::vector<ColumnCodes> column_codes(const PhotoRead& photo) {
  std::vector<ColumnCodes> codes;
  for (const ColumnRead& column : photo.columns) codes.push_back(column.codes);
  return codes;
}

std::vector<ScaleLabel> scale_labels(const PhotoRead& photo) {
  std::vector<ScaleLabel> labels;
  for (const LabelRead& label : photo.labels) {
    if (label.confident) labels.push_back({label.tick_mm, label.value_cm});
  }
  return labels;
}

PhotoRead read_photo(const cv::Mat& image) { return read_photo(image, detect_markers_any_scale(image)); }

PhotoRead read_photo(const cv::Mat& image, const std::vector<Marker>& markers) {
  PhotoRead photo = with_markers_missed(image, markers);
  LabelReading labels = read_labels(image, photo, process_digit_reader());
  photo.labels = std::move(labels.labels);
  photo.labels_note = std::move(labels.note);
  return photo;
}

namespace {

// read_markers, leaving out up to `outliers_left` markers the fit through the others cannot explain.
PhotoRead read_markers_once(const std::vector<Marker>& markers, int outliers_left);

// Markers misdrawn or whose corners the fit cannot explain (read_markers_once throws Misdrawn or leaves them
// out itself), left out one at a time while `outliers_left` and enough markers are left.
PhotoRead read_markers_leaving_out(const std::vector<Marker>& markers, int outliers_left) {
  try {
    return read_markers_once(markers, outliers_left);
  } catch (const Misdrawn& misdrawn) {
    const int left = misdrawn.lone ? outliers_left : outliers_left - 1;
    if (left < 0 || markers.size() <= MIN_MARKERS_LEFT) refuse_off_row(misdrawn.off_mm);
    std::vector<Marker> others = markers;
    others.erase(others.begin() + static_cast<std::ptrdiff_t>(misdrawn.seen));
    return read_markers_leaving_out(others, left);
  }
}

// Pairing: the seen markers as groups, each a run of whole columns or a lone marker whose partner is unread;
// how many are lone.
std::vector<Group> pair_into_groups(const std::vector<Seen>& seen, int& lone) {
  const auto columns = pair_columns(seen);
  if (columns.empty()) throw ReadingRefused(NO_COLUMN_TEXT);
  std::vector<Group> groups = column_runs(seen, columns);
  std::vector<bool> in_column(seen.size(), false);
  for (const auto& [top, bottom] : columns) in_column[top] = in_column[bottom] = true;
  lone = 0;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    if (in_column[i]) continue;
    Group group;
    group.parts.push_back({i, 0, -1});
    groups.push_back(std::move(group));
    ++lone;
  }
  return groups;
}

// The unplaced group nearest the placed columns, so that each step reaches as little beyond them as it can;
// `best` tells where it would go.
Group& nearest_group(const Strip& strip, const std::vector<Seen>& seen, std::vector<Group>& groups,
                     Estimate& best) {
  Group* next = nullptr;
  for (Group& group : groups) {
    if (group.placed) continue;
    const Estimate e = estimate(strip, seen, group);
    if (next == nullptr || e.distance < best.distance ||
        (e.distance == best.distance && group.parts.size() > next->parts.size())) {
      next = &group;
      best = e;
    }
  }
  return *next;
}

// A run of columns must lie on the rows the strip has there; a lone marker takes the row it is nearer.
void settle_rows(const Strip& strip, const std::vector<Seen>& seen, Group& group, const Estimate& best) {
  if (!group.column_run) {
    settle_row(group, best.row);
    return;
  }
  if (std::abs(best.row) * ROW_PITCH_MM <= OFF_ROW_TOLERANCE_MM) return;
  // A single column off its rows: the one of its markers farther off them.
  if (group.parts.size() != 2) refuse_off_row(std::abs(best.row) * ROW_PITCH_MM);
  const auto off = [&](const Part& part) { return std::abs(strip.row_of(seen[part.seen]) - part.row); };
  const Part& worse = off(group.parts[0]) > off(group.parts[1]) ? group.parts[0] : group.parts[1];
  refuse_off_row(std::abs(best.row) * ROW_PITCH_MM, worse.seen);
}

// How many columns along the strip the group stands from the placed ones: beside them, a whole number of
// pitches; across a gap, the one width that the fit tells apart from a column more or less.
std::int64_t settle_shift(const Strip& strip, const Group& group, const Estimate& best) {
  auto shift = static_cast<std::int64_t>(std::llround(best.shift));
  if (best.distance <= NEIGHBOUR_DISTANCE) {
    if (std::abs(best.shift - static_cast<double>(shift)) > OFF_PITCH_TOLERANCE) {
      refuse_off_pitch(std::abs(best.shift - static_cast<double>(shift)));
    }
    return shift;
  }
  std::vector<std::pair<double, std::int64_t>> fits;
  for (const std::int64_t s : {shift - 1, shift, shift + 1})
    fits.emplace_back(strip.error_with(group, s, shift), s);
  std::sort(fits.begin(), fits.end());
  // No whole number of columns explains the markers as one flat strip; or more than one does.
  if (fits[0].first > MAX_FIT_ERROR) throw ReadingRefused(NOT_FLAT_TEXT);
  if (fits[1].first < GAP_CERTAINTY_RATIO * fits[0].first) throw ReadingRefused(UNSURE_GAP_TEXT);
  return fits[0].second;
}

// Placing: the longest run first, the widest base to measure the pitch and the perspective from, then the
// nearest group at a time.
void place_groups(Strip& strip, const std::vector<Seen>& seen, std::vector<Group>& groups) {
  const auto columns_in = [](const Group& g) { return g.column_run ? g.parts.size() : 0; };
  const auto longest = std::max_element(groups.begin(), groups.end(), [&](const Group& a, const Group& b) {
    return columns_in(a) < columns_in(b);
  });
  strip.place(*longest, 0);
  for (std::size_t placed = 1; placed < groups.size(); ++placed) {
    Estimate best;
    Group& next = nearest_group(strip, seen, groups, best);
    for (const Part& part : next.parts) strip.check_facing(seen[part.seen]);
    settle_rows(strip, seen, next, best);
    strip.place(next, settle_shift(strip, next, best));
    check_placed(strip, seen, next);
  }
  for (const Group& group : groups) check_placed(strip, seen, group);
}

// What the placed groups read: each column's codes from the first along the tape, its outline, and the
// columns between them that nothing was read in.
PhotoRead gather_columns(const Strip& strip, const std::vector<Seen>& seen, const std::vector<Group>& groups,
                         int lone) {
  std::map<std::int64_t, ColumnCodes> read;
  for (const Group& group : groups) {
    if (!group.column_run) continue;
    for (std::size_t i = 0; i + 1 < group.parts.size(); i += 2) {
      const std::int64_t column = group.shift + group.parts[i].column;
      read[column] = {column, seen[group.parts[i].seen].marker->id, seen[group.parts[i + 1].seen].marker->id};
    }
  }
  const std::int64_t first = read.begin()->first;
  PhotoRead photo;
  photo.lone_markers = lone;
  for (std::int64_t column = first; column <= read.rbegin()->first; ++column) {
    photo.mapping.columns.push_back(shifted(strip.fit_at(column, OUTLINE_SIGMA), first));
  }
  photo.mapping.before = shifted(strip.fit_at(first - 1, END_SIGMA), first);
  photo.mapping.after = shifted(strip.fit_at(read.rbegin()->first + 1, END_SIGMA), first);
  for (auto& [column, codes] : read) {
    codes.offset = column - first;
    photo.columns.push_back({codes, column_outline(photo, codes.offset)});
  }
  for (std::int64_t offset = 0; offset < photo.columns.back().codes.offset; ++offset) {
    if (!read.contains(first + offset)) photo.unread_offsets.push_back(offset);
  }
  return photo;
}

PhotoRead read_markers_once(const std::vector<Marker>& markers, int outliers_left) {
  if (markers.empty()) throw ReadingRefused(NO_MARKERS_TEXT);
  std::vector<Seen> seen;
  for (const Marker& marker : markers) seen.push_back(seen_of(marker));
  check_facing(seen);
  int lone = 0;
  std::vector<Group> groups = pair_into_groups(seen, lone);
  Strip strip(seen);
  place_groups(strip, seen, groups);
  const auto [worst, owner] = strip.worst_corner();
  if (worst > MAX_CORNER_ERROR) {
    // One marker whose corners the fit through all the others cannot explain (its corners drawn by a smudge
    // or a blurred neighbour) is read as unread: the damage's, never a place's.
    if (outliers_left == 0 || markers.size() <= MIN_MARKERS_LEFT) throw ReadingRefused(NOT_FLAT_TEXT);
    std::vector<Marker> others;
    for (std::size_t i = 0; i < markers.size(); ++i) {
      if (i != owner) others.push_back(markers[i]);
    }
    return read_markers_leaving_out(others, outliers_left - 1);
  }
  return gather_columns(strip, seen, groups, lone);
}

}  // namespace

PhotoRead read_markers(const std::vector<Marker>& markers) {
  return read_markers_leaving_out(markers, MAX_OUTLIERS);
}

}  // namespace tape::reading
