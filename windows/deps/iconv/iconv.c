/*
 * Converts text one code point at a time between UTF-8 and UTF-16 of either byte order. iconv_open
 * turns the two encoding names into a small heap object, iconv reads it on each call, and
 * iconv_close frees it. In the loop a reader decodes and validates one character, a writer encodes
 * it into a scratch buffer, and only then do the caller's pointers and counts move. No state is
 * kept between calls beyond those pointers and counts.
 */
#include "iconv.h"

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

enum encoding { UTF8, UTF16LE, UTF16BE };

struct tape_iconv {
  enum encoding from, to;
};

/* Matches names exactly, case included. Returns 0 for an unknown name and leaves *out unset. */
static int encoding_named(const char* name, enum encoding* out) {
  if (strcmp(name, "UTF-8") == 0 || strcmp(name, "UTF8") == 0) *out = UTF8;
  else if (strcmp(name, "UTF-16LE") == 0) *out = UTF16LE;
  else if (strcmp(name, "UTF-16BE") == 0) *out = UTF16BE;
  else return 0;
  return 1;
}

iconv_t iconv_open(const char* to_code, const char* from_code) {
  struct tape_iconv converter;
  /* Exactly one side must be UTF-8, so UTF-8 to UTF-8 and UTF-16LE to UTF-16BE are both refused.
     The name checks come first because the comparison reads the fields they fill in. */
  if (!encoding_named(to_code, &converter.to) || !encoding_named(from_code, &converter.from) ||
      (converter.to == UTF8) == (converter.from == UTF8)) {
    errno = EINVAL;
    return (iconv_t)-1;
  }
  iconv_t made = malloc(sizeof converter);
  if (!made) {
    errno = ENOMEM;
    return (iconv_t)-1;
  }
  *made = converter;
  return made;
}

/* Takes only a converter that iconv_open made, never its (iconv_t)-1 failure value, which free
   must not be given. */
int iconv_close(iconv_t cd) {
  free(cd);
  return 0;
}

/* The next code point of the input, or -1 (EILSEQ) or -2 (cut short); *length gets its size in bytes. */
static int32_t read_utf8(const unsigned char* in, size_t left, size_t* length) {
  const unsigned char lead = in[0];
  size_t need;
  int32_t point;
  if (lead < 0x80) {
    *length = 1;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    need = 2, point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 3, point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 4, point = lead & 0x07;
  } else {
    return -1;
  }
  for (size_t i = 1; i < need; ++i) {
    /* Checked before in[i] is read, so a sequence is reported as cut short only if the bytes
       present are well formed. */
    if (i >= left) return -2;
    if ((in[i] & 0xC0) != 0x80) return -1;
    point = (point << 6) | (in[i] & 0x3F);
  }
  /* Rejects overlong forms, values past U+10FFFF and surrogates: E0 80 80 decodes to 0, below
     0x800. Two-byte overlongs never get here, as leads C0 and C1 are refused above. */
  if ((need == 3 && point < 0x800) || (need == 4 && (point < 0x10000 || point > 0x10FFFF)) ||
      (point >= 0xD800 && point <= 0xDFFF))
    return -1;
  *length = need;
  return point;
}

static unsigned unit_at(const unsigned char* in, enum encoding encoding) {
  return encoding == UTF16LE ? (unsigned)(in[0] | (in[1] << 8)) : (unsigned)((in[0] << 8) | in[1]);
}

static int32_t read_utf16(const unsigned char* in, size_t left, enum encoding encoding, size_t* length) {
  if (left < 2) return -2;
  const unsigned first = unit_at(in, encoding);
  if (first < 0xD800 || first > 0xDFFF) {
    *length = 2;
    return (int32_t)first;
  }
  /* A low surrogate cannot come first. */
  if (first > 0xDBFF) return -1;
  if (left < 4) return -2;
  const unsigned second = unit_at(in + 2, encoding);
  if (second < 0xDC00 || second > 0xDFFF) return -1;
  *length = 4;
  /* Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. */
  return (int32_t)(0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
}

/* Returns the bytes written, at most 4. U+20AC becomes E2 82 AC. */
static size_t write_utf8(int32_t point, unsigned char* out) {
  if (point < 0x80) {
    out[0] = (unsigned char)point;
    return 1;
  }
  if (point < 0x800) {
    out[0] = (unsigned char)(0xC0 | (point >> 6));
    out[1] = (unsigned char)(0x80 | (point & 0x3F));
    return 2;
  }
  if (point < 0x10000) {
    out[0] = (unsigned char)(0xE0 | (point >> 12));
    out[1] = (unsigned char)(0x80 | ((point >> 6) & 0x3F));
    out[2] = (unsigned char)(0x80 | (point & 0x3F));
    return 3;
  }
  out[0] = (unsigned char)(0xF0 | (point >> 18));
  out[1] = (unsigned char)(0x80 | ((point >> 12) & 0x3F));
  out[2] = (unsigned char)(0x80 | ((point >> 6) & 0x3F));
  out[3] = (unsigned char)(0x80 | (point & 0x3F));
  return 4;
}

static void put_unit(unsigned unit, unsigned char* out, enum encoding encoding) {
  if (encoding == UTF16LE) {
    out[0] = (unsigned char)(unit & 0xFF);
    out[1] = (unsigned char)(unit >> 8);
  } else {
    out[0] = (unsigned char)(unit >> 8);
    out[1] = (unsigned char)(unit & 0xFF);
  }
}

static size_t write_utf16(int32_t point, unsigned char* out, enum encoding encoding) {
  if (point < 0x10000) {
    put_unit((unsigned)point, out, encoding);
    return 2;
  }
  point -= 0x10000;
  put_unit(0xD800 + ((unsigned)point >> 10), out, encoding);
  put_unit(0xDC00 + ((unsigned)point & 0x3FF), out + 2, encoding);
  return 4;
}

/* Returns 0 once all input is consumed, or (size_t)-1 with errno set. On failure *inbuf stays at
   the start of the character that was not converted, and everything before it is already in the
   output, so the caller can resume there. */
size_t iconv(iconv_t cd, const char** inbuf, size_t* inbytesleft, char** outbuf, size_t* outbytesleft) {
  if (!inbuf || !*inbuf) return 0; /* no shift state to reset */
  const unsigned char* in = (const unsigned char*)*inbuf;
  unsigned char* out = (unsigned char*)*outbuf;
  size_t result = 0;
  while (*inbytesleft > 0) {
    size_t length = 0;
    const int32_t point = cd->from == UTF8 ? read_utf8(in, *inbytesleft, &length)
                                           : read_utf16(in, *inbytesleft, cd->from, &length);
    if (point < 0) {
      errno = point == -1 ? EILSEQ : EINVAL;
      result = (size_t)-1;
      break;
    }
    /* Encoding goes here first so that a full output never receives part of a character. */
    unsigned char encoded[4];
    const size_t size = cd->to == UTF8 ? write_utf8(point, encoded) : write_utf16(point, encoded, cd->to);
    if (size > *outbytesleft) {
      errno = E2BIG;
      result = (size_t)-1;
      break;
    }
    memcpy(out, encoded, size);
    out += size;
    *outbytesleft -= size;
    in += length;
    *inbytesleft -= length;
  }
  *inbuf = (const char*)in;
  *outbuf = (char*)out;
  return result;
}
