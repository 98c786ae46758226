// PNG through libpng: read row by row from memory into 8-bit grey, with the stop looked at every row.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "exif_orientation.h"
#include "failures.h"
#include "photo_decoders.h"
#include "reading_text.h"

namespace tape::reading::detail {

namespace {

// The most an ancillary chunk may hold in memory (eXIf is the only one kept), and how many are kept.
constexpr png_alloc_size_t MAX_CHUNK_BYTES = 8u << 20;
constexpr png_uint_32 MAX_CHUNKS = 128;

enum class Ending { none, stopped, truncated, damaged };

// One decode. libpng's callbacks find it through png_get_io_ptr / png_get_error_ptr and leave by longjmp to
// png_jmpbuf, which run() set; between the two there are only C frames and callbacks that hold no object with
// a destructor.
struct PngJob {
  std::string_view bytes;
  std::size_t read = 0;
  std::stop_token stop;
  Ending ending = Ending::none;
  bool rows_read = false;
  png_structp png = nullptr;
  png_infop info = nullptr;
  cv::Mat image;
  int orientation = 1;
};

void read_bytes(png_structp png, png_bytep into, png_size_t length) {
  auto& job = *static_cast<PngJob*>(png_get_io_ptr(png));
  if (length > job.bytes.size() - job.read) {
    job.ending = Ending::truncated;
    png_error(png, "truncated");
  }
  std::memcpy(into, job.bytes.data() + job.read, length);
  job.read += length;
}

void on_error(png_structp png, png_const_charp) {
  auto& job = *static_cast<PngJob*>(png_get_error_ptr(png));
  if (job.ending == Ending::none) job.ending = Ending::damaged;
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// libpng turns every kind of PNG into 8-bit grey: palettes and low bit depths expanded, 16 bits cut to 8,
// colour weighted into grey, transparency dropped.
void ask_for_grey(png_structp png, png_infop info) {
  const int colour = png_get_color_type(png, info);
  if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(png);
  if ((colour & PNG_COLOR_MASK_COLOR) != 0) png_set_rgb_to_gray_fixed(png, 1, -1, -1);
  png_set_strip_alpha(png);
}

// Returns true when every row is read; false when libpng left by longjmp or the stop was seen (job.ending
// says why). May throw what cv::Mat's allocation and check_declared_size throw.
bool run(PngJob& job) {
  // Once every row is read, what follows them (even a file cut short before its end) changes nothing.
  if (setjmp(png_jmpbuf(job.png)) != 0) return job.rows_read && job.ending != Ending::stopped;
  png_set_read_fn(job.png, &job, read_bytes);
  png_set_chunk_malloc_max(job.png, MAX_CHUNK_BYTES);
  png_set_chunk_cache_max(job.png, MAX_CHUNKS);
  // Text, colour profiles and the rest are skipped unread, so that none of them can be a decompression bomb;
  // only the orientation is wanted of them.
  png_set_keep_unknown_chunks(job.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  static constexpr png_byte KEPT[] = {'e', 'X', 'I', 'f', '\0'};
  png_set_keep_unknown_chunks(job.png, PNG_HANDLE_CHUNK_AS_DEFAULT, KEPT, 1);
  png_read_info(job.png, job.info);
  check_declared_size(png_get_image_width(job.png, job.info), png_get_image_height(job.png, job.info));
  ask_for_grey(job.png, job.info);
  const int passes = png_set_interlace_handling(job.png);
  png_read_update_info(job.png, job.info);
  const int width = static_cast<int>(png_get_image_width(job.png, job.info));
  const int height = static_cast<int>(png_get_image_height(job.png, job.info));
  if (png_get_rowbytes(job.png, job.info) != static_cast<png_size_t>(width)) {
    job.ending = Ending::damaged;
    return false;
  }
  job.image.create(height, width, CV_8UC1);
  // Interlaced rows come in seven passes, each combined into the rows already read.
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < height; ++y) {
      if (job.stop.stop_requested()) {
        job.ending = Ending::stopped;
        return false;
      }
      png_read_row(job.png, job.image.ptr(y), nullptr);
    }
  }
  job.rows_read = true;
  // An eXIf chunk may stand after the image data too.
  png_read_end(job.png, job.info);
  png_bytep exif = nullptr;
  png_uint_32 exif_size = 0;
  if (png_get_eXIf_1(job.png, job.info, &exif_size, &exif) != 0 && exif != nullptr) {
    job.orientation = exif_orientation(std::string_view(reinterpret_cast<const char*>(exif), exif_size));
  }
  return true;
}

// Frees libpng's state however the decode ends.
class PngState {
 public:
  explicit PngState(PngJob& job) : job_(job) {}
  ~PngState() { png_destroy_read_struct(&job_.png, job_.info != nullptr ? &job_.info : nullptr, nullptr); }
  PngState(const PngState&) = delete;
  PngState& operator=(const PngState&) = delete;

 private:
  PngJob& job_;
};

}  // namespace

DecodedPhoto decode_png(std::string_view bytes, std::stop_token stop) {
  PngJob job;
  job.bytes = bytes;
  job.stop = std::move(stop);
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, on_error, on_warning);
  if (job.png == nullptr) throw GeneralFailure(PHOTO_OUT_OF_MEMORY_TEXT);
  const PngState state(job);
  job.info = png_create_info_struct(job.png);
  if (job.info == nullptr) throw GeneralFailure(PHOTO_OUT_OF_MEMORY_TEXT);
  if (!run(job)) {
    switch (job.ending) {
      case Ending::stopped:
        throw GenerationStopped();
      case Ending::truncated:
        throw GeneralFailure(TRUNCATED_PHOTO_TEXT);
      default:
        throw GeneralFailure(DAMAGED_PHOTO_TEXT);
    }
  }
  return {std::move(job.image), job.orientation};
}

}  // namespace tape::reading::detail
