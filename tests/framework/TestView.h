// A small view for the framework tests: two fields of one table, a "PointSize" and a
// "Trend" parameter, a glyph-size slot, a background in the control's colour, items at a
// point (the rows r with r % 5 == (x / 10) % 5), a command 77, and counts of what reached it.
#pragma once

#include "host/pool/KvRef.h"
#include "host/pool/KvVariable.h"
#include "host/view/KvBaseView.h"

#include <vector>

class KvTestView : public KvBaseView {
public:
    static constexpr const char* Param_PointSize = "PointSize";
    static constexpr const char* Param_Trend = "Trend";
    static constexpr const char* Slot_GlyphSize = "GlyphSizeField";
    static constexpr int kCountCommand = 77;

    KvTestView(KvCharStar title, HWND window, const std::vector<KvRef<KvVariable>>& fields,
               int flag);

    void DefineParameters() override;
    void Layout() override;
    void DrawBackground() override;
    int ItemAt(int x, int y, int* count, std::vector<int>* rows) override;
    int Command(int which, KvCharStar sopt, int iopt1, int iopt2) override;
    bool DoKey(int kind) override;

    double pointSize = 1.0;
    int trend = 1;
    int layouts = 0;
    int backgrounds = 0;
    int commands = 0;
    int lastKeyKind = 0;
    int lastKey = 0;
    std::vector<KvRef<KvVariable>> fields;
};
