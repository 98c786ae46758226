/* The part of iconv that poppler's C++ interface uses (UTF-8 to and from UTF-16), for MinGW-w64, which has no
 * iconv. Conversions between UTF-8, UTF-16LE and UTF-16BE only; any other pair is refused by iconv_open with
 * EINVAL. Malformed input stops with EILSEQ, a sequence cut short at the end of the input with EINVAL, a full
 * output with E2BIG, as POSIX iconv does. */
#ifndef TAPE_ICONV_H
#define TAPE_ICONV_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tape_iconv* iconv_t;

iconv_t iconv_open(const char* to_code, const char* from_code);
size_t iconv(iconv_t cd, const char** inbuf, size_t* inbytesleft, char** outbuf, size_t* outbytesleft);
int iconv_close(iconv_t cd);

#ifdef __cplusplus
}
#endif

#endif
