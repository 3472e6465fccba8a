// Colour scales (the bits of KvColorScaleEnum) and colouring the cases of a table by a field.
#pragma once

#include "host/pool/KvColor.h"

class KvTable;
class KvVariable;

class KvColorScale {
public:
    enum : int {
        Uncolored = 0,
        Rainbow = 1,   // red to blue
        Pastel = 2,    // white to blue
        Equalized = 4, // white to blue, by rank rather than by value
        Gray = 8,      // white to black
        Thermal = 16,  // white through yellow and red to black
        GreenRed = 32, // green through yellow to red
        Categorical = 64,
        Reverse = 128, // or-ed onto a scale: runs it the other way
    };

    // The colour at `t` in [0, 1] (clamped) along `scale`; a categorical scale takes
    // t as a category number instead (see CategoryColor).
    static KvColor At(int scale, double t) noexcept;
    // A colour for category number `category`: distinct for neighbours, repeating after a
    // dozen.
    static KvColor CategoryColor(int category) noexcept;
    // True when `scale` is a known combination of the bits.
    static bool IsValid(int scale) noexcept;

    // Colours every case of the field's table by its value of `field` along `scale`, as one
    // change of the table: numbers by their place between the smallest and largest value (by
    // rank for the equalized scale), strings and categorical scales by category. Cases with a
    // missing value get `missing`; the uncoloured scale removes every case's colour. Also
    // makes `scale` the table's colour scale. Throws KvError for an unknown scale.
    static void ColorBy(KvTable& table, const KvVariable& field, int scale, KvColor missing);
};
