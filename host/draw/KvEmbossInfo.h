// The colours of the 3D-look ("embossed") drawing style: a face, its lit edge and its shaded
// edge, and the text drawn on it.
#pragma once

#include "host/pool/KvColor.h"

struct KvEmbossInfo {
    bool embossed = false; // the 3D-look style is on
    KvColor face;
    KvColor shine;
    KvColor shadow;
    KvColor text;
};
