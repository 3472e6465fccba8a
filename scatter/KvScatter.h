// The scatter plot view: every shown row of a table is one glyph at (X value, Y value),
// with glyph size and style fields, highlight enlargement, random jitter of either axis,
// root and logarithm axis transforms, and linear, local and detail trend lines for all rows
// and for the selected ones. Both fields are read as numbers, so string and date fields
// plot too (by category position and day number). The view is a template over its axis
// types to stand beside the other views; the scatter plot uses the double by double form.
//
// Contents: construction; parameters; data model and ranges; jitter; trends; drawing;
// pointing and selection; menus, keys and commands (in KvScatterCommands.cpp); notices and
// data slots.
#pragma once

#include "containers/KvAutoVector.h"
#include "containers/KvManualVector.h"
#include "host/base/KvCharString.h"
#include "host/draw/KvNodeGlyphs.h"
#include "host/pool/KvRef.h"
#include "host/pool/KvVariable.h"
#include "host/view/KvBaseView.h"
#include "host/view/KvTiming.h"

#include <climits>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

template <typename X, typename Y>
class KvScatter;

template <>
class KvScatter<double, double> : public KvBaseView, public KvTiming {
public:
    // ---- Construction ----

    // `fields`: [0] the X field, [1] the Y field, both of one table. `flag` is the view
    // wrapper's construction flag; the scatter takes no option from it. Throws KvError when
    // a field is missing or the two differ in table.
    KvScatter(KvCharStar title, HWND window, const std::vector<KvRef<KvVariable>>& fields,
              int flag);
    ~KvScatter() override;

    int HelpID(int x, int y) override;

    // ---- Parameters ----

    // The largest automatic point size, in device units.
    static constexpr int kMaxPointPixels = 40;

    static constexpr const char* Param_ShowUnselected = "Show Unselected";
    static constexpr const char* Param_HighlightedSize = "Highlighted Size";
    static constexpr const char* Param_Trend = "Trend";
    static constexpr const char* Param_XJitters = "XJitters";
    static constexpr const char* Param_YJitters = "YJitters";
    static constexpr const char* Param_XTransform = "XTransform";
    static constexpr const char* Param_YTransform = "YTransform";
    static constexpr const char* Param_PointSize = "PointSize";
    static constexpr const char* Param_TrendSmooth = "TrendSmooth";
    static constexpr const char* Param_LinkedScaling = "LinkedScaling";

    bool ShowUnselected() const noexcept { return showUnselected_ != 0; }
    int HighlightedSize() const noexcept { return highlightedSize_; }
    int TrendMethod() const noexcept { return trend_; }
    int XJitters() const noexcept { return xJitters_; }
    int YJitters() const noexcept { return yJitters_; }
    int XTransform() const noexcept { return xTransform_; }
    int YTransform() const noexcept { return yTransform_; }
    double PointSize() const noexcept { return pointSize_; }
    double TrendSmooth() const noexcept { return trendSmooth_; }
    bool LinkedScaling() const noexcept { return linkedScaling_ != 0; }

    // ---- Data model and ranges ----

    const KvVariable& XField() const noexcept { return *xField_; }
    const KvVariable& YField() const noexcept { return *yField_; }
    // The data ranges the axes show (data units), and the same transformed.
    double XMin() const noexcept { return xMin_; }
    double XMax() const noexcept { return xMax_; }
    double YMin() const noexcept { return yMin_; }
    double YMax() const noexcept { return yMax_; }
    double TXMin() const noexcept { return tXMin_; }
    double TXMax() const noexcept { return tXMax_; }
    double TYMin() const noexcept { return tYMin_; }
    double TYMax() const noexcept { return tYMax_; }
    // The glyph radius of the last data drawing, in pixels.
    int PointPixels() const noexcept { return pointPixels_; }
    // Converts logical to device units, per axis (1 on the screen).
    double DeviceFactor(bool xAxis) const noexcept { return xAxis ? xFactor_ : yFactor_; }
    void SetDeviceFactor(bool xAxis, double factor) noexcept;
    // Where a row is drawn (jitter included); false when its X or Y is missing or outside
    // the transforms' domains.
    bool PixelOf(int row, int& px, int& py) const;
    // The pixel of a point in transformed units (no jitter).
    int XPixel(double tx) const noexcept;
    int YPixel(double ty) const noexcept;

    // The glyph fields bound to the data slots (null when unbound) and their names.
    const KvVariable* GlyphSizeField() const noexcept { return glyphSizeField_.get(); }
    const KvVariable* GlyphStyleField() const noexcept { return glyphStyleField_.get(); }
    const KvCharString& GlyphSizeName() const noexcept { return glyphSizeName_; }
    const KvCharString& GlyphStyleName() const noexcept { return glyphStyleName_; }
    const KvNodeGlyphs& Glyphs() const noexcept { return glyphs_; }
    // Each row's glyph style, by the rank of its value in the style field; null when no
    // style field is bound (every row draws style 0).
    const KvManualVector<int>* StyleIndexes() const noexcept { return styles_.get(); }

    // The category order of an axis' field (0 X, 1 Y) as the view last read it: entry p is
    // the sorted index of the category shown at position p; empty for the sorted order and
    // for fields that are not strings.
    std::vector<int> CategoryOrder(int axis) const;
    // Reorders the categories of an axis' string field for every view of the field, and
    // tells the table's views (names changed). Throws KvError for a field that is not a
    // string field or an order that does not list every category once.
    void SetCategoryOrder(int axis, const std::vector<int>& order);

    // ---- Jitter ----

    // The most jitters an axis takes; a count put above it is refused.
    static constexpr int kMaxJitters = 1000;
    // Adds a random offset of about `spread` hundredths of a pixel (0 means 1000; below 2
    // does nothing) to every row along one axis, and counts the jitter. An axis jittered
    // kMaxJitters times is left as it is.
    void Jitter(bool xAxis, int spread);
    // Drops an axis' offsets and its count.
    void Unjitter(bool xAxis);
    // The offsets of an axis in hundredths of a device unit, one per row; null when the
    // axis is not jittered.
    const KvManualVector<int>* Jitters(bool xAxis) const noexcept {
        return xAxis ? xJitter_.get() : yJitter_.get();
    }

    // ---- Trends ----

    // The curves in transformed units: of all shown rows, and of the selected ones.
    const KvAutoVector<double>& TrendX() const noexcept { return trendX_; }
    const KvAutoVector<double>& TrendY() const noexcept { return trendY_; }
    const KvAutoVector<double>& SelTrendX() const noexcept { return selTrendX_; }
    const KvAutoVector<double>& SelTrendY() const noexcept { return selTrendY_; }

    // ---- Drawing ----

    // The most points a vector picture (SVG, PDF, a printer) holds as shapes: above it the
    // points are drawn as one embedded picture of pixels at the picture's size, while the
    // axes, texts and trend lines stay shapes.
    static constexpr int kMaxVectorPoints = 20000;

    // Lays the plot out with room for the axes' labels as they will be drawn, and widens the
    // axes by the glyphs' reach so that a point at a limit of the data is drawn whole.
    void Layout() override;
    void Margins(int& left, int& top, int& right, int& bottom) override;
    void DrawAxes() override;
    void DrawData(const RECT& area) override;
    void DrawOverlay() override;
    // Progressive drawing (on for the screen): each paint draws as many of the last rows of
    // the drawing order as the time budget allows. Off, one paint draws every row.
    bool IsProgressive() const noexcept { return KvBaseView::IsProgressive(); }
    void SetProgressive(bool on) noexcept {
        KvBaseView::SetProgressive(on);
        KvTiming::SetProgressive(on);
    }
    // The position the pointer was last located at (data units; missing: -DBL_MAX).
    double CursorX() const noexcept { return cursorX_; }
    double CursorY() const noexcept { return cursorY_; }

    // ---- Pointing and selection ----

    int ItemAt(int x, int y, int* count, std::vector<int>* rows) override;
    int ItemInSelector(KvTable& table, int row, int state, const KvSelector& selector) override;
    void MarkInSelector(const KvSelector& selector, std::span<unsigned char> inside) override;
    bool Locate(int x, int y) override;
    void ZoomSelected() override;

    // ---- Menus, keys and commands ----

    enum : int {
        CmdJitter = 1,
        CmdUnjitter = 2,
        CmdJitterX = 3,
        CmdUnjitterX = 4,
        CmdJitterY = 5,
        CmdUnjitterY = 6,
        CmdLargerPoints = 7,
        CmdSmallerPoints = 8,
        CmdLinear = 9,
        CmdRoot = 10,
        CmdLog = 11,
        CmdLinearX = 12,
        CmdRootX = 13,
        CmdLogX = 14,
        CmdLinearY = 15,
        CmdRootY = 16,
        CmdLogY = 17,
        CmdLessSmooth = 18,
        CmdMoreSmooth = 19,
        CmdResetSmooth = 20,
    };
    // The axis a click over the margins points at.
    enum class Axis { None, X, Y };
    Axis CurrentAxis() const noexcept { return currentAxis_; }

    bool DoKey(int kind) override;
    int Command(int which, KvCharStar sopt, int iopt1, int iopt2) override;
    void BuildMenu(KvMenu& menu, bool full) override;
    void UpdateMenuItem(int id, KvMenu& menu) override;

    // ---- Notices and data slots ----

    void VisChanged(const KvTableList& tables) override;
    void HighChanged(const KvTableList& tables) override;
    void NameChanged(const KvTableList& tables) override;
    void DefineParameters() override;
    void DoSetParameter(const KvViewParam& param, const KvVal& value) override;
    void ParamsChanged(KvSet<const char*>& names, int flag) override;

protected:
    void AcceptSlot(int slot) override;
    void SlotChanged(int slot) override;

private:
    // The rows a trend or range summarises: shown, X and Y present and inside the domains
    // of the transforms (transformed values alongside).
    struct ValidRows {
        std::vector<int> rows;
        std::vector<double> tx;
        std::vector<double> ty;
    };
    ValidRows validRows(bool selectedOnly) const;
    // Where rows fall in pixels, read once for a loop over many rows: the columns, the
    // transforms, the jitter and the axes' mapping. Pointing and selecting go through it,
    // so they agree on every pixel with PixelOf.
    struct PixelMap {
        const double* xs;
        const double* ys;
        const int* xJitter;
        const int* yJitter;
        int xTransform;
        int yTransform;
        double k;
        double xScale;
        double xOffset;
        double yScale;
        double yOffset;
        bool At(int row, int& px, int& py) const noexcept;
    };
    PixelMap pixelMap() const;
    // Where the data drawing puts each row's glyph, for one layout: kept while nothing that
    // moves glyphs changes, so that drawing after a selection change only stamps. Rows that
    // are missing or outside the visible data window are nowhere.
    struct DrawnAt {
        int x;
        int y;
    };
    static constexpr int kNowhere = INT_MIN;
    struct Placement {
        unsigned layout = 0;
        double xScale = 0, xOffset = 0, yScale = 0, yOffset = 0, k = 0;
        int xTransform = 0, yTransform = 0, xJitters = 0, yJitters = 0, reach = -1;
        const int* xJitter = nullptr;
        const int* yJitter = nullptr;
        bool operator==(const Placement&) const = default;
    };
    const std::vector<DrawnAt>& drawnPositions(int reach);
    // The labels of one axis as they are drawn: the ticks inside the plot, the labels that
    // stand clear of the one before (cut short where too long), whether the X labels are
    // turned to read upward, and the room the labels take across the axis.
    struct AxisLabel {
        int pixel;
        std::string text;
        int extent; // the text's width
    };
    struct AxisLabels {
        std::vector<int> ticks;
        std::vector<AxisLabel> labels;
        bool rotated = false;
        int band = 0;
    };
    // From a tick's end to where its label starts, and from the labels to a title.
    static constexpr int kTickRoom = 6;
    static constexpr int kTitleGap = 5;
    // The labels along an axis laid out as `along` (the view's own, or its unzoomed copy).
    AxisLabels xAxisLabels(const KvZoomable& along) const;
    AxisLabels yAxisLabels(const KvZoomable& along) const;
    static KvZoomable unzoomed(const KvZoomable& axis);
    int labelGap() const;
    // A label's width in the current font, and the label cut short to fit `width`.
    int labelWidth(const std::string& text) const;
    std::string fitLabel(const std::string& text, int width) const;
    // The farthest a glyph reaches from its point's pixel, frame included: the largest
    // radius any row can be drawn with, the highlight and the jitter.
    int glyphReach() const;
    // Widens the axes' extremes beyond the data's range by glyphReach() pixels each side.
    void padAxes();
    // How far [low, high] must widen each side for `reach` pixels of `pixels` to lie outside it.
    static double reachRoom(double low, double high, int pixels, int reach);
    void computeRanges();
    void computeTrend(bool selectedOnly);
    void recompute();
    void setTransforms(int x, int y);
    void setJitterCount(bool xAxis, int count);
    void rebuildStyles();
    void updateSizeRange();
    // Reads the axes' category orders; true when one differs from what was read last.
    bool readCategoryOrders();
    // The glyph radius PointSize gives for n rows (raw: before the limits of 0 .. 40 units).
    double rawPointPixels(double pointSize, int n) const;
    void updatePointSize(int n);
    void drawGlyph(int x, int y, int state, bool outline, double sizeValue, int style,
                   KvColor color);
    void drawTrend(const KvAutoVector<double>& cx, const KvAutoVector<double>& cy, KvColor color);
    void drawFocus();
    void drawReadout();
    int glyphRadius(int state, double sizeValue) const;
    const KvVariable* axisField(int axis) const;
    int mapCommand(int which) const;
    // The undo step's name of a command that changes a parameter.
    std::string stepName(int which) const;

    // The fields, the view's state of them, and what it derives from the data.
    KvCRef<KvVariable> xField_;
    KvCRef<KvVariable> yField_;
    std::unique_ptr<KvManualVector<int>> xJitter_;
    std::unique_ptr<KvManualVector<int>> yJitter_;
    double largestGlyph_ = 3.0;
    double smallestGlyph_ = 1.0;
    KvNodeGlyphs glyphs_;
    KvCRef<KvVariable> glyphSizeField_;
    KvCRef<KvVariable> glyphStyleField_;
    KvCharString glyphSizeName_;
    KvCharString glyphStyleName_;
    KvAutoVector<double> trendX_;
    KvAutoVector<double> trendY_;
    KvAutoVector<double> selTrendX_;
    KvAutoVector<double> selTrendY_;
    KvAutoVector<int> xCategoryOrder_;
    KvAutoVector<int> yCategoryOrder_;
    std::unique_ptr<KvManualVector<int>> styles_;
    std::vector<DrawnAt> drawnAt_;
    Placement placement_;

    // Parameters.
    int showUnselected_ = 1;
    int highlightedSize_ = 1;
    int trend_ = 0;
    int xJitters_ = 0;
    int yJitters_ = 0;
    int xTransform_ = 0;
    int yTransform_ = 0;
    double pointSize_ = 1.0;
    double trendSmooth_ = 1.0;
    int linkedScaling_ = 1;

    // The room the axes' labels took at the last layout: the X labels' height (their width
    // when turned) and the Y labels' width; -1 before the first layout.
    int xLabelBand_ = -1;
    int yLabelBand_ = -1;
    // The widths of labels measured in widthsFont_, up to kMaxKeptWidths of them.
    static constexpr std::size_t kMaxKeptWidths = 4096;
    mutable std::unordered_map<std::string, int> labelWidths_;
    mutable KvFont widthsFont_;
    // The largest jitter offset of each axis, in pixels.
    double xJitterReach_ = 0;
    double yJitterReach_ = 0;

    // Ranges, sizes and the pointer.
    double xMin_ = 0, xMax_ = 1, yMin_ = 0, yMax_ = 1;
    double tXMin_ = 0, tXMax_ = 1, tYMin_ = 0, tYMax_ = 1;
    int pointPixels_ = 0;
    double xFactor_ = 1.0;
    double yFactor_ = 1.0;
    double cursorX_;
    double cursorY_;
    Axis currentAxis_ = Axis::None;
    bool settingJitter_ = false;
};
