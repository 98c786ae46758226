// The Windows print system: printers from the spooler, their papers and margins from the driver, and a job's
// rows drawn on the printer's device context at 100 % (StretchDIBits of 8-bit grey rows, each device pixel
// where the paper's own would be, the printable area's offset taken off), handed to the spooler by EndDoc.
// Wine hands the same calls to CUPS.
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "failures.h"
#include "printer_system.h"
#include "printing_text.h"
#include "tape_geometry.h"
#include "wide_text.h"

namespace tape::printing {

namespace {

using detail::utf8_from_wide;
using detail::wide_from_utf8;

// DEVMODE paper sizes and the DeviceCapabilities paper queries count in tenths of a millimetre, so
// 297 mm is 2970 there.
constexpr double TENTHS_PER_MM = 10;
constexpr int MOST_DPI =
    600;  // rows are drawn at the device's resolution up to this; the device scales beyond

bool within_a_millimetre(double a, double b) { return std::abs(a - b) <= 1; }

// The printer's settings for paper `number` (or, for DMPAPER_USER, of `size`), upright; empty when the
// printer is unknown.
std::vector<char> settings_for(const std::wstring& printer, short number, PaperSize size) {
  HANDLE handle = nullptr;
  if (!OpenPrinterW(const_cast<wchar_t*>(printer.c_str()), &handle, nullptr)) return {};
  // With no buffer and mode 0 the call only returns how many bytes the settings need. That
  // includes the driver's private data after the DEVMODEW, which is why they are kept as raw bytes
  // and not as a plain DEVMODEW.
  const LONG bytes =
      DocumentPropertiesW(nullptr, handle, const_cast<wchar_t*>(printer.c_str()), nullptr, nullptr, 0);
  std::vector<char> settings;
  if (bytes > 0) {
    settings.resize(static_cast<std::size_t>(bytes));
    auto* mode = reinterpret_cast<DEVMODEW*>(settings.data());
    if (DocumentPropertiesW(nullptr, handle, const_cast<wchar_t*>(printer.c_str()), mode, nullptr,
                            DM_OUT_BUFFER) == IDOK) {
      // The driver heeds only the members flagged in dmFields, so each one set below needs its
      // flag here. The second DocumentPropertiesW call then lets the driver merge the changes into
      // its own settings.
      mode->dmFields |= DM_PAPERSIZE | DM_ORIENTATION;
      mode->dmOrientation = DMORIENT_PORTRAIT;
      mode->dmPaperSize = number;
      // `size` counts only for a custom paper; for a listed number the driver knows the dimensions
      // itself.
      if (number == DMPAPER_USER) {
        mode->dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
        mode->dmPaperWidth = static_cast<short>(std::lround(size.width_mm * TENTHS_PER_MM));
        mode->dmPaperLength = static_cast<short>(std::lround(size.length_mm * TENTHS_PER_MM));
      }
      (void)DocumentPropertiesW(nullptr, handle, const_cast<wchar_t*>(printer.c_str()), mode, mode,
                                DM_IN_BUFFER | DM_OUT_BUFFER);
    } else {
      // A half-filled buffer must not reach CreateDCW, so a failure is reported as empty settings,
      // which WindowsJob refuses.
      settings.clear();
    }
  }
  ClosePrinter(handle);
  return settings;
}

// What the driver says of the paper in `settings`: its size and the margins it cannot print in.
std::optional<PrinterPaper> measured_paper(const std::wstring& printer, const std::vector<char>& settings) {
  HDC info =
      CreateICW(L"WINSPOOL", printer.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(settings.data()));
  if (info == nullptr) return std::nullopt;
  const double x_dpi = GetDeviceCaps(info, LOGPIXELSX);
  const double y_dpi = GetDeviceCaps(info, LOGPIXELSY);
  const double width = GetDeviceCaps(info, PHYSICALWIDTH) / x_dpi * MM_PER_INCH;
  const double length = GetDeviceCaps(info, PHYSICALHEIGHT) / y_dpi * MM_PER_INCH;
  const double left = GetDeviceCaps(info, PHYSICALOFFSETX) / x_dpi * MM_PER_INCH;
  const double top = GetDeviceCaps(info, PHYSICALOFFSETY) / y_dpi * MM_PER_INCH;
  const double printable_width = GetDeviceCaps(info, HORZRES) / x_dpi * MM_PER_INCH;
  const double printable_length = GetDeviceCaps(info, VERTRES) / y_dpi * MM_PER_INCH;
  DeleteDC(info);
  // A resolution of 0 makes the sizes above meaningless, so they are dropped and the paper counts
  // as not measured.
  if (!(x_dpi > 0) || !(y_dpi > 0)) return std::nullopt;
  PrinterPaper paper;
  paper.size = {width, length};
  // The driver gives only the left and top offsets; the right and bottom margins are what remains.
  // A 210 mm width with 5 mm left and 200 mm printable leaves 5 mm on the right. The clamp keeps a
  // rounding difference from giving a negative margin.
  paper.margins = {left, std::max(0.0, width - left - printable_width), top,
                   std::max(0.0, length - top - printable_length)};
  return paper;
}

// One spooler document on one device context. The constructor opens both, each page goes through
// begin_page, add_rows and end_page, and finish hands the document over. A failing call throws
// through refuse and leaves `finished_` false, so the destructor aborts the document. Callers send
// rows at dpi(), while drawing happens in device pixels, and add_rows converts between the two.
class WindowsJob final : public PrinterJob {
 public:
  WindowsJob(const std::string& printer, const std::string& title, const PrinterPaper& paper)
      : printer_(printer) {
    const std::wstring name = wide_from_utf8(printer);
    // WindowsPrinters::paper writes this name: "paper:9" yields the driver's paper number 9, and a
    // name without that prefix means a custom size taken from `paper.size`. Both places must keep
    // the same format.
    const bool custom = paper.name.rfind("paper:", 0) != 0;
    const auto number = static_cast<short>(custom ? DMPAPER_USER : std::stoi(paper.name.substr(6)));
    const std::vector<char> settings = settings_for(name, number, paper.size);
    if (settings.empty()) refuse(NO_PRINTER_SETTINGS_TEXT);
    dc_ = CreateDCW(L"WINSPOOL", name.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(settings.data()));
    if (dc_ == nullptr) refuse(CANNOT_OPEN_PRINTER_TEXT);
    device_dpi_ = GetDeviceCaps(dc_, LOGPIXELSY);
    // A 1200 dpi device takes rows at 600, each drawn two device pixels high; a 300 dpi device
    // takes them at 300, unscaled.
    dpi_ = std::min(device_dpi_, MOST_DPI);
    offset_x_ = GetDeviceCaps(dc_, PHYSICALOFFSETX);
    offset_y_ = GetDeviceCaps(dc_, PHYSICALOFFSETY);
    const std::wstring document = wide_from_utf8(title);
    DOCINFOW info{};
    info.cbSize = sizeof info;
    info.lpszDocName = document.c_str();
    if (StartDocW(dc_, &info) <= 0) {
      // A constructor that throws never runs the destructor, so the context has to be released
      // here.
      DeleteDC(dc_);
      dc_ = nullptr;
      refuse(JOB_NOT_STARTED_TEXT);
    }
  }

  ~WindowsJob() override {
    if (dc_ == nullptr) return;
    // Covers a job dropped midway as well as one whose EndDoc failed. The abort must come before
    // DeleteDC, which ends the context it works on.
    if (!finished_) AbortDoc(dc_);
    DeleteDC(dc_);
  }

  [[nodiscard]] int dpi() const override { return dpi_; }

  void begin_page() override {
    if (StartPage(dc_) <= 0) refuse(PAGE_NOT_STARTED_TEXT);
    row_ = 0;
  }

  void add_rows(const GreyImage& rows) override {
    if (rows.height <= 0) return;
    // Rows of a device-independent bitmap are whole 32-bit words: each row copied with its padding.
    const int stride = (rows.width + 3) / 4 * 4;
    // A row of 4961 pixels takes 4964 bytes, the last three being padding. `rows.pixels` is packed
    // without padding, so the two offsets advance by different widths.
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride) * static_cast<std::size_t>(rows.height),
                                   255);
    for (int y = 0; y < rows.height; ++y) {
      std::copy_n(rows.pixels.begin() + static_cast<std::ptrdiff_t>(y) * rows.width, rows.width,
                  bits.begin() + static_cast<std::ptrdiff_t>(y) * stride);
    }
    // The colour table must follow the header directly in memory, as StretchDIBits reads both
    // through one BITMAPINFO pointer.
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD greys[256];
    } bitmap{};
    bitmap.header.biSize = sizeof bitmap.header;
    bitmap.header.biWidth = rows.width;
    bitmap.header.biHeight = -rows.height;  // top row first
    bitmap.header.biPlanes = 1;
    bitmap.header.biBitCount = 8;
    bitmap.header.biCompression = BI_RGB;
    bitmap.header.biClrUsed = 256;
    // An identity palette: each pixel's value is its own grey level, 0 black and 255 white.
    for (int i = 0; i < 256; ++i) {
      bitmap.greys[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    }
    const double scale = static_cast<double>(device_dpi_) / dpi_;
    // Device coordinates start at the corner of the printable area, not of the paper. Taking the
    // offset off puts pixel 0 at the paper's edge, and what falls in the margin is clipped.
    const int x = -offset_x_;
    const int y = static_cast<int>(std::lround(row_ * scale)) - offset_y_;
    // The height is the difference of two rounded edges, not a rounded height, so consecutive runs
    // meet without gap or overlap. At a scale of 1.2, rows 0 to 3 cover device rows 0 to 4 and
    // rows 3 to 6 cover 4 to 7.
    const int height = static_cast<int>(std::lround((row_ + rows.height) * scale)) - (y + offset_y_);
    if (StretchDIBits(dc_, x, y, static_cast<int>(std::lround(rows.width * scale)), height, 0, 0, rows.width,
                      rows.height, bits.data(), reinterpret_cast<const BITMAPINFO*>(&bitmap), DIB_RGB_COLORS,
                      SRCCOPY) == 0) {
      refuse(ROWS_NOT_TAKEN_TEXT);
    }
    // Counted in the job's rows, not device pixels, so rounding does not add up down the page.
    row_ += rows.height;
  }

  void end_page() override {
    if (EndPage(dc_) <= 0) refuse(PAGE_NOT_TAKEN_TEXT);
  }

  void finish() override {
    if (EndDoc(dc_) <= 0) refuse(JOB_NOT_TAKEN_TEXT);
    // Set only once EndDoc has succeeded; until then the destructor treats the job as one to
    // abort.
    finished_ = true;
  }

 private:
  [[noreturn]] void refuse(const std::string& why) const {
    throw GeneralFailure(job_refused_text(printer_, why));
  }

  const std::string printer_;
  HDC dc_ = nullptr;
  int device_dpi_ = 0;
  int dpi_ = 0;
  int offset_x_ = 0;
  int offset_y_ = 0;
  int row_ = 0;
  bool finished_ = false;
};

// Holds no state: each call asks the spooler or the driver afresh. The paper that paper() returns
// carries in its name what start_job needs to select it again.
class WindowsPrinters final : public PrinterSystem {
 public:
  [[nodiscard]] std::vector<std::string> printers() const override {
    DWORD needed = 0, count = 0;
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    // The first call only fetches the buffer size. Nothing to list and a failed second call both
    // give an empty list.
    EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    std::vector<std::string> names;
    if (needed == 0 || !EnumPrintersW(flags, nullptr, 4, buffer.data(), needed, &needed, &count))
      return names;
    // The name pointers lead into `buffer`, so it must outlive the loop that copies them.
    const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) names.push_back(utf8_from_wide(info[i].pPrinterName));
    return names;
  }

  [[nodiscard]] std::optional<std::string> default_printer() const override {
    DWORD size = 0;
    GetDefaultPrinterW(nullptr, &size);
    // The size includes the terminating null; it stays 0 when there is no default printer.
    // Building the result from c_str() leaves that null out.
    if (size == 0) return std::nullopt;
    std::wstring name(size, L'\0');
    if (!GetDefaultPrinterW(name.data(), &size)) return std::nullopt;
    return utf8_from_wide(name.c_str());
  }

  [[nodiscard]] std::optional<PrinterPaper> paper(const std::string& printer, PaperSize size) const override {
    const std::wstring name = known(printer);
    // A paper the driver lists, either way round.
    const int count = DeviceCapabilitiesW(name.c_str(), nullptr, DC_PAPERS, nullptr, nullptr);
    if (count > 0) {
      // The two lists run in parallel: entry i of `sizes` measures the paper numbered in entry i
      // of `numbers`.
      std::vector<WORD> numbers(static_cast<std::size_t>(count));
      std::vector<POINT> sizes(static_cast<std::size_t>(count));
      DeviceCapabilitiesW(name.c_str(), nullptr, DC_PAPERS, reinterpret_cast<wchar_t*>(numbers.data()),
                          nullptr);
      DeviceCapabilitiesW(name.c_str(), nullptr, DC_PAPERSIZE, reinterpret_cast<wchar_t*>(sizes.data()),
                          nullptr);
      for (int i = 0; i < count; ++i) {
        const double width = sizes[static_cast<std::size_t>(i)].x / TENTHS_PER_MM;
        const double length = sizes[static_cast<std::size_t>(i)].y / TENTHS_PER_MM;
        if (!within_a_millimetre(width, size.width_mm) || !within_a_millimetre(length, size.length_mm))
          continue;
        const auto number = static_cast<short>(numbers[static_cast<std::size_t>(i)]);
        // The listed size only picks the candidate; the size and margins returned are those
        // measured from the driver. One that cannot be measured is passed over, and the first that
        // can wins.
        std::optional<PrinterPaper> paper = measured_paper(name, settings_for(name, number, size));
        if (!paper) continue;
        paper->name = "paper:" + std::to_string(number);
        return paper;
      }
    }
    // Or a size of the user's own within the range the driver takes.
    const DWORD least = DeviceCapabilitiesW(name.c_str(), nullptr, DC_MINEXTENT, nullptr, nullptr);
    const DWORD most = DeviceCapabilitiesW(name.c_str(), nullptr, DC_MAXEXTENT, nullptr, nullptr);
    // DeviceCapabilitiesW returns -1 on failure, which would otherwise read as a huge extent. In
    // both results the low word is the width and the high word the length.
    if (least == static_cast<DWORD>(-1) || most == static_cast<DWORD>(-1) || most == 0) return std::nullopt;
    const auto tenths = [](double mm) { return std::lround(mm * TENTHS_PER_MM); };
    if (tenths(size.width_mm) < LOWORD(least) || tenths(size.width_mm) > LOWORD(most) ||
        tenths(size.length_mm) < HIWORD(least) || tenths(size.length_mm) > HIWORD(most))
      return std::nullopt;
    std::optional<PrinterPaper> paper = measured_paper(name, settings_for(name, DMPAPER_USER, size));
    // A driver may settle on another paper than the one asked for, so the measured size is checked
    // before the custom size is accepted.
    if (!paper || !within_a_millimetre(paper->size.width_mm, size.width_mm) ||
        !within_a_millimetre(paper->size.length_mm, size.length_mm))
      return std::nullopt;
    paper->name = "custom";
    return paper;
  }

  [[nodiscard]] double longest_paper_mm(const std::string& printer) const override {
    const std::wstring name = known(printer);
    const DWORD most = DeviceCapabilitiesW(name.c_str(), nullptr, DC_MAXEXTENT, nullptr, nullptr);
    // The high word is the longest length: 12000 means 1200 mm. Without it the longest listed
    // paper serves, and 0 is returned when none is listed.
    if (most != static_cast<DWORD>(-1) && most != 0) return HIWORD(most) / TENTHS_PER_MM;
    double longest = 0;
    const int count = DeviceCapabilitiesW(name.c_str(), nullptr, DC_PAPERSIZE, nullptr, nullptr);
    if (count > 0) {
      std::vector<POINT> sizes(static_cast<std::size_t>(count));
      DeviceCapabilitiesW(name.c_str(), nullptr, DC_PAPERSIZE, reinterpret_cast<wchar_t*>(sizes.data()),
                          nullptr);
      for (const POINT& size : sizes) longest = std::max(longest, size.y / TENTHS_PER_MM);
    }
    return longest;
  }

  [[nodiscard]] std::unique_ptr<PrinterJob> start_job(const std::string& printer, const std::string& title,
                                                      const PrinterPaper& paper) const override {
    return std::make_unique<WindowsJob>(known_name(printer), title, paper);
  }

 private:
  // The printer's name, once the spooler knows it. Throws InvalidInput otherwise.
  [[nodiscard]] std::wstring known(const std::string& printer) const {
    return wide_from_utf8(known_name(printer));
  }

  // Opening the printer is the test that it exists; the handle is closed at once. start_job goes
  // through here too, so an unknown name throws InvalidInput before a job is built.
  [[nodiscard]] std::string known_name(const std::string& printer) const {
    HANDLE handle = nullptr;
    const std::wstring name = wide_from_utf8(printer);
    if (!OpenPrinterW(const_cast<wchar_t*>(name.c_str()), &handle, nullptr))
      throw InvalidInput(no_such_printer_text(printer));
    ClosePrinter(handle);
    return printer;
  }
};

}  // namespace

const PrinterSystem& system_printers() {
  // Built on first use, which C++ makes safe when several threads arrive at once.
  static const WindowsPrinters printers;
  return printers;
}

}  // namespace tape::printing
