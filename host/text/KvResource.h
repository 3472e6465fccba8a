// The resource colours: the colours a view starts with for drawing, selection and decoration,
// from the resource library, or built in when the library is missing.
#pragma once

#include "host/pool/KvColor.h"

class KvResource {
public:
    enum ColorKey : int {
        KVCOLOR_FOREGROUND,
        KVCOLOR_BACKGROUND,
        KVCOLOR_BACKGROUND2,
        KVCOLOR_SELECTED,
        KVCOLOR_UNSELECTED,
        KVCOLOR_OVERLAY,
        KVCOLOR_SELECTOR,
        KVCOLOR_LABEL,
        KVCOLOR_OVERPLOT,
        KVCOLOR_MISSING,
        KVCOLOR_SHINE,
        KVCOLOR_SHADOW,
        KVCOLOR_COLORCONTRAST,
        KVCOLOR_GOALLINE,
    };
    static constexpr int kColorCount = KVCOLOR_GOALLINE + 1;

    // The colour of `key`: the resource library's, else the built-in one; no colour for a
    // number that is not a key.
    static KvColor Color(ColorKey key);

    // The built-in colour of `key` (no colour for a number that is not a key).
    static KvColor DefaultColor(ColorKey key);
};
