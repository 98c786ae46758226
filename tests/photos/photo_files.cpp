/*
 * Builds the image files used to test photo reading and pairs each with its expected outcome: a
 * size and the corner where a black block is seen, or a refusal text. Valid JPEG, PNG and HEIC
 * bytes come from the encoding libraries or stored samples; other functions then insert an
 * orientation, change the declared size, repeat scans or assemble a HEIF container by hand. These
 * functions pass whole files around as byte strings and return changed copies. make_photo_files
 * brings them together, writes the results into a folder and returns the list of cases.
 */
#include "photo_files.h"

#include <libheif/heif.h>
#include <png.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "photo_decoding.h"
#include "reading_text.h"

namespace tape::test_photos {

namespace fs = std::filesystem;

namespace {

// Writes the high byte first, the order used by JPEG, PNG and HEIF alike: 0x0122 becomes 01 22.
// The string must already reach to at + 1, since nothing is appended, and bits above the lowest 16
// are dropped.
void put_u16(std::string& bytes, std::size_t at, unsigned value) {
  bytes[at] = static_cast<char>((value >> 8) & 0xFF);
  bytes[at + 1] = static_cast<char>(value & 0xFF);
}

void put_u32(std::string& bytes, std::size_t at, std::uint32_t value) {
  put_u16(bytes, at, value >> 16);
  put_u16(bytes, at + 2, value & 0xFFFF);
}

std::string u32_text(std::uint32_t value) {
  std::string text(4, '\0');
  put_u32(text, 0, value);
  return text;
}

// Without the casts, a byte from 0x80 up would be sign-extended where char is signed and spoil the
// sum.
unsigned u16_at(const std::string& bytes, std::size_t at) {
  return (static_cast<unsigned char>(bytes[at]) << 8) | static_cast<unsigned char>(bytes[at + 1]);
}

// A PNG chunk: length, type, data, CRC over type and data.
std::string png_chunk(const std::string& type, const std::string& data) {
  // The length field counts the data alone, while the CRC also covers the type, so the two are
  // taken from different strings.
  const std::string body = type + data;
  return u32_text(static_cast<std::uint32_t>(data.size())) + body +
         u32_text(static_cast<std::uint32_t>(
             crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// EXIF data: a little-endian TIFF structure whose IFD 0 holds the orientation.
std::string exif_tiff(int orientation) {
  // Explicit lengths keep the zero bytes that would otherwise end the literals. The parts are an
  // 8-byte header pointing to offset 8, a count of one entry, the 12-byte entry (tag 0x0112, a
  // 16-bit type, one value) and a zero offset for no further IFD: 26 bytes in all.
  return std::string("II*\0\x08\0\0\0", 8) + std::string("\x01\0", 2) +
         std::string("\x12\x01\x03\0\x01\0\0\0", 8) + static_cast<char>(orientation) + std::string(3, '\0') +
         std::string(4, '\0');
}

// The offset of the first segment with a marker in [first, last] before the first scan, or npos.
std::size_t jpeg_segment(const std::string& jpeg, unsigned first, unsigned last) {
  // The walk starts behind the two-byte start marker. A segment's length includes its own two
  // bytes but not the marker, so the next segment lies 2 + length further on. It ends at 0xDA
  // because compressed data without length fields follows.
  std::size_t at = 2;
  while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
    const unsigned marker = static_cast<unsigned char>(jpeg[at + 1]);
    if (marker >= first && marker <= last) return at;
    if (marker == 0xDA) break;
    at += 2 + u16_at(jpeg, at + 2);
  }
  return std::string::npos;
}

// Owns the libpng structures and collects the encoded bytes. The destructor frees the structures
// even when png_failed throws halfway through a write.
struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::string bytes;
  ~PngWriter() { png_destroy_write_struct(&png, &info); }
};

// libpng hands back the pointer given to png_set_write_fn, which must therefore be the PngWriter
// itself.
void append(png_structp png, png_bytep data, png_size_t length) {
  static_cast<PngWriter*>(png_get_io_ptr(png))->bytes.append(reinterpret_cast<const char*>(data), length);
}

// Given no flush function, libpng would fall back to its own, which treats the pointer as a FILE.
void flush(png_structp) {}

// libpng requires that an error handler does not return, so the message leaves as an exception.
[[noreturn]] void png_failed(png_structp, png_const_charp message) { throw std::runtime_error(message); }

// Writes a PNG whose row y the callback fills (`channels` bytes a pixel).
template <typename FillRow>
std::string write_png(int width, int height, bool colour, bool interlaced, FillRow fill_row) {
  PngWriter writer;
  writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, nullptr);
  writer.info = png_create_info_struct(writer.png);
  png_set_write_fn(writer.png, &writer, append, flush);
  png_set_compression_level(writer.png, 6);
  png_set_IHDR(writer.png, writer.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               colour ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(writer.png, writer.info);
  // Adam7 needs 7 passes, a plain image 1. Whole rows are submitted in each pass and libpng picks
  // the pixels that belong to it, so fill_row is called again for the same y and must give the
  // same content.
  const int passes = png_set_interlace_handling(writer.png);
  std::vector<png_byte> row(static_cast<std::size_t>(width) * (colour ? 3 : 1));
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < height; ++y) {
      fill_row(y, row.data());
      png_write_row(writer.png, row.data());
    }
  }
  png_write_end(writer.png, writer.info);
  // The bytes are moved into the result before the writer's destructor runs.
  return std::move(writer.bytes);
}

void heif_check(const heif_error& error) {
  if (error.code != heif_error_Ok) throw std::runtime_error(std::string("libheif: ") + error.message);
}

// libheif may deliver the file in several pieces, so each is appended to the string passed as user
// data.
heif_error append_heif(heif_context*, const void* data, size_t size, void* bytes) {
  static_cast<std::string*>(bytes)->append(static_cast<const char*>(data), size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

}  // namespace

// Draws a black block over the top-left quarter of a white image. With just one corner marked,
// each turn or mirroring shows in where the block ends up. OpenCV takes rows before columns, hence
// height first.
cv::Mat corner_pattern(int width, int height) {
  cv::Mat image(height, width, CV_8UC1, cv::Scalar(255));
  image(cv::Rect(0, 0, width / 2, height / 2)).setTo(0);
  return image;
}

std::string jpeg_bytes(const cv::Mat& grey, bool progressive) {
  std::vector<std::uint8_t> bytes;
  cv::imencode(".jpg", grey, bytes,
               {cv::IMWRITE_JPEG_QUALITY, 90, cv::IMWRITE_JPEG_PROGRESSIVE, progressive});
  return std::string(bytes.begin(), bytes.end());
}

// Expects 8-bit grey with one channel. A colour PNG repeats the grey value in its three channels,
// so it shows the same picture as the grey one.
std::string png_bytes(const cv::Mat& grey, bool colour, bool interlaced) {
  return write_png(grey.cols, grey.rows, colour, interlaced, [&](int y, png_bytep row) {
    for (int x = 0; x < grey.cols; ++x) {
      const png_byte value = grey.at<std::uint8_t>(y, x);
      if (colour) {
        row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = value;
      } else {
        row[x] = value;
      }
    }
  });
}

// Fills one row at a time and never holds the whole image, so large dimensions cost little memory.
std::string white_png_bytes(int width, int height) {
  return write_png(width, height, false, false,
                   [&](int, png_bytep row) { std::fill(row, row + width, png_byte{255}); });
}

std::string stored_corner_heic(int orientation) {
  const fs::path file = fs::path(TAPE_TEST_PHOTOS_DATA_DIR) /
                        ("corner_64x32_orientation_" + std::to_string(orientation) + ".heic");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("no stored HEIC " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Encodes grey pixels as HEVC in a HEIF container. Each libheif handle goes into a unique_ptr once
// its creation has been checked, so a later failure releases what exists, in reverse order of
// creation.
std::string heic_bytes(const cv::Mat& grey, int orientation) {
  const std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(),
                                                                       heif_context_free);
  heif_encoder* encoder_pointer = nullptr;
  heif_check(heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &encoder_pointer));
  const std::unique_ptr<heif_encoder, void (*)(heif_encoder*)> encoder(encoder_pointer, heif_encoder_release);
  heif_check(heif_encoder_set_lossy_quality(encoder.get(), 90));
  heif_check(heif_encoder_set_parameter_string(encoder.get(), "preset", "ultrafast"));
  heif_image* image_pointer = nullptr;
  heif_check(heif_image_create(grey.cols, grey.rows, heif_colorspace_YCbCr, heif_chroma_420, &image_pointer));
  const std::unique_ptr<heif_image, void (*)(const heif_image*)> image(image_pointer, heif_image_release);
  heif_check(heif_image_add_plane(image.get(), heif_channel_Y, grey.cols, grey.rows, 8));
  // 4:2:0 chroma has half the resolution, rounded up so that an odd edge is covered: a width of 65
  // gives 33.
  const int chroma_width = (grey.cols + 1) / 2, chroma_height = (grey.rows + 1) / 2;
  heif_check(heif_image_add_plane(image.get(), heif_channel_Cb, chroma_width, chroma_height, 8));
  heif_check(heif_image_add_plane(image.get(), heif_channel_Cr, chroma_width, chroma_height, 8));
  int stride = 0;
  std::uint8_t* luma = heif_image_get_plane(image.get(), heif_channel_Y, &stride);
  // Copied row by row because libheif may pad its rows, which makes the stride larger than the
  // width.
  for (int y = 0; y < grey.rows; ++y) std::memcpy(luma + y * stride, grey.ptr(y), grey.cols);
  for (heif_channel chroma : {heif_channel_Cb, heif_channel_Cr}) {
    std::uint8_t* plane = heif_image_get_plane(image.get(), chroma, &stride);
    // 128 is the neutral chroma value, so the picture stays grey.
    for (int y = 0; y < chroma_height; ++y) std::memset(plane + y * stride, 128, chroma_width);
  }
  const std::unique_ptr<heif_encoding_options, void (*)(heif_encoding_options*)> options(
      heif_encoding_options_alloc(), heif_encoding_options_free);
  // libheif numbers its orientations from 1 to 8 as EXIF does, so the cast needs no table.
  options->image_orientation = static_cast<heif_orientation>(orientation);
  heif_check(heif_context_encode_image(context.get(), image.get(), encoder.get(), options.get(), nullptr));
  std::string bytes;
  heif_writer writer{1, append_heif};
  heif_check(heif_context_write(context.get(), &writer, &bytes));
  return bytes;
}

// Inserts an APP1 segment directly behind the start marker and leaves the rest of the file
// unchanged.
std::string with_jpeg_orientation(const std::string& jpeg, int orientation) {
  const std::string payload = std::string("Exif\0\0", 6) + exif_tiff(orientation);
  std::string segment = "\xFF\xE1" + std::string(2, '\0') + payload;
  // The length counts itself but not the marker: 6 + 26 bytes of payload give 34.
  put_u16(segment, 2, static_cast<unsigned>(payload.size() + 2));
  return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

std::string with_png_orientation(const std::string& png, int orientation) {
  // Signature, then IHDR's length, type, 13 data bytes and CRC: 33 bytes. IHDR must stay the first
  // chunk and eXIf must precede the image data, so the new chunk goes right here.
  const std::size_t after_ihdr = 8 + 4 + 4 + 13 + 4;
  return png.substr(0, after_ihdr) + png_chunk("eXIf", exif_tiff(orientation)) + png.substr(after_ihdr);
}

// Changes only the size in the headers and keeps the compressed pixels, so a small file can claim
// a huge image. The format is told by the first bytes; anything that is neither JPEG nor PNG is
// searched as HEIF and throws if it has no extent.
std::string with_declared_size(const std::string& bytes, int width, int height) {
  std::string patched = bytes;
  if (bytes.starts_with("\xFF\xD8")) {
    const std::size_t frame = jpeg_segment(bytes, 0xC0, 0xC2);
    if (frame == std::string::npos) throw std::runtime_error("no JPEG frame header");
    // The marker, the length and the precision byte take 5 bytes, then come height and width, in
    // that order. Both fields have 16 bits, so 65535 is the largest size.
    put_u16(patched, frame + 5, static_cast<unsigned>(height));
    put_u16(patched, frame + 7, static_cast<unsigned>(width));
  } else if (bytes.starts_with("\x89PNG")) {
    put_u32(patched, 16, static_cast<std::uint32_t>(width));
    put_u32(patched, 20, static_cast<std::uint32_t>(height));
    // IHDR is rebuilt with a fresh CRC; otherwise a reader could refuse the file as damaged before
    // looking at its size.
    const std::string fixed = png_chunk("IHDR", patched.substr(16, 13));
    patched.replace(8, fixed.size(), fixed);
  } else {
    std::size_t at = 0;
    bool found = false;
    // An item can have its own extent, so each one found is patched. The fields follow the four
    // letters and four bytes of version and flags.
    while ((at = patched.find("ispe", at)) != std::string::npos) {
      put_u32(patched, at + 8, static_cast<std::uint32_t>(width));
      put_u32(patched, at + 12, static_cast<std::uint32_t>(height));
      at += 4;
      found = true;
    }
    if (!found) throw std::runtime_error("no HEIF image extent");
  }
  return patched;
}

// Repeats the first scan so that it occurs `scans` times; the file's other scans follow unchanged
// and come on top of that number. A value of 1 gives back the same bytes.
std::string with_scans(const std::string& progressive_jpeg, int scans) {
  const std::size_t first = progressive_jpeg.find("\xFF\xDA");
  if (first == std::string::npos) throw std::runtime_error("no scan");
  // The scan's header, then its entropy-coded data up to the next marker (0xFF not followed by a stuffed 0
  // or a restart marker).
  std::size_t end = first + 2 + u16_at(progressive_jpeg, first + 2);
  while (end + 1 < progressive_jpeg.size()) {
    const auto next = static_cast<unsigned char>(progressive_jpeg[end + 1]);
    if (static_cast<unsigned char>(progressive_jpeg[end]) == 0xFF && next != 0 &&
        (next < 0xD0 || next > 0xD7)) {
      break;
    }
    ++end;
  }
  const std::string scan = progressive_jpeg.substr(first, end - first);
  std::string repeated;
  // Starts at 1 because the file already holds the first copy.
  for (int i = 1; i < scans; ++i) repeated += scan;
  return progressive_jpeg.substr(0, end) + repeated + progressive_jpeg.substr(end);
}

namespace {

// A box's size includes its own 8-byte header, so an empty body gives 8.
std::string box(const std::string& type, const std::string& body) {
  return u32_text(static_cast<std::uint32_t>(8 + body.size())) + type + body;
}

// A box with a version and flags before its body.
std::string full_box(const std::string& type, const std::string& body) {
  // The four zero bytes mean version 0 without flags. A box of another version, such as infe
  // below, writes these bytes itself and uses box().
  return box(type, std::string(4, '\0') + body);
}

std::string u16_text(unsigned value) {
  std::string text(2, '\0');
  put_u16(text, 0, value);
  return text;
}

}  // namespace

// Assembles a HEIF file with two items: item 1 is an HEVC tile and item 2, the primary one, an
// overlay that draws the tile on a canvas of the given size. Both declare an extent of 64x32,
// whatever the canvas, so the two sizes can contradict each other.
std::string heif_overlay_bytes(int canvas_width, int canvas_height) {
  using namespace std::string_literals;
  const std::string ftyp = box("ftyp", "heic"s + u32_text(0) + "mif1heic");
  // The 4 is the length prefix of the unit that follows; the 03 near the end of hvcC announces
  // such prefixes of four bytes.
  const std::string tile = u32_text(4) + "\x26\x01\xAF\x00"s;  // one HEVC unit, never decoded
  // Version 0, 32-bit fields; a white background, the canvas, the tile's offset.
  const std::string overlay = "\0\x01"s + std::string(8, '\xFF') +
                              u32_text(static_cast<std::uint32_t>(canvas_width)) +
                              u32_text(static_cast<std::uint32_t>(canvas_height)) + u32_text(0) + u32_text(0);
  // These 23 bytes are the fixed part of the decoder configuration; the final zero says that no
  // parameter sets follow.
  const std::string hvcc = box("hvcC", "\x01"s + std::string(20, '\0') + "\x03\0"s);
  const std::string ispe = full_box("ispe", u32_text(64) + u32_text(32));
  const auto infe = [](unsigned id, const std::string& type) {
    return box("infe", "\x02\0\0\0"s + u16_text(id) + u16_text(0) + type + "\0"s);
  };
  // Builds the meta box for item data that begins at data_at. Offsets are written with four bytes
  // whatever their value, which lets a first call with 0 measure the box.
  const auto meta_with = [&](std::size_t data_at) {
    const auto location = [](unsigned id, std::size_t at, std::size_t length) {
      return u16_text(id) + u16_text(0) + u16_text(1) + u32_text(static_cast<std::uint32_t>(at)) +
             u32_text(static_cast<std::uint32_t>(length));
    };
    // The dimg reference leads from item 2 to its one tile, item 1. The 44 in iloc sets four-byte
    // offsets and lengths. In ipma, item 1 gets property 2 (hvcC, marked essential by the high
    // bit) and property 1 (ispe), while item 2 gets only property 1.
    return full_box("meta", full_box("hdlr", u32_text(0) + "pict" + std::string(12, '\0') + "\0"s) +
                                full_box("pitm", u16_text(2)) +
                                full_box("iinf", u16_text(2) + infe(1, "hvc1") + infe(2, "iovl")) +
                                full_box("iref", box("dimg", u16_text(2) + u16_text(1) + u16_text(1))) +
                                full_box("iloc", "\x44\0"s + u16_text(2) + location(1, data_at, tile.size()) +
                                                     location(2, data_at + tile.size(), overlay.size())) +
                                box("iprp", box("ipco", ispe + hvcc) +
                                                full_box("ipma", u32_text(2) + u16_text(1) + "\x02\x82\x01"s +
                                                                     u16_text(2) + "\x01\x01"s)));
  };
  // The item locations point into mdat, whose place depends on the meta box's size, which does not.
  const std::size_t data_at = ftyp.size() + meta_with(0).size() + 8;
  // The tile must come first and the overlay directly behind it, as the two locations state.
  return ftyp + meta_with(data_at) + box("mdat", tile + overlay);
}

// Binary mode keeps Windows from changing newline bytes inside the images.
void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

std::vector<PhotoFile> make_photo_files(const fs::path& folder) {
  using namespace tape::reading;
  std::vector<PhotoFile> files;
  // Writes a file that must be read and records the size and block corner expected after any
  // turning or reduction. The empty refusal marks it as readable.
  const auto read = [&](const std::string& name, const std::string& bytes, int width, int height,
                        Corner block = Corner::top_left) {
    write_bytes(folder / name, bytes);
    files.push_back({name, folder / name, "", width, height, block});
  };
  // Writes a file that must be refused with exactly this text; size and corner are left at their
  // defaults.
  const auto refused = [&](const std::string& name, const std::string& bytes, const std::string& refusal) {
    write_bytes(folder / name, bytes);
    files.push_back({name, folder / name, refusal});
  };

  const cv::Mat pattern = corner_pattern(64, 32);
  const std::string jpeg = jpeg_bytes(pattern);
  const std::string progressive = jpeg_bytes(pattern, true);
  const std::string png = png_bytes(pattern);
  const std::string heic = stored_corner_heic(1);

  // Every format read, under its own and under a wrong extension.
  read("photo.jpg", jpeg, 64, 32);
  read("progressive.jpg", progressive, 64, 32);
  read("photo.png", png, 64, 32);
  read("colour_interlaced.png", png_bytes(pattern, true, true), 64, 32);
  read("photo.heic", heic, 64, 32);
  read("png_named.jpg", png, 64, 32);
  read("jpeg_named.png", jpeg, 64, 32);
  read("heic_named.jpg", heic, 64, 32);

  // EXIF orientations: the block stored top-left, seen where the camera says (5–8 turn the photo a quarter).
  constexpr Corner SEEN[] = {Corner::top_left, Corner::top_right, Corner::bottom_right, Corner::bottom_left,
                             Corner::top_left, Corner::top_right, Corner::bottom_right, Corner::bottom_left};
  for (int orientation = 1; orientation <= 8; ++orientation) {
    // Orientation 6, for example, turns the photo a quarter clockwise: 64x32 becomes 32x64 and the
    // block moves to SEEN[5], the top right.
    const bool turned = orientation >= 5;
    read("exif_" + std::to_string(orientation) + ".jpg", with_jpeg_orientation(jpeg, orientation),
         turned ? 32 : 64, turned ? 64 : 32, SEEN[orientation - 1]);
  }
  read("exif_6.png", with_png_orientation(png, 6), 32, 64, Corner::top_right);
  read("turned_6.heic", stored_corner_heic(6), 32, 64, Corner::top_right);
  // The TIFF data start at 12, after the start marker, the segment's marker and length, and Exif
  // with its two zeros. Four bytes further lies the IFD offset, which now points far beyond the
  // segment. The photo must still be read, but unturned.
  read("damaged_exif.jpg", with_jpeg_orientation(jpeg, 6).replace(12 + 4, 4, "\xFF\xFF\xFF\x7F"), 64, 32);

  // Photos above the pixel budget: a JPEG decoded at 7/8, a PNG reduced after decoding.
  read("jpeg_9000x8000.jpg", jpeg_bytes(corner_pattern(9000, 8000)), 7875, 7000);
  // The sizes fit a budget of 64 million pixels for these 72 million: sqrt(64 / 72) = 0.9428 gives
  // 8485x7542. JPEG decoding scales in eighths, so 7/8 yields 7875x7000, about 55 million.
  read("png_9000x8000.png", png_bytes(corner_pattern(9000, 8000)), 8485, 7542);

  // Bombs: a small file that declares more pixels than any camera makes, or more than its decoder may hold.
  refused("jpeg_bomb.jpg", with_declared_size(jpeg, 30000, 30000), photo_too_many_pixels_text(30000, 30000));
  refused("png_bomb.png", with_declared_size(png, 32768, 32768), photo_too_many_pixels_text(32768, 32768));
  refused("heic_bomb.heic", with_declared_size(heic, 16000, 16000), photo_too_many_pixels_text(16000, 16000));
  refused("heic_12000x9000.heic", with_declared_size(heic, 12000, 9000),
          heif_too_many_pixels_text(12000, 9000));
  // This is only 1.2 million pixels, so a check of the area alone would let it through.
  refused("heic_wide.heic", with_declared_size(heic, 12001, 100), heif_too_many_pixels_text(12001, 100));
  // An overlay whose canvas is far larger than the extent the image declares: libheif would allocate and fill
  // it before finding that its one tile cannot be decoded.
  refused("heic_overlay_bomb.heic", heif_overlay_bytes(30000, 30000), HEIF_CANVAS_TOO_LARGE_TEXT);
  // Here the canvas agrees with the declared extent, so the refusal has to come from the tile.
  refused("heic_overlay_tile_damaged.heic", heif_overlay_bytes(64, 32), DAMAGED_PHOTO_TEXT);
  // A progressive JPEG is decoded with the coefficients of the whole image in memory: 12000 x
  // 12000 at two bytes each is 288 MB for the one grey component.
  refused("progressive_bomb.jpg", with_declared_size(progressive, 12000, 12000),
          jpeg_needs_too_much_memory_text());
  refused("many_scans.jpg", with_scans(progressive, MAX_JPEG_SCANS + 1), jpeg_too_many_scans_text());

  // Cut short, and damaged.
  refused("truncated.jpg", jpeg.substr(0, jpeg.size() / 2), TRUNCATED_PHOTO_TEXT);
  refused("truncated_progressive.jpg", progressive.substr(0, progressive.size() * 2 / 3),
          TRUNCATED_PHOTO_TEXT);
  refused("truncated.png", png.substr(0, png.size() / 2), TRUNCATED_PHOTO_TEXT);
  refused("truncated.heic", heic.substr(0, heic.size() / 2), TRUNCATED_PHOTO_TEXT);
  std::string no_components = jpeg;
  // In the frame header, the component count follows the marker, length, precision, height and
  // width: 2 + 2 + 1 + 2 + 2 = 9.
  no_components[jpeg_segment(jpeg, 0xC0, 0xC0) + 9] = 0;
  refused("damaged.jpg", no_components, DAMAGED_PHOTO_TEXT);
  std::string bad_crc = png;
  // Flipping the lowest bit turns one valid interlace value into the other, so only the CRC
  // reveals the damage.
  bad_crc[16 + 12] ^= 1;  // IHDR's interlace byte, its CRC left as it was
  refused("damaged.png", bad_crc, DAMAGED_PHOTO_TEXT);

  // Not photos, or formats not read, whatever their names say.
  refused("empty.jpg", "", photo_format_unknown_text());
  refused("notes.jpg", "not a photo", photo_format_unknown_text());
  refused("photo.webp", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), photo_format_unsupported_text("WebP"));
  refused("photo.tif", std::string("II*\0\x08\0\0\0", 8), photo_format_unsupported_text("TIFF"));
  refused("photo.bmp", "BM" + std::string(60, '\0'), photo_format_unsupported_text("BMP"));
  refused("photo.gif", "GIF89a" + std::string(20, '\0'), photo_format_unsupported_text("GIF"));
  // The literal is split because f is a hexadecimal digit and would otherwise become part of the
  // escape before it.
  refused("photo.avif",
          std::string("\0\0\0\x1C"
                      "ftypavif\0\0\0\0",
                      16),
          photo_format_unsupported_text("AVIF"));

  // Files that are no regular file, and one far beyond the size limit (sparse: it takes no disk).
#ifndef _WIN32  // Windows has neither, and links need a privilege there
  const fs::path fifo = folder / "fifo.jpg";
  // Opening a FIFO for reading normally blocks until a writer appears, so a reader that does not
  // look at the file type first would hang here.
  if (::mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  files.push_back({"fifo.jpg", fifo, NOT_REGULAR_FILE_TEXT});
  // The link leads to a device that never ends; its type has to be judged by the target, not by
  // the link.
  fs::create_symlink("/dev/zero", folder / "zero.jpg");
  files.push_back({"zero.jpg", folder / "zero.jpg", NOT_REGULAR_FILE_TEXT});
#endif
  fs::create_directory(folder / "folder.jpg");
  files.push_back({"folder.jpg", folder / "folder.jpg", NOT_REGULAR_FILE_TEXT});
  const fs::path sparse = folder / "sparse.jpg";
  write_bytes(sparse, jpeg);
  // The file still begins with a valid JPEG, so only its size can cause the refusal. The size also
  // exceeds 2147483647, the largest signed 32-bit number.
  fs::resize_file(sparse, 2'500'000'000);
  files.push_back({"sparse.jpg", sparse, photo_file_too_large_text(2'500'000'000)});
  return files;
}

}  // namespace tape::test_photos
