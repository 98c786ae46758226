// JPEG through libjpeg-turbo's libjpeg API, which (unlike its TurboJPEG API as Debian 12 ships it) lets a
// decode be stopped part-way, bounds the decoder's own memory and scans, and decodes at M/8 of the size.
// jpeglib.h needs FILE and size_t declared before it.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>

#include "exif_orientation.h"
#include "failures.h"
#include "photo_decoders.h"
#include "photo_decoding.h"
#include "reading_text.h"

namespace tape::reading::detail {

namespace {

// Why a decode ended early.
enum class Ending { none, stopped, truncated, damaged, too_much_memory, too_many_scans, colour_unsupported };

// One decode: libjpeg's state and ours. libjpeg's callbacks find it through client_data and leave a decode by
// longjmp to `jump`, which run() set; between the two there are only C frames and callbacks that hold no
// object with a destructor.
struct JpegJob {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  jpeg_progress_mgr progress{};
  std::jmp_buf jump{};
  std::stop_token stop;
  Ending ending = Ending::none;
  cv::Mat image;
};

JpegJob& job_of(j_common_ptr info) { return *static_cast<JpegJob*>(info->client_data); }

[[noreturn]] void end_decode(JpegJob& job, Ending ending) {
  job.ending = ending;
  std::longjmp(job.jump, 1);
}

void on_error(j_common_ptr info) {
  switch (info->err->msg_code) {
    case JERR_OUT_OF_MEMORY:
    case JERR_NO_BACKING_STORE:
      end_decode(job_of(info), Ending::too_much_memory);
    default:
      end_decode(job_of(info), Ending::damaged);
  }
}

// Warnings (level -1) are damage the decoder works around, as cameras' small faults are; only the end of the
// data is fatal, since what follows it would be made up. Trace messages (levels 0 and above) are dropped.
void on_message(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) end_decode(job_of(info), Ending::truncated);
}

void no_output(j_common_ptr) {}

// Called for every row of input and output: the stop, and the scans a progressive file makes the decoder
// pass.
void on_progress(j_common_ptr info) {
  JpegJob& job = job_of(info);
  if (job.stop.stop_requested()) end_decode(job, Ending::stopped);
  const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > MAX_JPEG_SCANS) end_decode(job, Ending::too_many_scans);
}

// The largest scale M/8 (M from 8 down to 1) at which the output fits the pixel budget; sets the output size.
void choose_scale(jpeg_decompress_struct& info) {
  for (unsigned int eighths = 8; eighths >= 1; --eighths) {
    info.scale_num = eighths;
    info.scale_denom = 8;
    jpeg_calc_output_dimensions(&info);
    if (static_cast<std::int64_t>(info.output_width) * info.output_height <= PHOTO_PIXEL_BUDGET) return;
  }
}

// The decode itself. Returns true when the image is whole; false when libjpeg left it by longjmp or a check
// refused it (job.ending says why). May throw what cv::Mat's allocation and check_declared_size throw.
bool run(JpegJob& job, std::string_view bytes) {
  if (setjmp(job.jump) != 0) return false;
  jpeg_create_decompress(&job.info);
  job.info.client_data = &job;
  job.info.mem->max_memory_to_use = JPEG_MEMORY_LIMIT;
  job.progress.progress_monitor = on_progress;
  job.info.progress = &job.progress;
  jpeg_mem_src(&job.info, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&job.info, TRUE);
  check_declared_size(job.info.image_width, job.info.image_height);
  if (job.info.jpeg_color_space == JCS_CMYK || job.info.jpeg_color_space == JCS_YCCK) {
    job.ending = Ending::colour_unsupported;
    return false;
  }
  job.info.out_color_space = JCS_GRAYSCALE;
  choose_scale(job.info);
  job.image.create(static_cast<int>(job.info.output_height), static_cast<int>(job.info.output_width),
                   CV_8UC1);
  jpeg_start_decompress(&job.info);
  while (job.info.output_scanline < job.info.output_height) {
    JSAMPROW row = job.image.ptr(static_cast<int>(job.info.output_scanline));
    jpeg_read_scanlines(&job.info, &row, 1);
  }
  // The rows are all there: whatever follows them (even a missing end marker) changes nothing.
  return true;
}

// Destroys libjpeg's state however the decode ends.
class JpegState {
 public:
  explicit JpegState(JpegJob& job) : job_(job) {}
  ~JpegState() { jpeg_destroy_decompress(&job_.info); }
  JpegState(const JpegState&) = delete;
  JpegState& operator=(const JpegState&) = delete;

 private:
  JpegJob& job_;
};

}  // namespace

DecodedPhoto decode_jpeg(std::string_view bytes, std::stop_token stop) {
  JpegJob job;
  job.stop = std::move(stop);
  job.info.err = jpeg_std_error(&job.errors);
  job.errors.error_exit = on_error;
  job.errors.emit_message = on_message;
  job.errors.output_message = no_output;
  const JpegState state(job);
  if (!run(job, bytes)) {
    switch (job.ending) {
      case Ending::stopped:
        throw GenerationStopped();
      case Ending::truncated:
        throw GeneralFailure(TRUNCATED_PHOTO_TEXT);
      case Ending::too_much_memory:
        throw GeneralFailure(jpeg_needs_too_much_memory_text());
      case Ending::too_many_scans:
        throw GeneralFailure(jpeg_too_many_scans_text());
      case Ending::colour_unsupported:
        throw GeneralFailure(jpeg_colour_unsupported_text("CMYK"));
      default:
        throw GeneralFailure(DAMAGED_PHOTO_TEXT);
    }
  }
  return {std::move(job.image), exif_orientation(jpeg_exif(bytes))};
}

}  // namespace tape::reading::detail
