/*
 * Draws a KvTesseraView's cross-tabulation as a lit OpenGL scene on the Kv3DBase camera box:
 * camera.rangeX is split among the columns, rangeY among the rows, and rangeZ carries the
 * measures. Each draw first runs layoutCells, which sets the cell sizes, the value span and the
 * height of the zero plane that every height below depends on. DrawScene then draws the walls and
 * floor, either one surface or a glyph per cell in the view's method, and finally the axes. Every
 * drawn part carries a pick name that packs its column, row and sign, so PickCell and CellsInArea
 * can turn picked pixels back into cells. DrawOnto renders the scene to an image for the canvas,
 * or writes the error message where the image would be.
 */
#include "tessera/KvTesseraScene.h"

#include "host/base/KvError.h"
#include "host/view/KvTicks.h"
#include "host/view3d/Kv3DShapes.h"

#include <GL/gl.h>
#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Margin kept at each end of the value range; a range no wider than twice it counts as flat in
// computeValueRange.
constexpr double kEpsilon = 2.220446049250313e-16;
// thin halves the label count until it is at most this many.
constexpr int kMostLabels = 15;
// Tick length and the gap between an axis and its labels, in model units.
constexpr double kTick = 0.03;
constexpr double kGap = 0.05;
// Selected heights that are nothing: no glyph part is drawn for them.
constexpr double kNothing = -1.0;

// Labels along an axis of n categories spanning `range`: at most 15, halving until they fit,
// then as many as the axis' length allows.
void thin(int n, double range, int& shown, int& step) {
    // Example: 40 categories give quotients 20 and then 10, so the loop stops at 10.
    int quotient = n;
    for (int d = 2; quotient > kMostLabels; d *= 2) {
        quotient = n / d;
    }
    // The label count also shrinks with the axis' length: 10 labels on a range of 0.5 give 5, and
    // with 40 categories a step of 8. If quotient * range is below 1, shown is 0, the step falls
    // back to 1, and the label loops draw nothing.
    shown = std::min(static_cast<int>(std::trunc(quotient * range)), n);
    step = shown > 0 ? std::max(1, static_cast<int>(std::ceil(static_cast<double>(n) / shown))) : 1;
}

} // namespace

KvTesseraScene::KvTesseraScene(KvTesseraView& view) : Kv3DBase("Tessera", view), view_(view) {}

// ---- Metrics ----

void KvTesseraScene::layoutCells() {
    const int columns = view_.Columns();
    const int rows = view_.Rows();
    // An empty axis keeps a cell size of 1 so that nothing divides by zero.
    cellWidth_ = columns > 0 ? camera.rangeX / columns : 1.0;
    cellDepth_ = rows > 0 ? camera.rangeY / rows : 1.0;
    // Half the shorter side of a cell; this is the radius of round glyphs and of the deviation
    // markers.
    halfCell_ = 0.5 * std::min(cellWidth_, cellDepth_);
    computeValueRange();
}

// Heights rise from the zero plane in proportion to the measures: the axis reaches from the
// lowest measure (or 0) to the highest (or 0).
void KvTesseraScene::computeValueRange() {
    // When the reported range is in order it is widened to include 0, so the bars always stand on
    // the zero plane. Example: -2..6 stays as it is, and 3..5 becomes 0..5. An inverted range is
    // left alone, and the test below turns it into 0..1.
    double lowest = 0;
    double highest = 0;
    view_.Cells().ValueRange(view_.PoolWeights(), lowest, highest);
    if (lowest <= highest) {
        lowest = std::min(lowest, 0.0);
        highest = std::max(highest, 0.0);
    }
    // Negated so that a NaN bound also takes the flat fallback of origin 0 and span 1.
    if (!(lowest + kEpsilon <= highest - kEpsilon)) {
        valueOrigin_ = 0.0;
        valueSpan_ = 1.0;
    } else {
        valueOrigin_ = lowest;
        valueSpan_ = highest - lowest;
    }
    // The zero plane's share of the height axis. Example: origin -2 and span 8 give 0.25; a range
    // that does not go below 0 gives 0.
    zeroLevel_ = valueOrigin_ < 0 ? -(valueOrigin_ / valueSpan_) : 0.0;
}

double KvTesseraScene::rowFactor(int row) const noexcept {
    // Only the multi-field form stretches each row to the view's range; otherwise every row keeps
    // its measure as it is.
    return view_.MultiField() ? view_.Cells().RowFactor(row) : 1.0;
}

double KvTesseraScene::fraction(const KvTableCells::Weight& cell) const noexcept {
    // A signed share of the span, not shifted by the origin, because heights are measured from the
    // zero plane.
    return view_.Value(cell) / valueSpan_;
}

unsigned KvTesseraScene::CellPickName(int column, int row, bool negative) const noexcept {
    // The name packs (column * (rows + 1) + row) shifted left by one, with the sign in the low
    // bit. Example: with 3 rows the stride is 4, so column 2, row 1, negative gives (8 + 1) << 1 |
    // 1 = 19.
    const auto rows = static_cast<unsigned>(view_.Rows()) + 1U;
    return ((rows * static_cast<unsigned>(column) + static_cast<unsigned>(row)) << 1U) |
           (negative ? 1U : 0U);
}

// Reverses CellPickName: 19 >> 1 is 9, 9 / 4 is column 2, 9 % 4 is row 1, and the low bit marks it
// negative. kNoName and names that decode outside the grid give -1, -1 and false.
bool KvTesseraScene::CellOfName(unsigned name, int& column, int& row,
                                bool& negative) const noexcept {
    column = -1;
    row = -1;
    negative = false;
    if (name == kNoName) {
        return false;
    }
    const auto rows = static_cast<unsigned>(view_.Rows()) + 1U;
    const unsigned cell = name >> 1U;
    column = static_cast<int>(cell / rows);
    row = static_cast<int>(cell % rows);
    negative = (name & 1U) != 0;
    if (column >= view_.Columns() || row >= view_.Rows()) {
        column = -1;
        row = -1;
        return false;
    }
    return true;
}

// ---- Putting the scene on the view ----

void KvTesseraScene::DrawOnto(KvTesseraView& window) {
    // Stored, and kept at least 1, before any early return, because drawSolid divides by it.
    windowHeight_ = std::max(window.Height(), 1);
    KvCanvas* canvas = window.Canvas();
    if (canvas == nullptr || window.Width() < 1 || window.Height() < 1) {
        return;
    }
    try {
        // A KvError raised while rendering replaces the scene with its message, centred in the
        // foreground colour.
        const KvImage image =
            RenderScene(window.Width(), window.Height(),
                        KvWindow::ResourceColor(KvResource::KVCOLOR_BACKGROUND).Rgb());
        canvas->DrawImage(image, 0, 0);
    } catch (const KvError& error) {
        window.ForeColor(KvWindow::ResourceColor(KvResource::KVCOLOR_FOREGROUND));
        window.DrawString(window.Width() / 2, window.Height() / 2, error.Message(), KVDRAW_CENTER);
    }
}

bool KvTesseraScene::PickCell(int x, int y, int& column, int& row) {
    bool negative = false;
    // Only the column and row are returned; whether the pixel lies on the negative part is
    // dropped.
    const unsigned name = ThumpPoint(x, y, view_.Width(), view_.Height());
    return CellOfName(name, column, row, negative);
}

std::vector<unsigned char> KvTesseraScene::CellsInArea(const KvSelector& selector) {
    // One flag per cell, indexed column * rows + row like KvTableCells. It is returned all zero
    // when the grid is empty or the view has no area.
    std::vector<unsigned char> cells(static_cast<std::size_t>(view_.Columns()) *
                                     static_cast<std::size_t>(view_.Rows()));
    const int width = view_.Width();
    const int height = view_.Height();
    if (cells.empty() || width < 1 || height < 1) {
        return cells;
    }
    // The name image is rendered once. Then only the selector's bounding box, widened to whole
    // pixels and clipped to the window, is scanned, and each pixel is tested against the
    // selector's own shape.
    const KvImage picked = PickImage(width, height);
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    selector.Bounds(left, top, right, bottom);
    const int x0 = std::max(0, static_cast<int>(std::floor(left)));
    const int x1 = std::min(width - 1, static_cast<int>(std::ceil(right)));
    const int y0 = std::max(0, static_cast<int>(std::floor(top)));
    const int y1 = std::min(height - 1, static_cast<int>(std::ceil(bottom)));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            int column = 0;
            int row = 0;
            bool negative = false;
            if (selector.ContainsPoint(x, y) &&
                CellOfName(NameAt(picked, x, y), column, row, negative)) {
                cells[static_cast<std::size_t>(column) * static_cast<std::size_t>(view_.Rows()) +
                      static_cast<std::size_t>(row)] = 1;
            }
        }
    }
    return cells;
}

// The walls and the floor first, then the cells back to front (so that see-through parts
// show what stands behind them), then the labels, which hide nothing.
void KvTesseraScene::DrawScene() {
    // Runs first because every height and footprint below uses the cell sizes and value range it
    // sets.
    layoutCells();
    DrawBackWalls();
    // The grid lies on the zero plane, so negative bars hang below it.
    DrawGrid(zeroLevel_ * camera.rangeZ, view_.Columns(), view_.Rows());
    if (view_.Method() == KvTesseraView::Surface3D) {
        drawSurface();
    } else {
        for (int row = view_.Rows() - 1; row >= 0; --row) {
            for (int column = 0; column < view_.Columns(); ++column) {
                drawCell(column, row);
            }
        }
        // Clears the pick name so the axes drawn next are not picked as the last cell.
        PickName(kNoName);
    }
    drawAxes();
}

KvColor KvTesseraScene::grey() const {
    // The colour for unselected parts when camera.colorUnselected is off.
    return KvWindow::ResourceColor(KvResource::KVCOLOR_UNSELECTED);
}

// ---- The surface ----

// One strip per pair of rows over the cells' centres, at the selected cases' measures; for
// picking each cell is a flat named square at its height instead.
void KvTesseraScene::drawSurface() {
    const int columns = view_.Columns();
    const int rows = view_.Rows();
    const double z0 = zeroLevel_ * camera.rangeZ;
    // An empty selected cell lies on the zero plane. Otherwise the measure, stretched by its row
    // factor, is scaled to rangeZ and placed above or below that plane. Example: span 8, rangeZ 1,
    // zero level 0.25 and value -2 give 0.25 - 0.25 = 0.
    const auto height = [&](int column, int row) {
        const KvTableCells::Weight& cell = view_.Cells().Selected(column, row);
        if (cell.IsEmpty()) {
            return z0;
        }
        const double v = view_.Value(cell) * rowFactor(row);
        const double t = std::abs(v) * camera.rangeZ / valueSpan_;
        return v < 0 ? z0 - t : z0 + t;
    };
    // Picking draws each cell as a flat square over its whole footprint, at its surface height,
    // and names it negative when it lies below the zero plane.
    if (Picking()) {
        for (int column = 0; column < columns; ++column) {
            for (int row = 0; row < rows; ++row) {
                const double z = height(column, row);
                PickName(CellPickName(column, row, z < z0));
                glBegin(GL_QUADS);
                glVertex3d(column * cellWidth_, row * cellDepth_, z);
                glVertex3d((column + 1) * cellWidth_, row * cellDepth_, z);
                glVertex3d((column + 1) * cellWidth_, (row + 1) * cellDepth_, z);
                glVertex3d(column * cellWidth_, (row + 1) * cellDepth_, z);
                glEnd();
            }
        }
        PickName(kNoName);
        return;
    }
    // The strips zigzag between two rows, so their triangles alternate winding. Culling is turned
    // off so both sides show, and the saved attributes are restored at the end.
    glPushAttrib(GL_POLYGON_BIT | GL_ENABLE_BIT);
    glFrontFace(GL_CW);
    glDisable(GL_CULL_FACE);
    // A view with a single row has no pair of rows and draws no strip.
    for (int row = 0; row + 1 < rows; ++row) {
        glBegin(GL_TRIANGLE_STRIP);
        // A ring of the last three vertices. From the third vertex on, the normal of the triangle
        // they form is set before the vertex is sent.
        double recent[3][3] = {};
        int emitted = 0;
        for (int column = 0; column < columns; ++column) {
            for (int r : {row, row + 1}) {
                const KvColor color = view_.CellColor(column, r);
                // A cell without a colour keeps the colour of the previous vertex.
                if (!color.IsNoColor()) {
                    ForeColorAlpha(color);
                }
                double* p = recent[emitted % 3];
                p[0] = (column + 0.5) * cellWidth_;
                p[1] = (r + 0.5) * cellDepth_;
                p[2] = height(column, r);
                if (++emitted >= 3) {
                    double n[3];
                    Kv3DShapes::perpnorm(recent[(emitted - 3) % 3], recent[(emitted - 2) % 3],
                                         recent[(emitted - 1) % 3], n);
                    glNormal3d(n[0], n[1], n[2]);
                }
                glVertex3d(p[0], p[1], p[2]);
            }
        }
        glEnd();
    }
    glPopAttrib();
}

// ---- Glyphs ----

void KvTesseraScene::drawCell(int column, int row) {
    const KvTableCells::Weight& all = view_.Cells().All(column, row);
    const KvTableCells::Weight& sel = view_.Cells().Selected(column, row);
    // Skips cells with nothing counted, and, when unselected parts are hidden, cells with no
    // selected cases. Methods other than spine and side blocks draw stacked glyphs.
    if (all.IsEmpty() || (!view_.ShowUnselected() && sel.IsEmpty())) {
        return;
    }
    const KvColor color = view_.CellColor(column, row);
    switch (view_.Method()) {
    case KvTesseraView::SpinePlot:
        drawSpine(column, row, color);
        break;
    case KvTesseraView::SideBlocks:
        drawSideBlocks(column, row, color);
        break;
    default:
        drawGlyphs(column, row, color);
        break;
    }
}

// A solid of the cell from height `from` up by `height` (model units), its width share of
// the cell starting at `offsetShare`; blocks keep a footprint no longer than twice its
// breadth, bubbles are round columns unless the cell is too small or the view moves.
void KvTesseraScene::drawSolid(int column, int row, double from, double height, double widthShare,
                               double offsetShare) {
    // Negated so that zero, negative and NaN heights all draw nothing.
    if (!(height > 0)) {
        return;
    }
    double w = cellWidth_ * widthShare;
    double d = cellDepth_;
    // Centred on its share of the cell. Example: cell width 0.2, column 3, share 0.5 at offset 0.5
    // give w = 0.1 and x = 0.7 + 0.05 = 0.75.
    const double x = (column + offsetShare) * cellWidth_ + w / 2;
    const double y = (row + 0.5) * cellDepth_;
    const double t = 7.5 / windowHeight_;
    const bool round = view_.Method() == KvTesseraView::BubblePlot && w >= t && d >= t &&
                       !(IAmZooming() && Kv3DShapes::precision >= 3);
    glPushMatrix();
    glTranslated(x, y, from);
    if (round) {
        Kv3DShapes::SolidShape(Kv3DShapes::Tube, Kv3DShapes::Filled, halfCell_ * widthShare,
                               halfCell_, height);
    } else {
        // The long side shrinks to 70 %, but not below twice the short side. Example: w 0.4 and d
        // 0.1 give w = max(0.2, 0.28) = 0.28.
        if (w > 2 * d) {
            w = std::max(2 * d, 0.7 * w);
        }
        if (d > 2 * w) {
            d = std::max(2 * w, 0.7 * d);
        }
        Kv3DShapes::SolidShape(Kv3DShapes::Box, Kv3DShapes::Filled, w, d, height);
    }
    glPopMatrix();
}

void KvTesseraScene::drawGlyph(int column, int row, const Heights& h, KvColor color) {
    const double z0 = zeroLevel_ * camera.rangeZ;
    const double total = h.all * camera.rangeZ;
    // kNothing, or any other non-positive selected height, counts as 0, so the whole glyph is
    // drawn as the unselected rest.
    const double selected = h.selected > 0 ? h.selected * camera.rangeZ : 0.0;
    if (selected > 0) {
        ForeColorAlpha(color, 1.0);
        // The selected part touches the zero plane and is opaque. The rest is stacked beyond it,
        // above for positive glyphs and below for negative ones, with ForeColorAlpha's default
        // alpha.
        drawSolid(column, row, h.negative ? z0 - selected : z0, selected, 1.0, 0.0);
    }
    if (view_.ShowUnselected() && total > selected) {
        ForeColorAlpha(camera.colorUnselected ? color : grey());
        const double rest = total - selected;
        drawSolid(column, row, h.negative ? z0 - total : z0 + selected, rest, 1.0, 0.0);
    }
}

void KvTesseraScene::drawGlyphs(int column, int row, KvColor color) {
    const KvTableCells::Weight& all = view_.Cells().All(column, row);
    const KvTableCells::Weight& sel = view_.Cells().Selected(column, row);
    const double factor = rowFactor(row);
    if (view_.PoolWeights() == 0) {
        // The weights of either sign stand apart: the positive up, the negative down.
        if (all.positive != KvTableCells::kMissing && all.positive > 0) {
            PickName(CellPickName(column, row, false));
            drawGlyph(column, row,
                      {all.positive / valueSpan_ * factor,
                       sel.positive != KvTableCells::kMissing ? sel.positive / valueSpan_ * factor
                                                              : kNothing,
                       false},
                      color);
        }
        // The negative sum gets its own glyph and pick name, drawn downward at its magnitude.
        if (all.negative != KvTableCells::kMissing && all.negative != 0) {
            PickName(CellPickName(column, row, true));
            drawGlyph(column, row,
                      {std::abs(all.negative) / valueSpan_ * factor,
                       sel.negative != KvTableCells::kMissing
                           ? std::abs(sel.negative) / valueSpan_ * factor
                           : kNothing,
                       true},
                      color);
        }
        return;
    }
    // With pooling the cell has one signed measure. Its sign picks the direction and the pick
    // name's sign bit, and the glyph gets the magnitudes.
    const double hAll = fraction(all) * factor;
    const double hSel = sel.IsEmpty() ? kNothing : fraction(sel) * factor;
    PickName(CellPickName(column, row, hAll < 0));
    drawGlyph(column, row, {std::abs(hAll), hSel == kNothing ? kNothing : std::abs(hSel), hAll < 0},
              color);
    drawDeviation(column, row, all, hAll, hSel);
}

// An average's deviation: a line up from the glyph's top by half the deviation, a marker at
// its end, and a disc where the selected average stands.
void KvTesseraScene::drawDeviation(int column, int row, const KvTableCells::Weight& all,
                                   double hAll, double hSel) {
    // A cell without an option pointer counts as None and draws no deviation.
    const int option = all.option != nullptr ? *all.option : KvTableCells::None;
    if (option != KvTableCells::Average && option != KvTableCells::AvgByCount) {
        return;
    }
    const double d = KvTableCells::Deviation(all);
    // Negated so that a zero or NaN deviation is skipped.
    if (!(d * 0.5 > 0)) {
        return;
    }
    const double x = (column + 0.5) * cellWidth_;
    const double y = (row + 0.5) * cellDepth_;
    // Half the deviation as a share of the span, added to the glyph's signed height and scaled to
    // model units.
    const double top = (d * 0.5 / valueSpan_ + hAll) * camera.rangeZ;
    ForeColorAlpha(KvWindow::ResourceColor(KvResource::KVCOLOR_FOREGROUND), 1.0);
    glBegin(GL_LINES);
    glVertex3d(x, y, hAll * camera.rangeZ);
    glVertex3d(x, y, top);
    glEnd();
    glPushMatrix();
    glTranslated(x, y, 0);
    // The marker is placed from the floor and reaches up to the line's top.
    Kv3DShapes::SolidShape(Kv3DShapes::Marker, Kv3DShapes::Filled, 0.5 * halfCell_, 0, top);
    glPopMatrix();
    // The disc is drawn only when a selected average exists and differs from the overall one. It
    // is a thin slab, 1 % of rangeZ high.
    if (hSel != kNothing && hAll != hSel) {
        ForeColorAlpha(KvWindow::ResourceColor(KvResource::KVCOLOR_SELECTED), 1.0);
        glPushMatrix();
        glTranslated(x, y, hSel * camera.rangeZ);
        Kv3DShapes::SolidShape(Kv3DShapes::Disc, Kv3DShapes::Filled, 0.5 * halfCell_,
                               0.5 * halfCell_, 0.01 * camera.rangeZ);
        glPopMatrix();
    }
}

// The spine's footprint shows the total; its coloured part the selected share.
void KvTesseraScene::drawSpine(int column, int row, KvColor color) {
    const KvTableCells::Weight& all = view_.Cells().All(column, row);
    const KvTableCells::Weight& sel = view_.Cells().Selected(column, row);
    // Spines need a positive measure; a cell whose measure is zero or negative draws nothing.
    const double hAll = fraction(all);
    const double hSel = sel.IsEmpty() ? 0.0 : fraction(sel);
    if (!(hAll > 0)) {
        return;
    }
    PickName(CellPickName(column, row, false));
    // The footprint's side grows with the measure's share of the span, up to the full cell.
    const double share = std::min(hAll, 1.0);
    const double z0 = zeroLevel_ * camera.rangeZ;
    // Every spine reaches from the zero plane to the top of the box; the selected share of that
    // height is hSel / hAll, capped at 1. Example: hAll 0.5, hSel 0.25, zero level 0 and rangeZ 1
    // give a half-size footprint and a selected height of 0.5 under a rest of 0.5.
    const double h1 =
        hSel > 0 ? (1 - zeroLevel_) * std::min(hSel / hAll, 1.0) * camera.rangeZ : 0.0;
    glPushMatrix();
    glTranslated((column + 0.5) * cellWidth_, (row + 0.5) * cellDepth_, 0);
    if (h1 > 0) {
        ForeColorAlpha(color, 1.0);
        glPushMatrix();
        glTranslated(0, 0, z0);
        Kv3DShapes::SolidShape(Kv3DShapes::Box, Kv3DShapes::Filled, cellWidth_ * share,
                               cellDepth_ * share, h1);
        glPopMatrix();
    }
    const double rest = (1 - zeroLevel_) * camera.rangeZ - h1;
    if (view_.ShowUnselected() && hAll != hSel && rest > 0) {
        ForeColorAlpha(camera.colorUnselected ? color : grey());
        // Applied inside the outer matrix, so the rest stacks on top of the selected part.
        glTranslated(0, 0, z0 + h1);
        Kv3DShapes::SolidShape(Kv3DShapes::Box, Kv3DShapes::Filled, cellWidth_ * share,
                               cellDepth_ * share, rest);
    }
    glPopMatrix();
}

// Side blocks: the selected height in the cell's colour in the first half of the cell, the
// total in opaque grey in the second.
void KvTesseraScene::drawSideBlocks(int column, int row, KvColor color) {
    const KvTableCells::Weight& all = view_.Cells().All(column, row);
    const KvTableCells::Weight& sel = view_.Cells().Selected(column, row);
    const double z0 = zeroLevel_ * camera.rangeZ;
    // Both blocks rise from the zero plane without stacking: the selected one in the left half,
    // the total in the right half.
    const auto part = [&](double total, double selected, bool negative) {
        PickName(CellPickName(column, row, negative));
        const double t = total * camera.rangeZ;
        const double s = selected > 0 ? selected * camera.rangeZ : 0.0;
        ForeColorAlpha(color, 1.0);
        drawSolid(column, row, negative ? z0 - s : z0, s, 0.5, 0.0);
        ForeColorAlpha(grey(), 1.0);
        drawSolid(column, row, negative ? z0 - t : z0, t, 0.5, 0.5);
    };
    const double factor = rowFactor(row);
    // Unpooled, the positive and negative sums each get a pair of blocks and their own pick name;
    // pooled, the signed measure gets one pair.
    if (view_.PoolWeights() == 0) {
        if (all.positive != KvTableCells::kMissing && all.positive > 0) {
            part(all.positive / valueSpan_ * factor,
                 sel.positive != KvTableCells::kMissing ? sel.positive / valueSpan_ * factor : 0.0,
                 false);
        }
        if (all.negative != KvTableCells::kMissing && all.negative != 0) {
            part(std::abs(all.negative) / valueSpan_ * factor,
                 sel.negative != KvTableCells::kMissing
                     ? std::abs(sel.negative) / valueSpan_ * factor
                     : 0.0,
                 true);
        }
        return;
    }
    const double hAll = fraction(all) * factor;
    const double hSel = sel.IsEmpty() ? 0.0 : fraction(sel) * factor;
    part(std::abs(hAll), std::abs(hSel), hAll < 0);
}

// ---- Axes ----

void KvTesseraScene::drawAxes() {
    // Labels are never drawn into the pick image, so they can never be picked.
    if (Picking()) {
        return;
    }
    int columnsShown = 0;
    int columnStep = 1;
    int rowsShown = 0;
    int rowStep = 1;
    thin(view_.Columns(), camera.rangeX, columnsShown, columnStep);
    thin(view_.Rows(), camera.rangeY, rowsShown, rowStep);
    // Text scale from the larger label count, held to 0.1 to 0.2. Example: 8 labels give 0.125, 3
    // give 0.2, and 20 give 0.1.
    const double scale = std::clamp(1.0 / std::max({columnsShown, rowsShown, 1}), 0.1, 0.2);
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    // Depth writes are off, so later labels are not clipped by earlier ones.
    glDepthMask(GL_FALSE);
    ForeColorAlpha(KvWindow::ResourceColor(KvResource::KVCOLOR_LABEL), 1.0);
    drawColumnLabels(scale, columnStep, columnsShown);
    drawRowLabels(scale, rowStep, rowsShown);
    drawHeightAxis(scale);
    glPopAttrib();
}

void KvTesseraScene::drawColumnLabels(double scale, int step, int shown) {
    const int columns = view_.Columns();
    const double z0 = zeroLevel_ * camera.rangeZ;
    double longest = 0;
    // Every step-th column is labelled until `shown` labels are drawn, with ticks out from the
    // front edge at y = 0.
    for (int k = 0, n = 0; k < columns && n < shown; k += step, ++n) {
        const double x = (k + 0.5) * cellWidth_;
        glBegin(GL_LINES);
        glVertex3d(x, 0, z0);
        glVertex3d(x, -kTick, z0);
        glEnd();
        const std::string label = view_.ColumnLabel(k);
        const double w = MeasureString(label, scale);
        longest = std::max(longest, w);
        glPushMatrix();
        // Turned a quarter around z, a label starts its own width plus kGap out and ends kGap
        // before the edge. The longest label decides how far out the title goes.
        glTranslated(x + scale * 0.4, -(w + kGap), z0);
        glRotated(90, 0, 0, 1);
        glScaled(scale, scale * 0.8, 1);
        DrawString3DLeft(label);
        glPopMatrix();
    }
    const std::string title(view_.ColumnTitle().View());
    const double w = MeasureString(title, scale);
    glPushMatrix();
    // The title is centred along the columns, beyond the labels.
    glTranslated((camera.rangeX - w) * 0.5, -(longest + scale) * 1.1 - scale, z0);
    glScaled(scale * 0.8, scale, 1);
    DrawString3DLeft(title);
    glPopMatrix();
}

void KvTesseraScene::drawRowLabels(double scale, int step, int shown) {
    const int rows = view_.Rows();
    const double z0 = zeroLevel_ * camera.rangeZ;
    double longest = 0;
    // Row ticks run out from the right edge at x = rangeX, and their labels read away from it.
    for (int k = 0, n = 0; k < rows && n < shown; k += step, ++n) {
        const double y = (k + 0.5) * cellDepth_;
        glBegin(GL_LINES);
        glVertex3d(camera.rangeX, y, z0);
        glVertex3d(camera.rangeX + kTick, y, z0);
        glEnd();
        const std::string label = view_.RowLabel(k);
        longest = std::max(longest, MeasureString(label, scale));
        glPushMatrix();
        glTranslated(camera.rangeX + kGap, y - scale * 0.4, z0);
        glScaled(scale, scale * 0.8, 1);
        DrawString3DLeft(label);
        glPopMatrix();
    }
    const std::string title = view_.RowTitle();
    // An empty row title draws nothing.
    if (!title.empty()) {
        const double w = MeasureString(title, scale);
        glPushMatrix();
        glTranslated(camera.rangeX + (longest + scale) * 1.1 + scale, (camera.rangeY - w) * 0.5,
                     z0);
        glRotated(90, 0, 0, 1);
        glScaled(scale, scale * 0.8, 1);
        DrawString3DLeft(title);
        glPopMatrix();
    }
}

// Ticks up the front left edge with their values, and the measure's title.
void KvTesseraScene::drawHeightAxis(double scale) {
    const double z0 = zeroLevel_ * camera.rangeZ;
    // As many ticks as fit two text heights apart, and at least 2. Example: rangeZ 1 and scale
    // 0.125 give 4.
    const int count = std::max(2, static_cast<int>(camera.rangeZ / (2 * scale)));
    double longest = 0;
    const double high = valueOrigin_ + valueSpan_;
    const double step = KvTicks::Step(valueOrigin_, high, count);
    for (const double v : KvTicks::Round(valueOrigin_, high, count)) {
        // Each value is placed from the zero plane in proportion to the span, on the front left
        // edge.
        const double z = z0 + v / valueSpan_ * camera.rangeZ;
        glBegin(GL_LINES);
        glVertex3d(0, 0, z);
        glVertex3d(0, -kTick, z);
        glEnd();
        // The step sets how many decimals the label shows.
        const std::string label = KvTicks::RealLabel(v, step);
        const double w = MeasureString(label, scale);
        longest = std::max(longest, w);
        glPushMatrix();
        glTranslated(0, -(w + kGap), z - scale * 0.4);
        glRotated(90, 1, 0, 0);
        glScaled(scale, scale, scale);
        DrawString3DLeft(label);
        glPopMatrix();
    }
    const std::string title = view_.MeasureTitle();
    const double w = MeasureString(title, scale);
    glPushMatrix();
    // The two turns make the title read downward along z, so it starts at (rangeZ + w) / 2 to be
    // centred on the height axis.
    glTranslated(0, -(longest + scale) * 1.1 - scale, camera.rangeZ - (camera.rangeZ - w) * 0.5);
    glRotated(90, 1, 0, 0);
    glRotated(-90, 0, 0, 1);
    glScaled(scale, scale * 0.8, 1);
    DrawString3DLeft(title);
    glPopMatrix();
}
