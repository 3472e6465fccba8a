/*
 * A base view that plots a table. Layout fits a plot rectangle and zoomable axes inside font-based
 * margins and a legend strip. Painting goes through two cached layers: a backdrop of background,
 * axes, zoom bars and legend, and a scene that copies the backdrop and adds the data. Overlays
 * (subclass overlay, detail box, selector) are drawn fresh on every paint. stale_ records which
 * layers need redrawing, and look_ records what they were drawn for. Zoom and pan live as view
 * parameters set inside transactions. Selections and table commands go through KvModifyTable, and
 * the popup menu reaches them through Command.
 */
#include "host/view/KvBaseView.h"

#include "host/draw/KvPicture.h"
#include "host/pool/KvAccessTable.h"
#include "host/pool/KvSession.h"
#include "host/pool/KvTable.h"
#include "host/pool/KvTransaction.h"
#include "host/text/KvResourceLibrary.h"
#include "platform/win/InputState.h"
#include "platform/win/Menu.h"
#include "platform/win/Timer.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace {

// The commands of the shared part of the popup menu, with their label resources.
constexpr KvMenuRecord kBaseMenu[] = {
    {9001, KvBaseView::CmdSelectAll, 0, 0},
    {9002, KvBaseView::CmdSelectNone, 0, 0},
    {9003, KvBaseView::CmdToggleSelection, 0, 0},
    KvMenu::kSeparator,
    {9004, KvBaseView::CmdDeleteUnselected, 0, 0},
    {9005, KvBaseView::CmdRestoreDeleted, 0, 0},
    KvMenu::kSeparator,
    {9006, KvBaseView::CmdZoomToSelection, 0, 0},
    {9007, KvBaseView::CmdResetZoom, 0, 0},
    KvMenu::kSeparator,
    {9008, KvBaseView::CmdUndo, 0, 0},
    {9009, KvBaseView::CmdRedo, 0, 0},
    {9010, KvBaseView::CmdCopyPicture, 0, 0},
};
// Kept apart from kBaseMenu so BuildMenu can always place it last, after a separator of its own.
constexpr KvMenuRecord KvPropMenuItem{9011, KvBaseView::CmdProperties, 0, 0};

// Fallback labels for resources 9001 to 9011, with "?" for any other number. UpdateMenuItem calls
// it only within that range.
const char* fallbackText(int resource) {
    switch (resource) {
    case 9001:
        return "?Select All";
    case 9002:
        return "?Select None";
    case 9003:
        return "?Toggle Selection";
    case 9004:
        return "?Delete Unselected";
    case 9005:
        return "?Restore Deleted";
    case 9006:
        return "?Zoom to Selection";
    case 9007:
        return "?Reset Zoom";
    case 9008:
        return "?Undo";
    case 9009:
        return "?Redo";
    case 9010:
        return "?Copy Picture";
    case 9011:
        return "?Properties...";
    default:
        return "?";
    }
}

// One image shared by every view, made on first use. CmdCopyPicture replaces it and CopiedPicture
// hands it out.
KvImage& copiedPicture() {
    static KvImage picture;
    return picture;
}

} // namespace

// ---- Construction and identity ----

KvBaseView::KvBaseView(KvCharStar title, HWND window, KvTable* table, int zoomDecoration, int flags,
                       int flags2, int arg)
    : KvWindow(window), title_(title.IsNull() ? std::string() : std::string(title.View())),
      table_(table), zoomDecoration_(zoomDecoration), flags_(flags), flags2_(flags2), arg_(arg) {
    // Several methods below return early when table_ is null, so a view without a table still
    // paints and shows menus.
    if (table_) {
        AddSource(table_);
    }
}

KvBaseView::~KvBaseView() {
    TermAutoScroll();
    // Capture is released only while a gesture runs and this window holds it, so another window's
    // capture is left alone.
    if (gesture_ != Gesture::None && GetCapture() == WindowHandle() && WindowHandle()) {
        ReleaseCapture();
    }
}

int KvBaseView::HelpID(int, int) {
    return 0;
}

std::string KvBaseView::Text(int id, const char* fallback) {
    return KvResourceText(id, fallback);
}

// ---- Layout and axes ----

void KvBaseView::Margins(int& left, int& top, int& right, int& bottom) {
    // With a font height of 16 and "88888" 40 pixels wide, left is 66. Top is 12, plus kZoomBar +
    // 2 when the X zoom bar is on. Bottom leaves room for two text lines plus 12.
    const int line = FontHeight();
    left = MeasureString("88888").width + line + 10;
    top = line / 2 + 4 + ((zoomDecoration_ & ZoomBarX) ? kZoomBar + 2 : 0);
    right = 12 + ((zoomDecoration_ & ZoomBarY) ? kZoomBar + 2 : 0);
    bottom = 2 * line + 12;
}

void KvBaseView::Layout() {
    ++layoutCount_;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    Margins(left, top, right, bottom);
    // The legend strip is measured with the missing-value label and widens the right margin.
    // DrawLegend draws the strip only when this width is positive.
    legendWidth_ = legend_.StripWidth(*this, MissingText());
    right += legendWidth_;
    plotLeft = left;
    plotTop = top;
    // max keeps the rectangle from inverting when the window is smaller than its margins; the plot
    // then collapses to a line at plotLeft or plotTop.
    plotRight = std::max(plotLeft, Width() - 1 - right);
    plotBottom = std::max(plotTop, Height() - 1 - bottom);
    // The axes are laid out last because they map onto the plot rectangle just computed.
    applyZoomParameters();
}

void KvBaseView::SetColorField(const KvVariable* field) {
    // Setting the same field again does nothing; only a real change redraws everything.
    if (field != legend_.Field()) {
        legend_.SetField(field);
        ExposeAll(true);
    }
}

void KvBaseView::DrawLegend() {
    if (legendWidth_ > 0) {
        legend_.Draw(*this, Width() - legendWidth_, plotTop, plotBottom, MissingText());
    }
}

void KvBaseView::applyZoomParameters() {
    // Zoom and pan are set before Layout, so the layout maps values with the current parameters.
    xAxis_.SetZoom(zoomX_);
    yAxis_.SetZoom(zoomY_);
    xAxis_.SetPan(panX_);
    yAxis_.SetPan(panY_);
    xAxis_.Layout(plotLeft, plotRight, false);
    yAxis_.Layout(plotTop, plotBottom, true);
}

// Orders the bounds, widens an empty range, pads each side by fraction of the span, then rounds
// outward to a tick step unless flag is nonzero. For example, low = high = 4 becomes 2..6, and
// with fraction 0.1 it becomes 1.6..6.4 before rounding. low = high = 0 becomes -1..1.
void KvBaseView::MakeRange(double& low, double& high, double fraction, int flag) {
    if (low > high) {
        std::swap(low, high);
    }
    if (!(high > low)) {
        const double pad = low == 0 ? 1.0 : std::abs(low) * 0.5;
        low -= pad;
        high += pad;
    }
    const double span = high - low;
    low -= fraction * span;
    high += fraction * span;
    if (flag != 0) {
        return;
    }
    const double step = KvTicks::RoundStep(high - low, 5);
    low = std::floor(low / step) * step;
    high = std::ceil(high / step) * step;
}

// ---- Painting ----

void KvBaseView::Paint() {
    // When a paint leaves anotherPass_ set, the whole window is exposed again without erasing, so
    // the next pass continues the drawing.
    anotherPass_ = false;
    PaintWindow([this](const RECT& area) {
        // If the layers cannot be sized, everything is drawn straight to the window.
        if (!refreshLayers(area)) {
            DrawView(area);
            return;
        }
        // Only the cached scene is copied; overlays are redrawn on top each time, so a moving
        // indication never redraws data.
        Canvas()->DrawImage(scene_.Image(), 0, 0);
        drawOverlays();
    });
    if (anotherPass_) {
        ExposeMe(0, 0, Width(), Height(), false);
    }
}

// Collects everything the cached layers depend on. Any difference from look_ forces both layers to
// be rebuilt.
KvBaseView::Look KvBaseView::currentLook() const {
    Look look;
    look.width = Width();
    look.height = Height();
    // Every resource colour is part of the look, so a colour change alone invalidates the cache.
    for (int key = 0; key < KvResource::kColorCount; ++key) {
        look.colors[static_cast<std::size_t>(key)] =
            ResourceColor(static_cast<KvResource::ColorKey>(key));
    }
    look.viewFont = ViewFont();
    look.legendFont = LegendFont();
    look.headerFont = HeaderFont();
    look.embossed = embossed_;
    look.showMissing = showMissing_;
    look.missingLabel = missingLabel_;
    return look;
}

void KvBaseView::drawBackdrop() {
    Layout();
    DrawBackground();
    DrawAxes();
    DrawLegend();
}

// Keeps the larger of the two states, so a pending All is not lowered to Data by a later
// ExposeData.
void KvBaseView::markStale(Stale stale) noexcept {
    stale_ = std::max(stale_, stale);
}

bool KvBaseView::refreshLayers(const RECT& area) {
    const Look look = currentLook();
    if (!(look == look_) || !scene_.Fits(look.width, look.height)) {
        look_ = look;
        stale_ = Stale::All;
        // If either layer cannot be sized, both are emptied and false makes Paint fall back to
        // DrawView.
        if (!backdrop_.Resize(look.width, look.height) || !scene_.Resize(look.width, look.height)) {
            backdrop_.Resize(0, 0);
            scene_.Resize(0, 0);
            return false;
        }
    }
    // The backdrop is redrawn only for All. For Data, the scene is rebuilt from the backdrop kept
    // from before.
    if (stale_ == Stale::All) {
        backdrop_.Draw(*this, [this] { drawBackdrop(); });
    }
    // The scene is copied from the backdrop after it is refreshed, so the data always lies on a
    // current backdrop.
    if (stale_ != Stale::None) {
        scene_.CopyFrom(backdrop_);
        scene_.Draw(*this, [this, &area] { DrawData(area); });
        // An incomplete progressive pass leaves the data to be drawn again.
        stale_ = anotherPass_ ? Stale::Data : Stale::None;
    }
    return true;
}

void KvBaseView::drawOverlays() {
    DrawOverlay();
    DrawIndication();
    drawSelector();
}

// The three exposure levels map onto the layers: All rebuilds both, Data only the scene, and
// Overlay neither, since overlays are drawn on every paint.
void KvBaseView::ExposeAll(bool erase) {
    markStale(Stale::All);
    ExposeMe(0, 0, Width(), Height(), erase);
}

void KvBaseView::ExposeData() {
    markStale(Stale::Data);
    ExposeMe(0, 0, Width(), Height(), false);
}

void KvBaseView::ExposeOverlay() {
    ExposeMe(0, 0, Width(), Height(), false);
}

// The uncached path draws in the same order as the layers: backdrop, data, then overlays.
void KvBaseView::DrawView(const RECT& area) {
    drawBackdrop();
    DrawData(area);
    drawOverlays();
}

// Leaves the foreground colour set, so what follows draws in it without setting it again.
void KvBaseView::DrawBackground() {
    ForeColor(ResourceColor(KvResource::KVCOLOR_BACKGROUND));
    FillRect(0, 0, Width(), Height());
    ForeColor(ResourceColor(KvResource::KVCOLOR_FOREGROUND));
}

void KvBaseView::DrawAxes() {
    ForeColor(ResourceColor(KvResource::KVCOLOR_FOREGROUND));
    DrawRect(plotLeft, plotTop, plotRight - plotLeft, plotBottom - plotTop);
    DrawZoomBars();
}

// Answers false when the axis has no zoom bar or is not zoomed in (zoom at most 1, with a small
// tolerance). Otherwise it maps the visible part to pixels. Example: full range 0..100, visible
// 25..75, plot from 50 to 250 gives from = 100 and to = 200. Y runs from the bottom up.
bool KvBaseView::ZoomBarSpan(bool xAxis, int& from, int& to) const {
    const KvZoomable& axis = xAxis ? xAxis_ : yAxis_;
    if ((zoomDecoration_ & (xAxis ? ZoomBarX : ZoomBarY)) == 0 || axis.Zoom() <= 1.0 + 1e-9) {
        return false;
    }
    const double full = axis.High() - axis.Low();
    const double a = std::clamp((axis.VisibleLow() - axis.Low()) / full, 0.0, 1.0);
    const double b = std::clamp((axis.VisibleHigh() - axis.Low()) / full, 0.0, 1.0);
    if (xAxis) {
        from = plotLeft + static_cast<int>(std::lround(a * (plotRight - plotLeft)));
        to = plotLeft + static_cast<int>(std::lround(b * (plotRight - plotLeft)));
    } else {
        from = plotBottom - static_cast<int>(std::lround(b * (plotBottom - plotTop)));
        to = plotBottom - static_cast<int>(std::lround(a * (plotBottom - plotTop)));
    }
    return true;
}

void KvBaseView::DrawZoomBars() {
    // A zoomed axis shows where its visible part lies in the whole: a thin bar along the
    // plot's outer edge, the visible part filled.
    int from = 0;
    int to = 0;
    if (ZoomBarSpan(true, from, to)) {
        ForeColor(ResourceColor(KvResource::KVCOLOR_UNSELECTED));
        DrawRect(plotLeft, plotTop - kZoomBar - 1, plotRight - plotLeft, kZoomBar);
        ForeColor(ResourceColor(KvResource::KVCOLOR_SELECTOR));
        // The fill is at least one pixel wide, so a tiny visible part still shows.
        FillRect(from, plotTop - kZoomBar - 1, std::max(1, to - from), kZoomBar);
    }
    if (ZoomBarSpan(false, from, to)) {
        ForeColor(ResourceColor(KvResource::KVCOLOR_UNSELECTED));
        DrawRect(plotRight + 2, plotTop, kZoomBar, plotBottom - plotTop);
        ForeColor(ResourceColor(KvResource::KVCOLOR_SELECTOR));
        FillRect(plotRight + 2, from, kZoomBar, std::max(1, to - from));
    }
}

// Empty hooks: a plain base view draws no data and no overlay.
void KvBaseView::DrawData(const RECT&) {}

void KvBaseView::DrawOverlay() {}

void KvBaseView::DrawIndication() {
    if (!detail_.empty()) {
        // The box sits 12 pixels below and right of the last recorded pointer position.
        DrawDetailBox(detail_, mouseX_ + 12, mouseY_ + 12);
    }
}

// A width or height of 0 or less means the box is measured from the lines. Three lines at a height
// of 14 give h = 48. The view's font is restored at the end.
void KvBaseView::DrawDetailBox(const std::vector<std::string>& lines, int x, int y, int width,
                               int height) {
    if (lines.empty()) {
        return;
    }
    const KvFont font = Font();
    SetFont(LegendFont());
    int w = 0;
    const int line = FontHeight();
    for (const std::string& text : lines) {
        w = std::max(w, MeasureString(text).width);
    }
    w = width > 0 ? width : w + 8;
    const int h = height > 0 ? height : line * static_cast<int>(lines.size()) + 6;
    // The max(0, …) keeps the clamp bounds ordered, so a box larger than the window is pinned at
    // 0.
    x = std::clamp(x, 0, std::max(0, Width() - w - 1));
    y = std::clamp(y, 0, std::max(0, Height() - h - 1));
    const KvEmbossInfo emboss = GetViewEmboss();
    ForeColor(emboss.face);
    FillRect(x, y, w, h);
    ForeColor(ResourceColor(KvResource::KVCOLOR_FOREGROUND));
    DrawRect(x, y, w, h);
    ForeColor(emboss.text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        DrawString(x + 4, y + 3 + static_cast<int>(i) * line, lines[i], KVDRAW_LEFT | KVDRAW_TOP);
    }
    SetFont(font);
}

KvEmbossInfo KvBaseView::GetViewEmboss() const {
    KvEmbossInfo info;
    info.embossed = embossed_;
    info.face = ResourceColor(KvResource::KVCOLOR_BACKGROUND2);
    info.shine = ResourceColor(KvResource::KVCOLOR_SHINE);
    info.shadow = ResourceColor(KvResource::KVCOLOR_SHADOW);
    info.text = ResourceColor(KvResource::KVCOLOR_LABEL);
    return info;
}

void KvBaseView::drawSelector() {
    if (!selector_) {
        return;
    }
    ForeColor(ResourceColor(KvResource::KVCOLOR_SELECTOR));
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    selector_->Bounds(left, top, right, bottom);
    // Bounds are rounded to pixels. Circle shapes are drawn as the ellipse in those bounds,
    // polygons through their own points, and any other shape as the bounding rectangle.
    const auto l = static_cast<int>(std::lround(left));
    const auto t = static_cast<int>(std::lround(top));
    const auto w = static_cast<int>(std::lround(right - left));
    const auto h = static_cast<int>(std::lround(bottom - top));
    switch (selector_->GetShape()) {
    case KvSelector::Circle:
    case KvSelector::CircleBrush:
        DrawEllipse(l, t, w, h);
        break;
    case KvSelector::Polygon: {
        std::vector<KvPoint> points;
        for (const KvPointF& p : selector_->Points()) {
            points.push_back(
                KvPoint{static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))});
        }
        DrawPolygon(points);
        break;
    }
    default:
        DrawRect(l, t, w, h);
        break;
    }
}

// ---- Notices and parameters ----

void KvBaseView::DataChanged(const KvTableList& tables) {
    // A data change is handled the same way as a visibility change.
    VisChanged(tables);
}

void KvBaseView::VisChanged(const KvTableList&) {
    // The legend is invalidated before the redraw because Layout measures its strip width during
    // the backdrop pass.
    legend_.Invalidate();
    ExposeAll(true);
}

// Highlighting changes only the data, so the cached backdrop is kept.
void KvBaseView::HighChanged(const KvTableList&) {
    ExposeData();
}

void KvBaseView::ColorChanged(const KvTableList&) {
    legend_.Invalidate();
    ExposeAll(true);
}

void KvBaseView::NameChanged(const KvTableList&) {
    legend_.Invalidate();
    ExposeAll(true);
}

void KvBaseView::FocusChanged(const KvTableList&) {
    // Focus shows only in overlays, so no layer is redrawn.
    ExposeOverlay();
}

void KvBaseView::DefineParameters() {
    // Zoom factors range from 1e-6 to 1e6; ZoomAt clamps to the same range. Pans are in pixels,
    // within ±1e9.
    DefineParameter(KvViewParam::DoubleParam(Param_ZoomX, "zoom factor of the X axis", 0x28000,
                                             zoomX_, 1e-6, 1e6));
    DefineParameter(KvViewParam::DoubleParam(Param_ZoomY, "zoom factor of the Y axis", 0x28000,
                                             zoomY_, 1e-6, 1e6));
    DefineParameter(KvViewParam::DoubleParam(Param_PanX, "pan of the X axis in pixels", 0x28000,
                                             panX_, -1e9, 1e9));
    DefineParameter(KvViewParam::DoubleParam(Param_PanY, "pan of the Y axis in pixels", 0x28000,
                                             panY_, -1e9, 1e9));
}

void KvBaseView::ParamsChanged(KvSet<const char*>& names, int) {
    // One matching name is enough: the axes are laid out and everything exposed once, however many
    // of the four changed.
    for (const char* name : {Param_ZoomX, Param_ZoomY, Param_PanX, Param_PanY}) {
        if (names.Contains(name)) {
            applyZoomParameters();
            ExposeAll(true);
            return;
        }
    }
}

// ---- Pointing ----

int KvBaseView::ItemAt(int, int, int* count, std::vector<int>* rows) {
    // With no items of its own, the base view answers -1, reports a count of 0 and clears any row
    // list.
    if (count) {
        *count = 0;
    }
    if (rows) {
        rows->clear();
    }
    return -1;
}

int KvBaseView::ItemInSelector(KvTable&, int, int, const KvSelector&) {
    return 0;
}

std::vector<std::string> KvBaseView::DetailLines(int row) {
    std::vector<std::string> lines;
    // Gives one "name: text" line per field of the row, or no lines for a missing table or a row
    // out of range.
    if (!table_ || row < 0 || row >= table_->Length()) {
        return lines;
    }
    for (int i = 0; i < table_->FieldCount(); ++i) {
        const KvVariable& field = *table_->Field(i);
        lines.push_back(field.Name() + ": " + field.Text(row, MissingText()));
    }
    return lines;
}

std::string KvBaseView::MissingText() const {
    // A label set on the view overrides resource 9020.
    return missingLabel_.empty() ? Text(9020, "?(missing)") : missingLabel_;
}

bool KvBaseView::Indicate(int x, int y) {
    const int row = ItemAt(x, y, nullptr, nullptr);
    // Pointing at the same row again does nothing, so moving within one item does not repaint.
    if (row == indicated_) {
        return row >= 0;
    }
    indicated_ = row;
    detail_ = row >= 0 ? DetailLines(row) : std::vector<std::string>{};
    // Focus moves in the table only for a real row; pointing at nothing leaves the table's focus
    // where it was.
    if (row >= 0 && table_) {
        KvModifyTable(*table_).Focus(row);
    }
    ExposeOverlay();
    return row >= 0;
}

std::vector<std::string> KvBaseView::IndicateAt(int x, int y) {
    // The position is kept so DrawIndication can place the detail box. The caller gets the lines
    // now shown, empty when nothing is under the pointer.
    mouseX_ = x;
    mouseY_ = y;
    if (!Indicate(x, y)) {
        ClearIndication();
    }
    return detail_;
}

void KvBaseView::SetDetail(std::vector<std::string> lines) {
    detail_ = std::move(lines);
    ExposeOverlay();
}

bool KvBaseView::ViewMessage(WPARAM, LPARAM) {
    return false;
}

void KvBaseView::CompleteWork() {}

bool KvBaseView::Locate(int, int) {
    return false;
}

void KvBaseView::ClearIndication() {
    // Repaints only if something was shown, so repeated clears cost nothing.
    if (indicated_ >= 0 || !detail_.empty()) {
        indicated_ = -1;
        detail_.clear();
        ExposeOverlay();
    }
}

// ---- Selection ----

void KvBaseView::MarkInSelector(const KvSelector& selector, std::span<unsigned char> inside) {
    // Rows whose highlight byte is 0 are skipped and keep their value in `inside`. Each other row
    // becomes 1 when ItemInSelector answers nonzero. `inside` must not be longer than the table.
    const unsigned char* high = table_->HighSpan().data();
    for (std::size_t row = 0; row < inside.size(); ++row) {
        const int r = static_cast<int>(row);
        if (high[row] != 0) {
            inside[row] = ItemInSelector(*table_, r, high[row], selector) != 0;
        }
    }
}

void KvBaseView::DoSelect(const KvSelector& selector, int op) {
    if (!table_) {
        return;
    }
    // One zeroed byte per row, so rows the selector misses stay 0.
    std::vector<unsigned char> inside(static_cast<std::size_t>(table_->Length()));
    MarkInSelector(selector, inside);
    // The transaction is named by resource 9021 and spans the selection change, so the change can
    // be undone as one step.
    KvTransaction transaction(Text(9021, "?Select").c_str());
    KvModifyTable(*table_).ApplySelection(inside, op);
}

void KvBaseView::clickSelect(int x, int y, int op) {
    if (!table_) {
        return;
    }
    std::vector<unsigned char> inside(static_cast<std::size_t>(table_->Length()));
    MarkAt(x, y, inside);
    if (op != KvModifyTable::Replace &&
        std::find(inside.begin(), inside.end(), 1) == inside.end()) {
        return; // a click on nothing only clears a replacing selection
    }
    KvTransaction transaction(Text(9021, "?Select").c_str());
    KvModifyTable(*table_).ApplySelection(inside, op);
}

void KvBaseView::MarkAt(int x, int y, std::span<unsigned char> inside) {
    // At most one row is marked: the one under the point, and only if it lies inside the span.
    const int row = ItemAt(x, y, nullptr, nullptr);
    if (row >= 0 && static_cast<std::size_t>(row) < inside.size()) {
        inside[static_cast<std::size_t>(row)] = 1;
    }
}

// ---- Zoom and pan ----

void KvBaseView::ZoomSelected() {}

void KvBaseView::ResetZoom() {
    // All four parameters change inside one transaction, so the reset undoes as a single step.
    KvTransaction transaction(Text(9007, "?Reset Zoom").c_str());
    SetParameter(Param_ZoomX, 1.0);
    SetParameter(Param_ZoomY, 1.0);
    SetParameter(Param_PanX, 0.0);
    SetParameter(Param_PanY, 0.0);
}

void KvBaseView::SetZoomScale(double zoom) {
    SetZoomXScale(zoom);
    SetZoomYScale(zoom);
}

void KvBaseView::SetZoomXScale(double zoom) {
    SetParameter(Param_ZoomX, zoom);
}

void KvBaseView::SetZoomYScale(double zoom) {
    SetParameter(Param_ZoomY, zoom);
}

void KvBaseView::SetPanX(long pixels) {
    SetParameter(Param_PanX, static_cast<double>(pixels));
}

void KvBaseView::SetPanY(long pixels) {
    SetParameter(Param_PanY, static_cast<double>(pixels));
}

void KvBaseView::ZoomAt(int x, int y, double factor) {
    // Rejects a factor that is zero, negative, NaN or infinite.
    if (!(factor > 0) || !std::isfinite(factor)) {
        return;
    }
    // Keep the values under the pointer where they are: pick the pans that put them back.
    const double tx = xAxis_.FromPixel(x);
    const double ty = yAxis_.FromPixel(y);
    // Copies of the axes are laid out with the new zoom, so the current axes stay untouched until
    // the parameters are set.
    KvZoomable nx = xAxis_;
    KvZoomable ny = yAxis_;
    nx.SetZoom(std::clamp(zoomX_ * factor, 1e-6, 1e6));
    ny.SetZoom(std::clamp(zoomY_ * factor, 1e-6, 1e6));
    nx.Layout(plotLeft, plotRight, false);
    ny.Layout(plotTop, plotBottom, true);
    // The pan moves by the distance the pointed value would drift. If x = 200 would land at 230
    // after zooming, panX grows by 30. Y uses the opposite sign, as PanBy does.
    const double panX = nx.Pan() + (nx.ToPixel(tx) - x);
    const double panY = ny.Pan() - (ny.ToPixel(ty) - y);
    KvTransaction transaction(Text(9022, "?Zoom").c_str());
    SetParameter(Param_ZoomX, nx.Zoom());
    SetParameter(Param_ZoomY, ny.Zoom());
    SetParameter(Param_PanX, panX);
    SetParameter(Param_PanY, panY);
}

void KvBaseView::PanBy(int dx, int dy) {
    KvTransaction transaction(Text(9023, "?Pan").c_str());
    // A drag of dx lowers panX by dx, while dy raises panY: the two axes take opposite signs.
    SetParameter(Param_PanX, panX_ - dx);
    SetParameter(Param_PanY, panY_ + dy);
}

// ---- Menus and commands ----

void KvBaseView::MenuAdd(KvMenu& menu, const KvMenuRecord* records, int count) {
    for (int i = 0; i < count; ++i) {
        menu.Add(records[i]);
    }
}

std::unique_ptr<KvMenu> KvBaseView::MakeDefaultMenu() {
    auto menu = std::make_unique<KvMenu>();
    // Built with the flag false, then labelled and enabled the same way as the popup in DoMenu.
    BuildMenu(*menu, false);
    UpdateMenu(*menu);
    return menu;
}

void KvBaseView::BuildMenu(KvMenu& menu, bool) {
    // A separator is added only when the menu already holds items, setting the subclass's items
    // apart from the shared ones.
    if (!menu.Ids().empty()) {
        menu.AddSeparator();
    }
    MenuAdd(menu, kBaseMenu, static_cast<int>(std::size(kBaseMenu)));
    menu.AddSeparator();
    menu.Add(KvPropMenuItem);
}

bool KvBaseView::DoMenu(int x, int y) {
    KvMenu menu;
    // The click position is stored before the menu is built, so commands and indication use where
    // the menu was opened.
    mouseX_ = x;
    mouseY_ = y;
    BuildMenu(menu, true);
    UpdateMenu(menu);
    POINT screen{x, y};
    if (WindowHandle()) {
        ClientToScreen(WindowHandle(), &screen);
    }
    // TPM_RETURNCMD makes the call return the chosen id instead of posting it; 0 means the menu
    // was dismissed.
    const BOOL chosen = TrackPopupMenu(menu.Handle(), TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x,
                                       screen.y, 0, WindowHandle(), nullptr);
    return chosen != 0 && DoMenuItem(static_cast<int>(chosen));
}

bool KvBaseView::DoMenuItem(int id) {
    return Command(id, KvCharStar(), 0, 0) != 0;
}

void KvBaseView::UpdateMenu(KvMenu& menu) {
    for (int id : menu.Ids()) {
        // Ids of 0 are skipped.
        if (id != 0) {
            UpdateMenuItem(id, menu);
        }
    }
}

void KvBaseView::UpdateMenuItem(int id, KvMenu& menu) {
    const int label = menu.LabelOf(id);
    // Only labels from 9001 to 9011 are replaced with resource texts, and each has a fallback.
    if (label >= 9001 && label <= 9011) {
        menu.SetText(id, Text(label, fallbackText(label)));
    }
    // Undo and Redo follow the default session. The delete and zoom items need a table with
    // deleted or selected rows.
    KvSession& session = *KvSession::Default();
    switch (id) {
    case CmdUndo:
        menu.Enable(id, session.CanUndo());
        break;
    case CmdRedo:
        menu.Enable(id, session.CanRedo());
        break;
    case CmdRestoreDeleted:
        menu.Enable(id, table_ && table_->DeletedCount() > 0);
        break;
    case CmdZoomToSelection:
        menu.Enable(id, table_ && table_->SelectedCount() > 0);
        break;
    default:
        break;
    }
}

const KvImage& KvBaseView::CopiedPicture() {
    return copiedPicture();
}

int KvBaseView::Command(int which, KvCharStar, int, int) {
    // Answers 0 without a table. Otherwise the change runs inside a transaction named by a plain
    // English text rather than a resource.
    auto modify = [this](const char* name, auto change) {
        if (!table_) {
            return 0;
        }
        KvTransaction transaction(name);
        KvModifyTable m(*table_);
        change(m);
        return 1;
    };
    switch (which) {
    case CmdSelectAll:
        return modify("Select All", [](KvModifyTable& m) { m.SelectAll(); });
    case CmdSelectNone:
        return modify("Select None", [](KvModifyTable& m) { m.SelectNone(); });
    case CmdToggleSelection:
        return modify("Toggle Selection", [](KvModifyTable& m) { m.ToggleAll(); });
    case CmdDeleteUnselected:
        return modify("Delete Unselected", [](KvModifyTable& m) { m.DeleteUnselected(); });
    case CmdRestoreDeleted:
        return modify("Restore Deleted", [](KvModifyTable& m) { m.RestoreDeleted(); });
    case CmdZoomToSelection:
        ZoomSelected();
        return 1;
    case CmdResetZoom:
        ResetZoom();
        return 1;
    case CmdUndo:
        KvSession::Default()->Undo();
        return 1;
    case CmdRedo:
        KvSession::Default()->Redo();
        return 1;
    case CmdCopyPicture: {
        // A picture is whole: no progressive passes while it is drawn.
        const bool progressive = progressive_;
        // The saved flag is restored on both the normal and the throwing path.
        progressive_ = false;
        try {
            // The picture is at least 1×1 even for a window with no size.
            copiedPicture() = KvPicture::Render(*this, std::max(1, Width()), std::max(1, Height()),
                                                [this](KvWindow&) {
                                                    RECT all{0, 0, Width(), Height()};
                                                    DrawView(all);
                                                });
        } catch (...) {
            progressive_ = progressive;
            throw;
        }
        progressive_ = progressive;
        return 1;
    }
    default:
        return 0;
    }
}
