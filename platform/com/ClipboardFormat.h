// Clipboard formats: the numbers that name kinds of data passed between programs (the
// clipboard, drag and drop, IDataObject). A few are predefined; any other kind is
// registered by name and gets a number that every caller of the process asking for the
// same name agrees on.
#pragma once

#include "platform/com/WinTypes.h"

using CLIPFORMAT = WORD;

inline constexpr CLIPFORMAT CF_TEXT = 1;
inline constexpr CLIPFORMAT CF_BITMAP = 2;
inline constexpr CLIPFORMAT CF_METAFILEPICT = 3;
inline constexpr CLIPFORMAT CF_DIB = 8;
inline constexpr CLIPFORMAT CF_UNICODETEXT = 13;
inline constexpr CLIPFORMAT CF_ENHMETAFILE = 14;

// The number of the format named `name` (UTF-8), from 0xC000 on; the same name, in any
// ASCII case, always gets the same number. 0 for a null or empty name, or when the range of
// numbers is used up. Safe from any thread.
UINT RegisterClipboardFormat(const char* name);
// Copies the name of registered format `format` into `buffer` (at most maxCount - 1 bytes
// and a terminator) and returns the bytes copied; 0 for a predefined or unknown format.
int GetClipboardFormatName(UINT format, char* buffer, int maxCount);
