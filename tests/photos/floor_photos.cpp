#include "floor_photos.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <vector>

#include "tape_geometry.h"

namespace tape::test_photos {

namespace {

constexpr double FLOOR_GREY = 105;
constexpr double INNER_HEIGHT_MM = mm_of_px(FRAME_INNER_HEIGHT_PX);
constexpr double MIDDLE_V_MM = INNER_HEIGHT_MM / 2;
// The floor's plan is tabulated this finely and this far beyond the strip's ends.
constexpr double STEP_MM = 0.25;
constexpr double BEYOND_MM = 3000;
// Photo pixels between the points where the way back to the drawing is worked out exactly; between them it
// is interpolated (the mapping is smooth on that scale).
constexpr int GRID_PX = 4;

struct Vec3 {
  double x = 0, y = 0, z = 0;
};
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(double k, Vec3 a) { return {k * a.x, k * a.y, k * a.z}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 unit(Vec3 a) { return (1 / std::sqrt(dot(a, a))) * a; }

// The strip's centre line on the floor, by its length t in the floor's plan from the start of the stretch's
// first column: where it stands, which way it runs, how high the floor is; and the tape's own length along
// it, which the hump makes longer than the plan's.
class Floor {
 public:
  Floor(const Lay& lay, double length_mm) : first_(-BEYOND_MM) {
    const auto count = static_cast<std::size_t>((length_mm + 2 * BEYOND_MM) / STEP_MM) + 1;
    const double middle = length_mm / 2;
    const double bend_from = length_mm / 4, bend_span = length_mm / 2;
    const double hump_from = lay.hump_at * length_mm;
    std::vector<double> curvature(count), slope(count);
    heights_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      const double t = at(i);
      double k = lay.curve_radius_mm > 0 ? 1 / lay.curve_radius_mm : 0;
      if (lay.bend_radius_mm > 0 && t > bend_from && t < bend_from + bend_span) {
        const double s = std::sin(CV_PI * (t - bend_from) / bend_span);
        k += s * s / lay.bend_radius_mm;
      }
      curvature[i] = k;
      const double h = t - hump_from;
      if (lay.hump_height_mm > 0 && h > 0 && h < lay.hump_length_mm) {
        const double phase = 2 * CV_PI * h / lay.hump_length_mm;
        heights_[i] = lay.hump_height_mm / 2 * (1 - std::cos(phase));
        slope[i] = lay.hump_height_mm / 2 * std::sin(phase) * 2 * CV_PI / lay.hump_length_mm;
      }
    }
    // Heading, place and the tape's own length, from the middle (heading 0, at the origin) outward.
    headings_.assign(count, 0);
    places_.assign(count, cv::Point2d());
    lengths_.assign(count, 0);
    const auto mid = static_cast<std::size_t>(std::lround((middle - first_) / STEP_MM));
    for (std::size_t i = mid + 1; i < count; ++i) step(i - 1, i, curvature, slope);
    for (std::size_t i = mid; i-- > 0;) step(i + 1, i, curvature, slope);
    // The tape's length counts from t = 0 (the stretch's first column), where no hump stands.
    const double at_zero = length_of(0);
    for (double& s : lengths_) s -= at_zero;
  }

  [[nodiscard]] double at(std::size_t i) const { return first_ + STEP_MM * static_cast<double>(i); }

  // Interpolated in the table at plan length t (held at its ends).
  [[nodiscard]] cv::Point2d place(double t) const {
    const auto [i, f] = index(t);
    const double heading = lerp(headings_, i, f);
    const cv::Point2d p = places_[i] * (1 - f) + places_[i + 1] * f;
    const double beyond = std::clamp(t, at(0), at(places_.size() - 1));
    return p + (t - beyond) * cv::Point2d(std::cos(heading), std::sin(heading));
  }
  [[nodiscard]] double heading(double t) const {
    const auto [i, f] = index(t);
    return lerp(headings_, i, f);
  }
  [[nodiscard]] double height(double t) const {
    const auto [i, f] = index(t);
    return lerp(heights_, i, f);
  }
  [[nodiscard]] double length_of(double t) const {
    const auto [i, f] = index(t);
    return lerp(lengths_, i, f) + (t - std::clamp(t, at(0), at(lengths_.size() - 1)));
  }
  // The plan length at the tape's own length u.
  [[nodiscard]] double plan_of(double u) const {
    const auto it = std::lower_bound(lengths_.begin(), lengths_.end(), u);
    if (it == lengths_.begin()) return at(0) + (u - lengths_.front());
    if (it == lengths_.end()) return at(lengths_.size() - 1) + (u - lengths_.back());
    const auto i = static_cast<std::size_t>(it - lengths_.begin()) - 1;
    const double f = (u - lengths_[i]) / (lengths_[i + 1] - lengths_[i]);
    return at(i) + STEP_MM * f;
  }

  // The floor point of tape point (u, v): the tape follows the floor's plan and its height, its top edge
  // (small v) to the centre line's left.
  [[nodiscard]] Vec3 point(double u, double v) const {
    const double t = plan_of(u);
    const double a = heading(t);
    const cv::Point2d p = place(t) - (v - MIDDLE_V_MM) * cv::Point2d(-std::sin(a), std::cos(a));
    return {p.x, p.y, height(t)};
  }

  // The tape point (u, v) whose floor point lies under `q` in the plan, and the floor's height there.
  struct Under {
    double u = 0, v = 0, height = 0;
  };
  [[nodiscard]] Under under(cv::Point2d q, double& t) const {
    for (int k = 0; k < 8; ++k) {
      const double a = heading(t);
      const double along = (q - place(t)).dot(cv::Point2d(std::cos(a), std::sin(a)));
      t += along;
      if (std::abs(along) < 1e-4) break;
    }
    const double a = heading(t);
    const double across = (q - place(t)).dot(cv::Point2d(-std::sin(a), std::cos(a)));
    return {length_of(t), MIDDLE_V_MM - across, height(t)};
  }

 private:
  [[nodiscard]] std::pair<std::size_t, double> index(double t) const {
    const double x = std::clamp((t - first_) / STEP_MM, 0.0, static_cast<double>(headings_.size() - 2));
    const auto i = static_cast<std::size_t>(x);
    return {i, x - static_cast<double>(i)};
  }
  static double lerp(const std::vector<double>& values, std::size_t i, double f) {
    return values[i] * (1 - f) + values[i + 1] * f;
  }
  void step(std::size_t from, std::size_t to, const std::vector<double>& curvature,
            const std::vector<double>& slope) {
    const double dt = to > from ? STEP_MM : -STEP_MM;
    headings_[to] = headings_[from] + dt * (curvature[from] + curvature[to]) / 2;
    const double a = (headings_[from] + headings_[to]) / 2;
    places_[to] = places_[from] + dt * cv::Point2d(std::cos(a), std::sin(a));
    const double s = (slope[from] + slope[to]) / 2;
    lengths_[to] = lengths_[from] + dt * std::sqrt(1 + s * s);
  }

  double first_;
  std::vector<double> headings_, heights_, lengths_;
  std::vector<cv::Point2d> places_;
};

// The phone: where it stands, which way it looks, its lens.
struct Pose {
  Vec3 origin, right, down, forward;
  double focal = 0, k1 = 0;
  cv::Point2d centre;

  [[nodiscard]] std::optional<cv::Point2d> project(Vec3 p) const {
    const Vec3 d = p - origin;
    const double z = dot(d, forward);
    if (!(z > 1)) return std::nullopt;
    const double x = dot(d, right) / z, y = dot(d, down) / z;
    const double r2 = x * x + y * y;
    const double bend = 1 + k1 * r2;
    if (!(bend > 0.2)) return std::nullopt;
    return centre + focal * bend * cv::Point2d(x, y);
  }

  // The ray through photo pixel p.
  [[nodiscard]] Vec3 ray(cv::Point2d p) const {
    const cv::Point2d d = (p - centre) / focal;
    cv::Point2d x = d;
    for (int k = 0; k < 20; ++k) x = d / (1 + k1 * x.dot(x));
    return x.x * right + x.y * down + forward;
  }
};

Pose pose_of(const PhoneCamera& camera, Vec3 aim, double distance) {
  Pose pose;
  const double tilt = camera.tilt_degrees * CV_PI / 180;
  const double facing = camera.facing_degrees * CV_PI / 180;
  const double roll = camera.roll_degrees * CV_PI / 180;
  pose.forward = {std::cos(facing) * std::sin(tilt), std::sin(facing) * std::sin(tilt), -std::cos(tilt)};
  const Vec3 right{std::sin(facing), -std::cos(facing), 0};
  const Vec3 down = cross(pose.forward, right);
  pose.right = std::cos(roll) * right + std::sin(roll) * down;
  pose.down = unit(cross(pose.forward, pose.right));
  pose.origin = aim - distance * pose.forward;
  pose.focal = camera.focal_px;
  pose.k1 = camera.k1;
  pose.centre = {(camera.size.width - 1) / 2.0, (camera.size.height - 1) / 2.0};
  return pose;
}

// The camera `camera` describes, with the floor point it aims at.
Pose place_camera(const PhoneCamera& camera, const Floor& floor, double length_mm) {
  const Vec3 middle = floor.point(length_mm / 2, MIDDLE_V_MM - camera.aim_across_mm);
  const Vec3 aim{middle.x, middle.y, 0};
  if (camera.height_mm > 0) {
    return pose_of(camera, aim, camera.height_mm / std::cos(camera.tilt_degrees * CV_PI / 180));
  }
  // As near as lets the strip fill the frame: its extent shrinks about as the distance grows.
  double distance = 1000;
  for (int round = 0; round < 8; ++round) {
    const Pose pose = pose_of(camera, aim, distance);
    cv::Point2d low(1e18, 1e18), high(-1e18, -1e18);
    bool behind = false;
    for (double u = 0; u <= length_mm; u += COLUMN_PITCH_MM / 2) {
      for (const double v : {0.0, INNER_HEIGHT_MM}) {
        const std::optional<cv::Point2d> p = pose.project(floor.point(u, v));
        if (!p) {
          behind = true;
          continue;
        }
        low = {std::min(low.x, p->x), std::min(low.y, p->y)};
        high = {std::max(high.x, p->x), std::max(high.y, p->y)};
      }
    }
    if (behind) {
      distance *= 2;
      continue;
    }
    const double reach = std::max((high.x - low.x) / (camera.fill * camera.size.width),
                                  (high.y - low.y) / (camera.fill * camera.size.height));
    distance *= reach;
  }
  return pose_of(camera, aim, distance);
}

}  // namespace

double FloorPhoto::px_per_mm(double u, double v) const {
  const std::optional<cv::Point2d> a = tape_point(u - 0.5, v);
  const std::optional<cv::Point2d> b = tape_point(u + 0.5, v);
  return a && b ? cv::norm(*b - *a) : 0;
}

FloorPhoto photograph_laid(const DrawnTape& tape, const Lay& lay, const PhoneCamera& camera) {
  const double length_mm = COLUMN_PITCH_MM * static_cast<double>(tape.columns);
  const auto floor = std::make_shared<const Floor>(lay, length_mm);
  const Pose pose = place_camera(camera, *floor, length_mm);

  // For points of a coarse grid of the photo, the drawing's pixel they show: grid point (i, j) stands at
  // photo pixel (GRID_PX i + (GRID_PX - 1) / 2, ...), as resizing the grid GRID_PX times puts it.
  const cv::Size size = camera.size;
  const int gw = (size.width + GRID_PX - 1) / GRID_PX, gh = (size.height + GRID_PX - 1) / GRID_PX;
  const double offset = (GRID_PX - 1) / 2.0;
  cv::Mat grid_x(gh, gw, CV_32F), grid_y(gh, gw, CV_32F);
  for (int j = 0; j < gh; ++j) {
    double t = length_mm / 2;
    for (int i = 0; i < gw; ++i) {
      const cv::Point2d pixel(GRID_PX * i + offset, GRID_PX * j + offset);
      const Vec3 ray = pose.ray(pixel);
      cv::Point2d drawing(-1e6, -1e6);
      if (ray.z < 0) {
        double height = 0;
        Floor::Under under;
        for (int k = 0; k < 12; ++k) {
          const Vec3 hit = pose.origin + ((height - pose.origin.z) / ray.z) * ray;
          const double before = height;
          under = floor->under({hit.x, hit.y}, t);
          height = under.height;
          if (std::abs(height - before) < 1e-4) break;
        }
        const cv::Vec3d q = tape.tape_to_image * cv::Vec3d(under.u, under.v, 1);
        drawing = {q[0] / q[2], q[1] / q[2]};
      }
      grid_x.at<float>(j, i) = static_cast<float>(drawing.x);
      grid_y.at<float>(j, i) = static_cast<float>(drawing.y);
    }
  }
  cv::Mat map_x, map_y;
  cv::resize(grid_x, map_x, cv::Size(gw * GRID_PX, gh * GRID_PX), 0, 0, cv::INTER_LINEAR);
  cv::resize(grid_y, map_y, cv::Size(gw * GRID_PX, gh * GRID_PX), 0, 0, cv::INTER_LINEAR);
  const cv::Rect frame(0, 0, size.width, size.height);
  map_x = map_x(frame).clone();
  map_y = map_y(frame).clone();

  // Where the photo shows the drawing reduced, it samples a copy blurred against aliasing, as a lens would:
  // levels for drawing pixels per photo pixel about 1, 2, 4, 8 and 16.
  constexpr int LEVELS = 5;
  cv::Mat level_of(gh, gw, CV_8U, cv::Scalar(0));
  for (int j = 0; j < gh; ++j) {
    for (int i = 0; i < gw; ++i) {
      const int i1 = std::min(i + 1, gw - 1), j1 = std::min(j + 1, gh - 1);
      const double dx = std::hypot(grid_x.at<float>(j, i1) - grid_x.at<float>(j, i),
                                   grid_y.at<float>(j, i1) - grid_y.at<float>(j, i));
      const double dy = std::hypot(grid_x.at<float>(j1, i) - grid_x.at<float>(j, i),
                                   grid_y.at<float>(j1, i) - grid_y.at<float>(j, i));
      const double reduce = std::max(dx, dy) / GRID_PX;
      const int level = reduce < 1.4 ? 0 : static_cast<int>(std::lround(std::log2(reduce)));
      level_of.at<std::uint8_t>(j, i) = static_cast<std::uint8_t>(std::clamp(level, 0, LEVELS - 1));
    }
  }
  cv::Mat levels;
  cv::resize(level_of, levels, cv::Size(gw * GRID_PX, gh * GRID_PX), 0, 0, cv::INTER_NEAREST);
  levels = levels(frame);
  cv::Mat scene(size, CV_32F, cv::Scalar(FLOOR_GREY));
  for (int level = 0; level < LEVELS; ++level) {
    const cv::Mat where = levels == level;
    if (cv::countNonZero(where) == 0) continue;
    cv::Mat drawing;
    if (level == 0) {
      tape.image.convertTo(drawing, CV_32F);
    } else {
      cv::Mat blurred;
      cv::GaussianBlur(tape.image, blurred, cv::Size(), 0.4 * (1 << level));
      blurred.convertTo(drawing, CV_32F);
    }
    cv::Mat seen;
    cv::remap(drawing, seen, map_x, map_y, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(FLOOR_GREY));
    seen.copyTo(scene, where);
  }

  Camera developing;
  developing.blur = camera.blur;
  developing.noise = camera.noise;
  developing.uneven_light = camera.uneven_light;
  developing.jpeg_quality = camera.jpeg_quality;
  developing.seed = camera.seed;
  FloorPhoto photo;
  photo.image = develop(scene, developing);
  photo.tape_point = [floor, pose](double u, double v) { return pose.project(floor->point(u, v)); };
  return photo;
}

}  // namespace tape::test_photos
