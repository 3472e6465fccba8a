/*
 * A test view over the bound fields that counts layouts, background paints and its own command,
 * defines a point size and a trend parameter and a glyph size slot, hit-tests rows by stripes of
 * x, and records the last key.
 */
#include "tests/framework/TestView.h"

#include "host/draw/KvViewColors.h"
#include "host/pool/KvTable.h"

KvTestView::KvTestView(KvCharStar title, HWND window,
                       const std::vector<KvRef<KvVariable>>& boundFields, int flag)
    : KvBaseView(title, window, boundFields.at(0)->Table(), 0, flag, 0, 0), fields(boundFields) {
    DefineSlot(Slot_GlyphSize, "Glyph size", Table(), 1 | 2, 0);
}

void KvTestView::DefineParameters() {
    KvBaseView::DefineParameters();
    // Point size may range from 0.1 to 50.
    DefineParameter(KvViewParam::DoubleParam(Param_PointSize, "Point size", 0, pointSize, 0.1, 50));
    DefineParameter(KvViewParam::ChoiceParam(Param_Trend, "Trend", 0, trend,
                                             {{"none"}, {"linear"}, {"local"}}));
}

void KvTestView::Layout() {
    ++layouts;
    KvBaseView::Layout();
}

void KvTestView::DrawBackground() {
    ++backgrounds;
    ForeColor(KvViewColors::Current(KvResource::KVCOLOR_BACKGROUND));
    FillRect(0, 0, Width(), Height());
}

int KvTestView::ItemAt(int x, int, int* count, std::vector<int>* rows) {
    std::vector<int> found;
    for (int r = 0; r < Table()->Length(); ++r) {
        // Rows fall in stripes of 10 pixels repeating every 5: x = 23 gives (23 / 10) % 5 = 2, so
        // rows 2, 7, 12 and on; an empty result returns -1.
        if (r % 5 == (x / 10) % 5) {
            found.push_back(r);
        }
    }
    if (count != nullptr) {
        *count = static_cast<int>(found.size());
    }
    const int first = found.empty() ? -1 : found.front();
    if (rows != nullptr) {
        *rows = std::move(found);
    }
    return first;
}

int KvTestView::Command(int which, KvCharStar sopt, int iopt1, int iopt2) {
    // Only kCountCommand is handled here, answering 1; other commands go to the base view.
    if (which == kCountCommand) {
        ++commands;
        return 1;
    }
    return KvBaseView::Command(which, sopt, iopt1, iopt2);
}

bool KvTestView::DoKey(int kind) {
    lastKeyKind = kind;
    lastKey = LastKey();
    return true;
}
