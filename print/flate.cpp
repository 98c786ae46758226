/*
 * Converts between plain bytes and zlib-wrapped deflate data. Compression knows its worst-case
 * size beforehand and works in one call, while decompression learns the size only as it goes and
 * grows its result chunk by chunk.
 */
#include "flate.h"

#include <zlib.h>

#include "failures.h"
#include "print_text.h"

namespace tape::print {

std::string deflated(std::string_view bytes) {
  // Room for the worst case; compress2 then sets `size` to the length really written.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  // The fastest level: the streams written are a page's list of placed cells, as repetitive as text gets.
  const int status =
      compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                static_cast<uLong>(bytes.size()), Z_BEST_SPEED);
  if (status != Z_OK) throw GeneralFailure(cannot_compress_text(status));
  out.resize(size);
  return out;
}

std::optional<std::string> inflated(std::string_view stream, std::size_t limit) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return std::nullopt;
  std::string out;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  char buffer[16384];
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    status = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
    // Tested after each chunk, so `out` passes the limit by at most one buffer, and a stream that
    // has just ended is still refused.
    if (out.size() > limit) status = Z_BUF_ERROR;
    if (status == Z_OK && z.avail_in == 0 && z.avail_out != 0) status = Z_BUF_ERROR;  // cut short
  }
  inflateEnd(&z);
  if (status != Z_STREAM_END) return std::nullopt;
  return out;
}

}  // namespace tape::print
