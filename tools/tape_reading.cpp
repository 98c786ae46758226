#include "tape_reading.h"

#include <algorithm>
#include <cmath>
#include <opencv2/aruco.hpp>
#include <opencv2/imgproc.hpp>
#include <string>

#include "number_text.h"

namespace tape::reading {

namespace {

// A 2 cm column (and the 2 cm between the two rows' centres) over a 1.5 cm marker.
constexpr double PITCH_PER_SIDE = 4.0 / 3.0;
// How far, in pitches, a marker may sit from where its column or row puts it: loose enough for a photo's
// slight perspective, far tighter than the half pitch at which it would belong to a neighbour.
constexpr double PLACE_TOLERANCE = 0.25;
// Markers of one strip face the same way; a few degrees of skew come from perspective and corner noise.
constexpr double MAX_SKEW_DEGREES = 15;
// Smallest marker side, in pixels, the detector can still decode six bits from.
constexpr double MIN_READABLE_SIDE = 12;
// Images are halved for detection until their long side falls below this.
constexpr int MIN_LEVEL_SIDE = 1000;

constexpr char DIFFERENT_WAYS[] = "the markers face different ways: photograph one strip of tape, lying flat";

cv::Mat grey_of(const cv::Mat& image) {
  if (image.channels() == 1) return image;
  cv::Mat grey;
  cv::cvtColor(image, grey, image.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
  return grey;
}

double side_of(const Marker& marker) {
  double sum = 0;
  for (int i = 0; i < 4; ++i) sum += cv::norm(marker.corners[(i + 1) % 4] - marker.corners[i]);
  return sum / 4;
}

struct Placed {
  const Marker* marker;
  double u;  // along the tape
  double v;  // across the tape, downward
  double side;
};

struct Column {
  double u, v, side;
  int top, bottom;
};

}  // namespace

std::vector<Marker> detect_markers(const cv::Mat& image, double min_side, double max_side) {
  const cv::Mat grey = grey_of(image);
  const double longest = std::max(grey.cols, grey.rows);
  auto params = cv::aruco::DetectorParameters::create();
  // The detector bounds marker perimeters relative to the image's longest side; its default lower bound (3 %)
  // drops every marker of a long strip.
  params->minMarkerPerimeterRate = 4 * min_side / longest;
  params->maxMarkerPerimeterRate = 4 * max_side / longest;
  params->cornerRefinementMethod = cv::aruco::CORNER_REFINE_SUBPIX;
  std::vector<std::vector<cv::Point2f>> corners;
  std::vector<int> ids;
  cv::aruco::detectMarkers(grey, cv::aruco::getPredefinedDictionary(cv::aruco::DICT_6X6_1000), corners, ids,
                           params);
  std::vector<Marker> markers(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    markers[i].id = ids[i];
    for (int k = 0; k < 4; ++k) {
      markers[i].corners[k] = corners[i][k];
      markers[i].centre += markers[i].corners[k] / 4;
    }
  }
  return markers;
}

std::vector<Marker> detect_markers_any_scale(const cv::Mat& image) {
  cv::Mat level = grey_of(image);
  double factor = 1;  // pixels of `image` per pixel of `level`
  std::vector<Marker> best;
  while (std::min(level.cols, level.rows) > 2 * MIN_READABLE_SIDE) {
    std::vector<Marker> found = detect_markers(level, MIN_READABLE_SIDE, std::min(level.cols, level.rows));
    if (found.size() > best.size()) {
      for (Marker& marker : found) {
        marker.centre = {};
        for (cv::Point2d& corner : marker.corners) {
          // Pixel centres: pixel x of the level covers pixels factor * x .. factor * (x + 1) of the image.
          corner = (corner + cv::Point2d(0.5, 0.5)) * factor - cv::Point2d(0.5, 0.5);
          marker.centre += corner / 4;
        }
      }
      best = std::move(found);
    }
    if (std::max(level.cols, level.rows) < MIN_LEVEL_SIDE) break;
    cv::resize(level, level, cv::Size(level.cols / 2, level.rows / 2), 0, 0, cv::INTER_AREA);
    factor *= 2;
  }
  return best;
}

std::vector<ColumnRead> group_columns(const std::vector<Marker>& markers) {
  if (markers.empty()) throw ReadingFailure("no code markers found in the image");

  // The tape runs along the markers' own x axes.
  cv::Point2d axis;
  for (const Marker& m : markers) {
    const cv::Point2d x = (m.corners[1] - m.corners[0]) + (m.corners[2] - m.corners[3]);
    axis += x / cv::norm(x);
  }
  // Markers turned every which way (their axes cancel out) leave no direction to read along.
  if (!(cv::norm(axis) > 0.5 * static_cast<double>(markers.size()))) throw ReadingFailure(DIFFERENT_WAYS);
  axis /= cv::norm(axis);
  const cv::Point2d down(-axis.y, axis.x);
  std::vector<Placed> placed;
  for (const Marker& m : markers) {
    const cv::Point2d x = (m.corners[1] - m.corners[0]) + (m.corners[2] - m.corners[3]);
    if (x.dot(axis) / cv::norm(x) < std::cos(MAX_SKEW_DEGREES * CV_PI / 180)) {
      throw ReadingFailure(DIFFERENT_WAYS);
    }
    placed.push_back({&m, m.centre.dot(axis), m.centre.dot(down), side_of(m)});
  }
  std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.u < b.u; });

  // A top marker's partner sits one pitch below it.
  std::vector<Column> columns;
  std::vector<bool> used(placed.size(), false);
  for (std::size_t i = 0; i < placed.size(); ++i) {
    if (used[i]) continue;
    std::size_t partner = placed.size();
    double best_miss = 0;
    for (std::size_t j = 0; j < placed.size(); ++j) {
      if (j == i || used[j]) continue;
      const double pitch = PITCH_PER_SIDE * (placed[i].side + placed[j].side) / 2;
      const double du = placed[j].u - placed[i].u;
      const double dv = placed[j].v - placed[i].v - pitch;
      if (std::abs(du) > PLACE_TOLERANCE * pitch || std::abs(dv) > PLACE_TOLERANCE * pitch) continue;
      const double miss = std::hypot(du, dv);
      if (partner == placed.size() || miss < best_miss) {
        partner = j;
        best_miss = miss;
      }
    }
    if (partner == placed.size()) continue;
    used[i] = used[partner] = true;
    const Placed& top = placed[i];
    const Placed& bottom = placed[partner];
    columns.push_back(
        {(top.u + bottom.u) / 2, top.v, (top.side + bottom.side) / 2, top.marker->id, bottom.marker->id});
  }
  std::sort(columns.begin(), columns.end(), [](const Column& a, const Column& b) { return a.u < b.u; });

  std::vector<ColumnRead> reads;
  for (std::size_t k = 0; k < columns.size(); ++k) {
    std::int64_t offset = 0;
    if (k > 0) {
      // Step from the previous column with the local pitch, so that perspective across the image does not add
      // up.
      const Column& before = columns[k - 1];
      const Column& here = columns[k];
      const double pitch = PITCH_PER_SIDE * (before.side + here.side) / 2;
      if (std::abs(here.v - before.v) > PLACE_TOLERANCE * pitch) {
        throw ReadingFailure("the columns do not lie in one line: photograph one strip of tape");
      }
      const double steps = (here.u - before.u) / pitch;
      const double whole = std::round(steps);
      if (whole < 1 || std::abs(steps - whole) > PLACE_TOLERANCE) {
        throw ReadingFailure("two columns stand " + tape::fixed_text(steps, 2) +
                             " column widths apart: the markers do not lie on one strip at the 2 cm pitch");
      }
      offset = reads.back().offset + static_cast<std::int64_t>(whole);
    }
    reads.push_back({offset, columns[k].top, columns[k].bottom});
  }
  return reads;
}

Location locate(const std::vector<ColumnRead>& columns, const CodeRows& book) {
  bool have_neighbours = false;
  for (std::size_t k = 1; k < columns.size(); ++k) {
    if (columns[k].offset == columns[k - 1].offset + 1) have_neighbours = true;
  }
  if (!have_neighbours) {
    throw ReadingFailure("fewer than two adjacent readable columns (" + std::to_string(columns.size()) +
                         " column(s) with both markers read): one column's codes repeat along a tape, two "
                         "neighbouring columns' do not");
  }

  const auto length = static_cast<std::int64_t>(book.row1.size());
  const std::int64_t span = columns.back().offset + 1;
  std::vector<std::int64_t> matches;
  std::size_t most_agreeing = 0;
  for (std::int64_t start = 0; start + span <= length; ++start) {
    std::size_t agreeing = 0;
    for (const ColumnRead& column : columns) {
      const auto at = static_cast<std::size_t>(start + column.offset);
      if (book.row1[at] == column.top && book.row2[at] == column.bottom) ++agreeing;
    }
    most_agreeing = std::max(most_agreeing, agreeing);
    if (agreeing == columns.size()) matches.push_back(start);
  }
  if (matches.empty()) {
    throw ReadingFailure("the " + std::to_string(columns.size()) +
                         " columns read contradict the code book: at most " + std::to_string(most_agreeing) +
                         " of them agree at any place (is it the right code book?)");
  }
  if (matches.size() > 1) {
    throw ReadingFailure("the columns read fit the code book at columns " + std::to_string(matches[0]) +
                         " and " + std::to_string(matches[1]) + ": photograph more columns");
  }
  return {matches.front(), static_cast<std::int64_t>(columns.size())};
}

}  // namespace tape::reading
