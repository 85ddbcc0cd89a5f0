// FontIdFinder: which font code belongs to an installed font's name.
//
// FindFontID tries, in turn, the product fonts of the main font database (data source "dsn_main": FontList
// and FontCode), the user's English fonts (data source "dsn_user": EnglishList) and the user's own fonts
// ("dsn_user": UserList with FontCode). The first of them that gives exactly one code answers. A name with
// several codes, or with none anywhere, is reported through the failure hook and answered with 101. Names
// are matched without case and taken literally, apostrophes included.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The seven-digit font code of the named font (8-bit text), or 101 when the name has no single code.
__attribute__((visibility("default"))) int32_t FindFontID(const char* fontName);

#ifdef __cplusplus
}
#endif
