// CUPS: each job is a PDF of the pages' raster rows, 8-bit grey at PRINT_DPI, written as the rows come and
// sent with print-scaling=none, so that no filter scales, turns or centres it.
#include <cups/cups.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "failures.h"
#include "printer_system.h"
#include "printing_text.h"
#include "tape_geometry.h"

namespace tape::printing {

namespace {

constexpr int PRINT_DPI = 600;
constexpr double HUNDREDTHS_PER_MM = 100;
constexpr double POINTS_PER_INCH = 72;

bool near(double a, double b) { return std::abs(a - b) <= 1; }

PrinterPaper paper_of(const cups_size_t& size) {
  PrinterPaper paper;
  paper.size = {size.width / HUNDREDTHS_PER_MM, size.length / HUNDREDTHS_PER_MM};
  paper.margins = {size.left / HUNDREDTHS_PER_MM, size.right / HUNDREDTHS_PER_MM,
                   size.top / HUNDREDTHS_PER_MM, size.bottom / HUNDREDTHS_PER_MM};
  paper.name = size.media;
  return paper;
}

double widest_margin(const Margins& margins) {
  return std::max({margins.left_mm, margins.right_mm, margins.top_mm, margins.bottom_mm});
}

std::string last_error() {
  const char* text = cupsLastErrorString();
  return text != nullptr ? text : UNKNOWN_ERROR_TEXT;
}

[[noreturn]] void refuse_job(const std::string& printer, const std::string& why) {
  throw GeneralFailure(job_refused_text(printer, why));
}

// The destination named `printer`, freed with the object.
class Destination {
 public:
  explicit Destination(const std::string& printer)
      : dest_(cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr)) {
    if (dest_ == nullptr) {
      if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
        throw GeneralFailure(cannot_ask_cups_text(last_error()));
      throw InvalidInput(no_such_printer_text(printer));
    }
    info_ = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest_);
    if (info_ == nullptr) {
      cupsFreeDests(1, dest_);
      throw GeneralFailure(cannot_ask_printer_text(printer, last_error()));
    }
  }
  ~Destination() {
    cupsFreeDestInfo(info_);
    cupsFreeDests(1, dest_);
  }
  Destination(const Destination&) = delete;
  Destination& operator=(const Destination&) = delete;

  [[nodiscard]] cups_dest_t* dest() const { return dest_; }
  [[nodiscard]] cups_dinfo_t* info() const { return info_; }

 private:
  cups_dest_t* dest_;
  cups_dinfo_t* info_ = nullptr;
};

// The custom sizes a printer takes, in hundredths of a millimetre; all 0 when it takes none.
struct Range {
  int min_width = 0;
  int min_length = 0;
  int max_width = 0;
  int max_length = 0;
};

Range custom_range(const Destination& destination) {
  Range range;
  ipp_attribute_t* media =
      cupsFindDestSupported(CUPS_HTTP_DEFAULT, destination.dest(), destination.info(), "media");
  for (int i = 0; media != nullptr && i < ippGetCount(media); ++i) {
    const char* name = ippGetString(media, i, nullptr);
    if (name == nullptr) continue;
    const std::string_view text(name);
    const bool least = text.starts_with("custom_min_");
    if (!least && !text.starts_with("custom_max_")) continue;
    const pwg_media_t* size = pwgMediaForPWG(name);
    if (size == nullptr) continue;
    (least ? range.min_width : range.max_width) = size->width;
    (least ? range.min_length : range.max_length) = size->length;
  }
  return range;
}

// The smallest of the margins the printer supports on one side, in mm.
double least_margin(const Destination& destination, const char* attribute) {
  ipp_attribute_t* margins =
      cupsFindDestSupported(CUPS_HTTP_DEFAULT, destination.dest(), destination.info(), attribute);
  int least = 0;
  for (int i = 0; margins != nullptr && i < ippGetCount(margins); ++i) {
    const int margin = ippGetInteger(margins, i);
    if (i == 0 || margin < least) least = margin;
  }
  return least / HUNDREDTHS_PER_MM;
}

// A PDF of raster rows written straight to the job's document: each run of rows an image of its own, so that
// nothing but the rows at hand is held.
class CupsJob final : public PrinterJob {
 public:
  CupsJob(std::string printer, const std::string& title, const PrinterPaper& paper)
      : printer_(std::move(printer)),
        width_px_(static_cast<int>(std::lround(paper.size.width_mm / MM_PER_INCH * PRINT_DPI))),
        height_px_(static_cast<int>(std::lround(paper.size.length_mm / MM_PER_INCH * PRINT_DPI))) {
    // A connection of the job's own, which a cancel may drop while a document is being sent.
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    if (http_ == nullptr) throw GeneralFailure(cannot_reach_cups_text(last_error()));
    cups_option_t* options = nullptr;
    int count = 0;
    count = cupsAddOption("media", paper.name.c_str(), count, &options);
    count = cupsAddOption("print-scaling", "none", count, &options);
    count = cupsAddOption("fit-to-page", "false", count, &options);
    job_ = cupsCreateJob(http_, printer_.c_str(), title.c_str(), count, options);
    if (job_ == 0) {
      cupsFreeOptions(count, options);
      const std::string why = last_error();
      httpClose(http_);
      http_ = nullptr;
      refuse_job(printer_, why);
    }
    const http_status_t started =
        cupsStartDocument(http_, printer_.c_str(), job_, title.c_str(), CUPS_FORMAT_PDF, 1);
    cupsFreeOptions(count, options);
    if (started != HTTP_STATUS_CONTINUE) {
      const std::string why = last_error();
      cancel();
      refuse_job(printer_, why);
    }
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    offsets_.resize(3);  // 1 catalog, 2 page tree: written at the end
  }

  ~CupsJob() override {
    if (deflating_) deflateEnd(&deflater_);
    if (!finished_) cancel();
    if (http_ != nullptr) httpClose(http_);
  }

  [[nodiscard]] int dpi() const override { return PRINT_DPI; }

  void begin_page() override {
    // The page is one image, compressed as its rows come: nothing but the rows at hand is held, and no seam
    // between parts of it can move a row when the page is drawn. Its length follows it.
    image_ = begin_object();
    length_ = reserve_object();
    write("<< /Type /XObject /Subtype /Image /Width " + std::to_string(width_px_) + " /Height " +
          std::to_string(height_px_) +
          " /ColorSpace /DeviceGray /BitsPerComponent 8 /Interpolate false /Filter /FlateDecode /Length " +
          std::to_string(length_) + " 0 R >>\nstream\n");
    stream_start_ = written_;
    deflater_ = z_stream{};
    if (deflateInit(&deflater_, 6) != Z_OK) throw GeneralFailure(CANNOT_COMPRESS_PAGE_TEXT);
    deflating_ = true;
    page_rows_ = 0;
  }

  void add_rows(const GreyImage& rows) override {
    const int taken = std::min(rows.height, height_px_ - page_rows_);
    if (taken <= 0) return;
    deflate_bytes(rows.pixels.data(), static_cast<std::size_t>(taken) * static_cast<std::size_t>(width_px_),
                  Z_NO_FLUSH);
    page_rows_ += taken;
  }

  void end_page() override {
    // Rows not sent are blank paper.
    const std::vector<std::uint8_t> blank(static_cast<std::size_t>(width_px_), 255);
    for (; page_rows_ < height_px_; ++page_rows_) deflate_bytes(blank.data(), blank.size(), Z_NO_FLUSH);
    deflate_bytes(nullptr, 0, Z_FINISH);
    deflateEnd(&deflater_);
    deflating_ = false;
    const std::size_t length = written_ - stream_start_;
    write("\nendstream\nendobj\n");
    begin_object(length_);
    write(std::to_string(length) + "\nendobj\n");
    const double to_points = POINTS_PER_INCH / PRINT_DPI;
    char placed[160];
    std::snprintf(placed, sizeof placed, "q %.4f 0 0 %.4f 0 0 cm /I Do Q\n", width_px_ * to_points,
                  height_px_ * to_points);
    const std::string content = placed;
    const int contents = begin_object();
    write("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream\nendobj\n");
    const int page = begin_object();
    char box[96];
    std::snprintf(box, sizeof box, "[0 0 %.4f %.4f]", width_px_ * to_points, height_px_ * to_points);
    write("<< /Type /Page /Parent 2 0 R /MediaBox " + std::string(box) + " /Resources << /XObject << /I " +
          std::to_string(image_) + " 0 R >> >> /Contents " + std::to_string(contents) + " 0 R >>\nendobj\n");
    pages_.push_back(page);
  }

  void finish() override {
    offsets_[1] = written_;
    write("1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    offsets_[2] = written_;
    std::string kids;
    for (const int page : pages_) kids += std::to_string(page) + " 0 R ";
    write("2 0 obj\n<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages_.size()) +
          " >>\nendobj\n");
    const std::size_t table = written_;
    std::string xref = "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n";
    for (std::size_t i = 1; i < offsets_.size(); ++i) {
      char entry[32];
      std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets_[i]);
      xref += entry;
    }
    write(xref + "trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root 1 0 R >>\nstartxref\n" +
          std::to_string(table) + "\n%%EOF\n");
    if (cupsFinishDocument(http_, printer_.c_str()) != IPP_STATUS_OK) {
      const std::string why = last_error();
      cancel();
      refuse_job(printer_, why);
    }
    finished_ = true;
  }

 private:
  // A new object, or the one reserved as `object`, begun at this point of the file.
  int begin_object(int object = 0) {
    if (object == 0) object = reserve_object();
    offsets_[static_cast<std::size_t>(object)] = written_;
    write(std::to_string(object) + " 0 obj\n");
    return object;
  }

  int reserve_object() {
    offsets_.push_back(0);
    return static_cast<int>(offsets_.size() - 1);
  }

  void deflate_bytes(const std::uint8_t* bytes, std::size_t size, int flush) {
    deflater_.next_in = const_cast<Bytef*>(bytes);
    deflater_.avail_in = static_cast<uInt>(size);
    unsigned char out[65536];
    int status;
    do {
      deflater_.next_out = out;
      deflater_.avail_out = sizeof out;
      status = deflate(&deflater_, flush);
      if (status == Z_STREAM_ERROR) throw GeneralFailure(CANNOT_COMPRESS_PAGE_TEXT);
      write(std::string_view(reinterpret_cast<const char*>(out), sizeof out - deflater_.avail_out));
    } while (deflater_.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
  }

  void write(std::string_view bytes) {
    // An empty piece would end the request's chunked body.
    if (bytes.empty()) return;
    if (cupsWriteRequestData(http_, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE) {
      const std::string why = last_error();
      cancel();
      refuse_job(printer_, why);
    }
    written_ += bytes.size();
  }

  void cancel() {
    finished_ = true;
    // The document's request is left unfinished: the job's connection goes, and another cancels the job.
    httpClose(http_);
    http_ = nullptr;
    (void)cupsCancelJob2(CUPS_HTTP_DEFAULT, printer_.c_str(), job_, 0);
  }

  const std::string printer_;
  const int width_px_;
  const int height_px_;
  http_t* http_ = nullptr;
  int job_ = 0;
  bool finished_ = false;
  std::size_t written_ = 0;
  std::vector<std::size_t> offsets_;  // by object number; 0 unused
  std::vector<int> pages_;
  int image_ = 0;   // the page's image
  int length_ = 0;  // the object holding its stream's length
  std::size_t stream_start_ = 0;
  z_stream deflater_{};
  bool deflating_ = false;
  int page_rows_ = 0;
};

class CupsPrinters final : public PrinterSystem {
 public:
  [[nodiscard]] std::vector<std::string> printers() const override {
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // No printer, or no CUPS to ask.
    if (count == 0 && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE &&
        cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
      throw GeneralFailure(cannot_ask_cups_text(last_error()));
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
      if (dests[i].instance == nullptr) names.emplace_back(dests[i].name);
    }
    cupsFreeDests(count, dests);
    return names;
  }

  [[nodiscard]] std::optional<std::string> default_printer() const override {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (dest == nullptr) return std::nullopt;
    std::string name = dest->name;
    cupsFreeDests(1, dest);
    return name;
  }

  [[nodiscard]] std::optional<PrinterPaper> paper(const std::string& printer, PaperSize size) const override {
    const Destination destination(printer);
    // A size the printer lists, either way round; the one it prints closest to the edges.
    std::optional<PrinterPaper> best;
    const int count = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, destination.dest(), destination.info(),
                                            CUPS_MEDIA_FLAGS_DEFAULT);
    for (int i = 0; i < count; ++i) {
      cups_size_t listed{};
      if (!cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, destination.dest(), destination.info(), i,
                                   CUPS_MEDIA_FLAGS_DEFAULT, &listed))
        continue;
      const PrinterPaper paper = paper_of(listed);
      if (!near(paper.size.width_mm, size.width_mm) || !near(paper.size.length_mm, size.length_mm)) continue;
      if (!best || widest_margin(paper.margins) < widest_margin(best->margins)) best = paper;
    }
    if (best) return best;
    // Or a custom size within the range it takes, with the smallest margins it supports.
    const Range range = custom_range(destination);
    const auto hundredths = [](double mm) { return static_cast<int>(std::lround(mm * HUNDREDTHS_PER_MM)); };
    const int width = hundredths(size.width_mm);
    const int length = hundredths(size.length_mm);
    if (range.max_width == 0 || width < range.min_width || width > range.max_width ||
        length < range.min_length || length > range.max_length)
      return std::nullopt;
    const pwg_media_t* custom = pwgMediaForSize(width, length);
    if (custom == nullptr) return std::nullopt;
    PrinterPaper paper;
    paper.size = size;
    paper.name = custom->pwg;
    paper.margins = {least_margin(destination, "media-left-margin-supported"),
                     least_margin(destination, "media-right-margin-supported"),
                     least_margin(destination, "media-top-margin-supported"),
                     least_margin(destination, "media-bottom-margin-supported")};
    return paper;
  }

  [[nodiscard]] double longest_paper_mm(const std::string& printer) const override {
    const Destination destination(printer);
    // A roll is fed as a custom size: the longest of those, when the printer takes them; else its longest
    // paper.
    const Range range = custom_range(destination);
    if (range.max_length > 0) return range.max_length / HUNDREDTHS_PER_MM;
    double longest = 0;
    const int count = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, destination.dest(), destination.info(),
                                            CUPS_MEDIA_FLAGS_DEFAULT);
    for (int i = 0; i < count; ++i) {
      cups_size_t listed{};
      if (cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, destination.dest(), destination.info(), i,
                                  CUPS_MEDIA_FLAGS_DEFAULT, &listed))
        longest = std::max(longest, listed.length / HUNDREDTHS_PER_MM);
    }
    return longest;
  }

  [[nodiscard]] std::unique_ptr<PrinterJob> start_job(const std::string& printer, const std::string& title,
                                                      const PrinterPaper& paper) const override {
    return std::make_unique<CupsJob>(printer, title, paper);
  }
};

}  // namespace

const PrinterSystem& system_printers() {
  static const CupsPrinters printers;
  return printers;
}

}  // namespace tape::printing
