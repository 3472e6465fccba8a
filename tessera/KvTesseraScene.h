// The Tessera as a 3D scene: the grid of cells on the floor of the model box, each cell's
// measure rising as a block, a column, a spine or side blocks (the selected cases in the
// cell's colour, the rest in grey or see-through), or one surface over the selected
// measures; labels, ticks and titles along the edges; the walls behind. Each glyph is named
// by its cell for picking. KvTable3D<X, Y> draws its view through it.
#pragma once

#include "host/view3d/Kv3DBase.h"
#include "tessera/KvTesseraView.h"

#include <string>
#include <vector>

class KvTesseraScene : public Kv3DBase {
public:
    explicit KvTesseraScene(KvTesseraView& view);

    // The height axis: its lower end and length (never 0) and the height of the zero plane
    // as a fraction of the model box.
    double ValueOrigin3D() const noexcept { return valueOrigin_; }
    double ValueSpan3D() const noexcept { return valueSpan_; }
    double ZeroLevel3D() const noexcept { return zeroLevel_; }
    // A cell's footprint in the model box.
    double CellWidth3D() const noexcept { return cellWidth_; }
    double CellDepth3D() const noexcept { return cellDepth_; }

    // The name of a cell's glyph (its part below the zero plane when `negative`).
    unsigned CellPickName(int column, int row, bool negative) const noexcept;
    // The cell of a name; false for kNoName or a name of no cell.
    bool CellOfName(unsigned name, int& column, int& row, bool& negative) const noexcept;

    // The scene over the whole of the view's window, as the view's backdrop. When no 3D
    // drawing is possible the view's flat grid is drawn with a note instead.
    void DrawOnto(KvTesseraView& window);
    // The cell whose glyph lies under window point (x, y), and whether one does.
    bool PickCell(int x, int y, int& column, int& row);
    // The cells (column * rows + row) whose glyphs show inside the selector's area.
    std::vector<unsigned char> CellsInArea(const KvSelector& selector);

protected:
    void DrawScene() override;

private:
    void layoutCells();
    void computeValueRange();
    double rowFactor(int row) const noexcept;
    double fraction(const KvTableCells::Weight& cell) const noexcept;
    void drawSurface();
    void drawCell(int column, int row);
    void drawSpine(int column, int row, KvColor color);
    void drawSideBlocks(int column, int row, KvColor color);
    void drawGlyphs(int column, int row, KvColor color);
    // One glyph: the selected height in the cell's colour, the rest above (or below) it.
    struct Heights {
        double all;      // fractions of the height axis, magnitudes
        double selected; // negative: nothing selected
        bool negative;
    };
    void drawGlyph(int column, int row, const Heights& h, KvColor color);
    void drawSolid(int column, int row, double from, double height, double widthShare,
                   double offsetShare);
    void drawDeviation(int column, int row, const KvTableCells::Weight& all, double hAll,
                       double hSel);
    void drawAxes();
    void drawColumnLabels(double scale, int step, int shown);
    void drawRowLabels(double scale, int step, int shown);
    void drawHeightAxis(double scale);
    KvColor grey() const;

    KvTesseraView& view_;
    double valueOrigin_ = 0.0;
    double valueSpan_ = 1.0;
    double zeroLevel_ = 0.0;
    double cellWidth_ = 1.0;
    double cellDepth_ = 1.0;
    double halfCell_ = 0.5;
    int windowHeight_ = 1;
};
