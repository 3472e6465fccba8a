// The Tessera's layout and drawing: the grid of cells, each drawn by the display method from
// its scaled measures, the category labels and titles, and the indicated cell's detail.
#include "tessera/KvTesseraView.h"

#include <algorithm>
#include <cmath>

namespace {

KvColor color(KvResource::ColorKey key) {
    return KvWindow::ResourceColor(key);
}

// Whole pixels of a scaled length, kept within what the drawing engine takes.
int pixels(double length) noexcept {
    if (!(length > 0)) {
        return length < 0 ? static_cast<int>(std::max(length, -1e6)) : 0;
    }
    return static_cast<int>(std::min(length, 1e6));
}

// The bubble's size for a scaled value: about twice the diameter in quarter units, so that
// its area follows the value; a value below the range is a point.
int bubbleSize(double f, int unit) noexcept {
    return f > 0 ? pixels(std::floor(4.0 * unit * std::sqrt(f) + 0.5)) : 0;
}

constexpr int kLabelGap = 4;
constexpr int kMinLeft = 45;
constexpr int kBottom = 34;
constexpr int kRight = 4;

} // namespace

// ---- Layout ----

void KvTesseraView::Margins(int& left, int& top, int& right, int& bottom) {
    SetFont(LegendFont());
    top = FontHeight() + 5;
    int widest = 0;
    for (int row = 0; row < Rows(); ++row) {
        widest = std::max(widest, MeasureString(RowLabel(row)).width);
    }
    // Row labels stand left of the grid, but never take more than a third of the window.
    left = std::clamp(widest + 2 * kLabelGap, kMinLeft, std::max(kMinLeft, Width() / 3));
    right = kRight;
    bottom = kBottom;
}

void KvTesseraView::Layout() {
    KvBaseView::Layout();
    if (Columns() == 0 || Rows() == 0) {
        return;
    }
    cellWidth_ = std::max((plotRight - plotLeft) / Columns(), 4);
    cellHeight_ = std::max((plotBottom - plotTop) / Rows(), 4);
    bubbleUnit_ = std::min(cellWidth_, cellHeight_) / 2;
    plotRight = plotLeft + cellWidth_ * Columns();
    plotBottom = plotTop + cellHeight_ * Rows();
}

// ---- Drawing ----

void KvTesseraView::DrawAxes() {
    drawingSelected_ = false;
    drawCells();
    drawLabels();
}

void KvTesseraView::DrawData(const RECT&) {
    drawingSelected_ = true;
    drawCells();
    drawingSelected_ = false;
}

// The cells within the window: a grid too large for it runs past its edges.
void KvTesseraView::drawCells() {
    const int columns = std::min(Columns(), (Width() - plotLeft) / cellWidth_ + 1);
    const int rows = std::min(Rows(), (Height() - plotTop) / cellHeight_ + 1);
    for (int column = 0; column < columns; ++column) {
        for (int row = 0; row < rows; ++row) {
            DrawCell(plotLeft + column * cellWidth_, plotTop + row * cellHeight_, column, row);
        }
    }
    if (TooManyCells()) {
        ForeColor(color(KvResource::KVCOLOR_FOREGROUND));
        DrawString(Width() / 2, Height() / 2,
                   Text(8712, "?Too many cells to show: choose fields with fewer categories"),
                   KVDRAW_CENTER);
    }
}

void KvTesseraView::DrawCell(int x, int y, int column, int row) {
    if (!drawingSelected_ && ShowGrid()) {
        drawGrid(x, y, column, row);
    }
    const Weight& all = cells_.All(column, row);
    const Weight& sel = cells_.Selected(column, row);
    if (all.IsEmpty() || (!ShowUnselected() && sel.IsEmpty())) {
        return;
    }
    const KvColor cellColor = CellColor(column, row);
    switch (Method()) {
    case BubblePlot:
        drawBubble(x, y, all, sel, cellColor);
        break;
    case BlockPlot:
        drawBlock(x, y, all, sel, cellColor);
        break;
    case SideBlocks:
        drawSideBlocks(x, y, all, sel, cellColor);
        break;
    case SpinePlot:
        drawSpine(x, y, all, sel, cellColor);
        break;
    default:
        break;
    }
}

// Blocks of 5 x 5 cells, lined where both block numbers are even and shaded elsewhere.
void KvTesseraView::drawGrid(int x, int y, int column, int row) {
    const int w = cellWidth_;
    const int h = cellHeight_;
    ForeColor(color(KvResource::KVCOLOR_BACKGROUND2));
    if ((column / 5) % 2 == 0 && (row / 5) % 2 == 0) {
        if (column != 0) {
            DrawLine(x, y, x, y + h);
        }
        if (row != 0) {
            DrawLine(x, y + h, x + w, y + h);
        }
    } else {
        FillRect(x + 1, y + 1, w - 1, h - 1);
    }
}

void KvTesseraView::drawBubble(int x, int y, const Weight& all, const Weight& sel,
                               KvColor cellColor) {
    const int cx = x + cellWidth_ / 2;
    const int cy = y + cellHeight_ / 2;
    const auto ellipse = [&](int d) {
        const int left = cx - (d + 3) / 4;
        const int top = cy - (d + 2) / 4;
        const int width = (d + 1) / 4 + (d + 3) / 4;
        const int height = d / 4 + (d + 2) / 4;
        FillEllipse(left, top, width, height);
        DrawEllipse(left, top, width, height);
    };
    if (!drawingSelected_) {
        if (ShowUnselected()) {
            const int d = bubbleSize(Scaled(all), bubbleUnit_);
            if (d < 2) {
                ForeColor(color(KvResource::KVCOLOR_OVERPLOT));
                SetPixel(cx, cy);
            } else {
                ForeColor(color(KvResource::KVCOLOR_UNSELECTED));
                ellipse(d);
            }
        }
        return;
    }
    if (sel.IsEmpty()) {
        return;
    }
    const int d = bubbleSize(Scaled(sel), bubbleUnit_);
    ForeColor(cellColor);
    if (d > 1) {
        ellipse(d);
    } else {
        SetPixel(cx, cy);
    }
}

void KvTesseraView::drawBlock(int x, int y, const Weight& all, const Weight& sel,
                              KvColor cellColor) {
    const int left = x + 2;
    const int width = cellWidth_ - 3;
    const int base = y + cellHeight_ - 1;
    const auto bar = [&](const Weight& cell) {
        return std::max(pixels(std::floor(Scaled(cell) * (cellHeight_ - 2))), 1);
    };
    if (!drawingSelected_) {
        if (ShowUnselected()) {
            const int b = bar(all);
            ForeColor(color(KvResource::KVCOLOR_UNSELECTED));
            FillRect(left, base - b, width, b);
        }
    } else if (!sel.IsEmpty()) {
        const int b = bar(sel);
        ForeColor(cellColor);
        FillRect(left, base - b, width, b);
    }
}

// The selected bar stands right of the total bar; the total bar is drawn whether or not
// unselected cases are shown.
void KvTesseraView::drawSideBlocks(int x, int y, const Weight& all, const Weight& sel,
                                   KvColor cellColor) {
    const int left = x + 2;
    const int half = (cellWidth_ - 3) / 2;
    const int base = y + cellHeight_ - 1;
    const auto bar = [&](const Weight& cell) {
        return std::max(pixels(std::floor(Scaled(cell) * (cellHeight_ - 2))), 1);
    };
    if (!drawingSelected_) {
        const int b = bar(all);
        ForeColor(color(KvResource::KVCOLOR_UNSELECTED));
        FillRect(left, base - b, half, b);
    } else if (!sel.IsEmpty()) {
        const int b = bar(sel);
        ForeColor(cellColor);
        FillRect(left + half, base - b, half, b);
    }
}

// The spine's width shows the total, its filled height the selected share.
void KvTesseraView::drawSpine(int x, int y, const Weight& all, const Weight& sel,
                              KvColor cellColor) {
    const int fullWidth = cellWidth_ - 2;
    const int fullHeight = cellHeight_ - 2;
    const int top = y + 1;
    const double fAll = Scaled(all);
    const int s = std::max(pixels(std::floor(fAll * fullWidth)), 1);
    const int left = x + (fullWidth - s) / 2;
    if (!drawingSelected_) {
        if (ShowUnselected()) {
            ForeColor(color(KvResource::KVCOLOR_UNSELECTED));
            FillRect(left, top, s, fullHeight);
        }
        return;
    }
    const double fSel = sel.IsEmpty() ? (0.0 - ValueOrigin()) / ValueSpan() : Scaled(sel);
    int hs = fAll != 0 ? pixels(std::floor(fSel * fullHeight / fAll)) : 0;
    hs = std::clamp(hs, 0, fullHeight);
    if (hs == 0) {
        hs = s == 1 ? fullHeight : 1;
    }
    ForeColor(cellColor);
    FillRect(left, top + fullHeight - hs, s, hs);
}

void KvTesseraView::drawLabels() {
    SetFont(LegendFont());
    const int line = FontHeight();
    ForeColor(color(KvResource::KVCOLOR_LABEL));
    // Labels too wide for their cells are cut; where even a cut label has no room, only
    // every step-th cell is labelled.
    const int columnStep = std::max(1, (3 * line + cellWidth_ - 1) / std::max(cellWidth_, 1));
    const int columns = std::min(Columns(), (Width() - plotLeft) / cellWidth_ + 1);
    const int rows = std::min(Rows(), (Height() - plotTop) / cellHeight_ + 1);
    for (int column = 0; column < columns; column += columnStep) {
        const int width = cellWidth_ * columnStep - 2;
        DrawString(plotLeft + column * cellWidth_ + cellWidth_ / 2, plotBottom + 2,
                   FitString(ColumnLabel(column), width), KVDRAW_CENTER | KVDRAW_TOP);
    }
    const int rowStep = std::max(1, (line + cellHeight_ - 1) / std::max(cellHeight_, 1));
    for (int row = 0; row < rows; row += rowStep) {
        DrawString(plotLeft - kLabelGap, plotTop + row * cellHeight_ + cellHeight_ / 2,
                   FitString(RowLabel(row), plotLeft - 2 * kLabelGap), KVDRAW_RIGHT);
    }
    ForeColor(color(KvResource::KVCOLOR_FOREGROUND));
    DrawString((plotLeft + plotRight) / 2, plotBottom + 2 + line,
               FitString(ColumnTitle().View(), std::max(plotRight - plotLeft, 0)),
               KVDRAW_CENTER | KVDRAW_TOP);
    drawMeasureLegend();
}

// Over the grid: the rows' title at the left, and at the right the measure's caption with
// the range of the values it scales; each gets half the width when both do not fit.
void KvTesseraView::drawMeasureLegend() {
    std::string caption = MeasureTitle();
    if (Columns() > 0 && Rows() > 0) {
        caption += ": " + valueText(ValueOrigin()) + " - " + valueText(ValueOrigin() + ValueSpan());
    }
    const int room = std::max(Width() - 2 * kLabelGap, 0);
    const std::string title = RowTitle();
    const int titleWidth = MeasureString(title).width;
    const int captionWidth = MeasureString(caption).width;
    const int half = room / 2 - kLabelGap;
    const bool crowded = titleWidth + captionWidth + 2 * kLabelGap > room;
    ForeColor(color(KvResource::KVCOLOR_FOREGROUND));
    DrawString(kLabelGap, 2, crowded ? FitString(title, half) : title, KVDRAW_LEFT | KVDRAW_TOP);
    DrawString(Width() - kLabelGap, 2, crowded ? FitString(caption, half) : caption,
               KVDRAW_RIGHT | KVDRAW_TOP);
}

void KvTesseraView::DrawIndication() {
    if (indicatedColumn_ >= 0 && indicatedRow_ >= 0 && indicatedColumn_ < Columns() &&
        indicatedRow_ < Rows()) {
        ForeColor(color(KvResource::KVCOLOR_OVERLAY));
        DrawRect(plotLeft + indicatedColumn_ * cellWidth_, plotTop + indicatedRow_ * cellHeight_,
                 cellWidth_, cellHeight_);
    }
    KvBaseView::DrawIndication();
}
