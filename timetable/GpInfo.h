// One group of a time table: its rows (one per distinct category value of the group's
// cases), their counts and labels, the display order of the rows, and where the last layout
// placed the group.
#pragma once

#include "host/base/KvCharString.h"

#include <vector>

struct GpInfo {
    int caseCount = 0;
    int rowCount = 0;
    // A hidden group keeps only its header band.
    bool visible = true;
    // After the last layout: the band (header and rows) meets the plot area.
    bool onScreen = true;
    // Per row: cases, selected cases, weights (one per case) and selected weights.
    std::vector<int> rowCounts;
    std::vector<int> rowSelectedCounts;
    std::vector<int> rowWeights;
    std::vector<int> rowSelectedWeights;
    std::vector<KvCharString> rowLabels;
    // Row r shows in display slot rowToSlot[r] (0 at the top); slot s shows row slotToRow[s].
    // Row 0 holds the largest category value.
    std::vector<int> rowToSlot;
    std::vector<int> slotToRow;
    int maxRowCount = 0;
    int maxRowWeight = 0;
    // Pixel y of the top of the first slot (the header band lies above it) and just below
    // the last slot; rowBottom equals rowTop for a hidden group.
    int rowTop = 0;
    int rowBottom = 0;
    // The group value as read (possibly empty; look-ups by name use it), and the text its
    // header shows.
    KvCharString groupName;
    KvCharString groupLabel;
};
