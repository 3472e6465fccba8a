// The base of every view: a window to draw in (KvWindow), a subscriber to host notices
// (KvSubscriber) and a connection to the data pool with parameters and data slots
// (KvDataSlots). It lays out the plot rectangle, maps data to pixels through the zoom of each
// axis, paints in stages (background, axes, data, overlay), turns mouse and key input into
// gestures (selecting by area with the selector shapes, pointing, zooming, panning), builds
// and answers popup menus, and runs the commands every view shares.
//
// On the screen the stages are kept in layers: the backdrop (background and axes) and the
// scene (the backdrop with the data drawn on it). A change says what it touched (ExposeAll,
// ExposeData, ExposeOverlay); a paint draws again only the stale layers and draws the
// overlay over a copy of the scene, so a rubber band or a hover detail costs a copy and a
// selection change costs the data alone. The picture is the one DrawView draws.
//
// Contents: construction and identity; layout and axes; painting; notices and parameters;
// pointing; selection; zoom and pan; input (in KvBaseViewInput.cpp); menus and commands.
#pragma once

#include "host/base/KvCharStar.h"
#include "host/draw/KvEmbossInfo.h"
#include "host/draw/KvImage.h"
#include "host/draw/KvLayer.h"
#include "host/draw/KvWindow.h"
#include "host/pool/KvGesture.h"
#include "host/pool/KvModifyTable.h"
#include "host/pool/KvSubscriber.h"
#include "host/view/KvColorLegend.h"
#include "host/view/KvDataSlots.h"
#include "host/view/KvMenu.h"
#include "host/view/KvSelector.h"
#include "host/view/KvTicks.h"
#include "host/view/KvTransform.h"
#include "host/view/KvZoomable.h"
#include "platform/win/WinMessages.h"

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class KvTable;

class KvBaseView : public KvWindow, public KvSubscriber, public KvDataSlots {
public:
    // ---- Construction and identity ----

    // Zoom decoration bits: which zoom bars the view shows.
    enum : int { ZoomBarX = 1, ZoomBarY = 2, ZoomBarsDrawn = 16 };
    // Mouse report of DoMouse: flags and events.
    enum : int { MouseStart = 2, MouseEnd = 4, MouseMove = 8 };
    enum : int { MousePrimary = 1, MouseCancel = 3 };
    // Key report of DoKey: kinds.
    enum : int { KeyDown = 1, KeyChar = 2, KeyUp = 3 };
    // The commands every view answers (menu ids and Command numbers).
    enum : int {
        CmdSelectAll = 9001,
        CmdSelectNone = 9002,
        CmdToggleSelection = 9003,
        CmdDeleteUnselected = 9004,
        CmdRestoreDeleted = 9005,
        CmdZoomToSelection = 9006,
        CmdResetZoom = 9007,
        CmdUndo = 9008,
        CmdRedo = 9009,
        CmdCopyPicture = 9010,
        CmdProperties = 9011, // KvPropMenuItem
    };
    // The base view's parameters.
    static constexpr const char* Param_ZoomX = "ZoomX";
    static constexpr const char* Param_ZoomY = "ZoomY";
    static constexpr const char* Param_PanX = "PanX";
    static constexpr const char* Param_PanY = "PanY";

    KvBaseView(KvCharStar title, HWND window, KvTable* table, int zoomDecoration, int flags,
               int flags2, int arg);
    ~KvBaseView() override;

    const std::string& Title() const noexcept { return title_; }
    KvTable* Table() const noexcept { return table_; }
    int Flags() const noexcept { return flags_; }
    int ZoomDecoration() const noexcept { return zoomDecoration_; }
    void SetZoomDecoration(int decoration) noexcept { zoomDecoration_ = decoration; }
    virtual int HelpID(int x, int y);

    // ---- Layout and axes ----

    // The plot rectangle in pixels (edges inside).
    int plotLeft = 0;
    int plotTop = 0;
    int plotRight = 0;
    int plotBottom = 0;
    // Recomputes the plot rectangle from the window size and Margins, then lays the axes out.
    virtual void Layout();
    // How many layouts the view has made: what a view keeps of one layout (where its rows
    // fall in pixels) is good while this stays the same.
    unsigned LayoutCount() const noexcept { return layoutCount_; }
    // Room around the plot for axes, labels and titles.
    virtual void Margins(int& left, int& top, int& right, int& bottom);

    // The legend of the field that colours the cases (null: none), in a strip of
    // LegendWidth() pixels at the window's right edge that the plot leaves free.
    void SetColorField(const KvVariable* field);
    const KvColorLegend& Legend() const noexcept { return legend_; }
    int LegendWidth() const noexcept { return legendWidth_; }
    void DrawLegend();

    KvZoomable& XAxis() noexcept { return xAxis_; }
    KvZoomable& YAxis() noexcept { return yAxis_; }
    const KvZoomable& XAxis() const noexcept { return xAxis_; }
    const KvZoomable& YAxis() const noexcept { return yAxis_; }
    // pixel x = (t + xOffset) * xScale; pixel y = (yOffset - t) * yScale (t transformed).
    double xScale() const noexcept { return xAxis_.Scale(); }
    double xOffset() const noexcept { return xAxis_.Offset(); }
    double yScale() const noexcept { return yAxis_.Scale(); }
    double yOffset() const noexcept { return yAxis_.Offset(); }

    static double tr(double value, int transform) noexcept {
        return KvTransform::tr(value, transform);
    }
    static double untr(double value, int transform) noexcept {
        return KvTransform::untr(value, transform);
    }
    static std::vector<KvTick> MakeTicks(const KvVariable& field, int count, double tLow,
                                         double tHigh, int transform) {
        return KvTicks::Make(field, count, tLow, tHigh, transform);
    }
    // Widens [low, high] outward by `fraction` of its span and then to round limits (with
    // `flag` non-zero, only the widening); a single value becomes a range around it.
    static void MakeRange(double& low, double& high, double fraction, int flag);

    // ---- Painting ----

    // Answers WM_PAINT from the layers, drawing again those that are stale; asks for another
    // paint while progressive drawing is incomplete.
    void Paint();
    // The whole picture on the current canvas: background, axes, data, overlay.
    void DrawView(const RECT& area);
    virtual void DrawBackground();
    // The plot's frame, and the zoom bars the zoom decoration asks for.
    virtual void DrawAxes();
    void DrawZoomBars();
    // Where the visible part of a zoomed axis lies along its zoom bar, in pixels; false when
    // the axis shows no bar (not asked for, or not zoomed).
    bool ZoomBarSpan(bool xAxis, int& from, int& to) const;
    static constexpr int kZoomBar = 4;
    virtual void DrawData(const RECT& area);
    // Over the data: the focus case, readouts, and the indication layer.
    virtual void DrawOverlay();
    virtual void DrawIndication();
    // A box of text lines near (x, y), kept inside the window.
    void DrawDetailBox(const std::vector<std::string>& lines, int x, int y, int width = -1,
                       int height = -1);
    // Asks for a paint after a change of everything drawn (layout, axes and data).
    void ExposeAll(bool erase);
    // After a change of the data's look alone (the selection): the data is drawn again over
    // the kept backdrop.
    void ExposeData();
    // After a change of what is drawn over the data (the pointer, the focus, a gesture under
    // way): the kept scene is copied and the overlay drawn over it.
    void ExposeOverlay();
    // Set by a view whose drawing is incomplete (progressive drawing): another paint follows.
    void RequestAnotherPass() noexcept { anotherPass_ = true; }
    // Progressive drawing is for the screen; pictures draw everything at once.
    bool IsProgressive() const noexcept { return progressive_; }
    void SetProgressive(bool on) noexcept { progressive_ = on; }
    KvEmbossInfo GetViewEmboss() const;
    void SetEmbossed(bool on) noexcept { embossed_ = on; }
    bool Embossed() const noexcept { return embossed_; }

    // ---- Notices and parameters ----

    void DataChanged(const KvTableList& tables) override;
    void VisChanged(const KvTableList& tables) override;
    void HighChanged(const KvTableList& tables) override;
    void ColorChanged(const KvTableList& tables) override;
    void NameChanged(const KvTableList& tables) override;
    void FocusChanged(const KvTableList& tables) override;
    void DefineParameters() override;
    void ParamsChanged(KvSet<const char*>& names, int flag) override;

    // ---- Pointing ----

    // The row drawn at (x, y), or -1; `count` and `rows` receive every row under the point.
    virtual int ItemAt(int x, int y, int* count, std::vector<int>* rows);
    // Whether row `row` (of `state`) lies in the selector's area (non-zero: yes).
    virtual int ItemInSelector(KvTable& table, int row, int state, const KvSelector& selector);
    // Shows the detail of the row at (x, y) and makes it the focus case; false for none.
    virtual bool Indicate(int x, int y);
    // Records the data position under the pointer; false when there is none.
    virtual bool Locate(int x, int y);
    // The lines of a row's detail box: one "field: value" line per field of the table, a
    // missing value shown as MissingText().
    virtual std::vector<std::string> DetailLines(int row);
    void ClearIndication();
    // Points the view at (x, y) as a hover does, and answers the lines of the detail it then
    // shows (none when nothing lies there).
    std::vector<std::string> IndicateAt(int x, int y);
    // The lines of the detail shown.
    const std::vector<std::string>& Detail() const noexcept { return detail_; }

    // The text shown for a missing value: the control's label, else resource 9020.
    std::string MissingText() const;
    void SetMissingLabel(std::string label) { missingLabel_ = std::move(label); }
    // Whether a view with a place for missing values (a category of its own) shows the rows
    // that fall there; a view that overrides this recomputes what the switch changes.
    bool ShowMissing() const noexcept { return showMissing_; }
    virtual void SetShowMissing(bool on) { showMissing_ = on; }

    bool continuousIndicate = false; // indicate while a button is held
    bool hoverIndicate = false;      // indicate wherever the pointer rests
    bool hoverLocate = false;
    bool continuousLocate = false;

    // ---- Selection ----

    int selOpPrimary = KvModifyTable::Replace;
    int selOpSecondary = KvModifyTable::ToggleOp;
    int selectorShape = KvSelector::Rectangle;
    // Marks in `inside` (one entry per case of the table, zero on entry) the shown cases
    // that lie in the selector's area. The default asks ItemInSelector case by case; a view
    // answers with one loop over raw columns, agreeing with its ItemInSelector.
    virtual void MarkInSelector(const KvSelector& selector, std::span<unsigned char> inside);
    // Marks the cases in the selector's area and combines them with the selection by `op`,
    // as one change inside a transaction that can be undone (a gesture's step, when one is
    // under way).
    void DoSelect(const KvSelector& selector, int op);
    // Marks in `inside` what a click at (x, y) selects: by default the row drawn there.
    virtual void MarkAt(int x, int y, std::span<unsigned char> inside);
    // The selector of the gesture under way, or null.
    const KvSelector* ActiveSelector() const noexcept { return selector_ ? &*selector_ : nullptr; }

    // ---- Zoom and pan ----

    // Zooms to the bounding box of the selected cases (the view's own notion).
    virtual void ZoomSelected();
    virtual void ResetZoom();
    // Multiplies the zoom of both axes by `factor` keeping the data under (x, y) in place.
    void ZoomAt(int x, int y, double factor);
    void PanBy(int dx, int dy);
    double ZoomScale() const noexcept { return xAxis_.Zoom(); }
    void SetZoomScale(double zoom);
    double ZoomXScale() const noexcept { return xAxis_.Zoom(); }
    double ZoomYScale() const noexcept { return yAxis_.Zoom(); }
    void SetZoomXScale(double zoom);
    void SetZoomYScale(double zoom);
    // The pans to the nearest pixel: a pan worked out through the axes' scales lands a hair
    // off the whole pixel it stands for.
    long PanX() const noexcept { return std::lround(xAxis_.Pan()); }
    long PanY() const noexcept { return std::lround(yAxis_.Pan()); }
    void SetPanX(long pixels);
    void SetPanY(long pixels);

    // ---- Input ----

    // Routes a window message (mouse, keys, wheel, timers); true when handled.
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // A key event of `kind` for LastKey(); true when handled.
    virtual bool DoKey(int kind);
    int LastKey() const noexcept { return lastKey_; }
    bool ShiftDown() const noexcept { return shift_; }
    bool ControlDown() const noexcept { return control_; }
    // A mouse report (flags, event) at MouseX(), MouseY(); true when the view took it (a view
    // that takes a start owns the gesture until its end).
    virtual bool DoMouse(int flags, int event);
    int MouseX() const noexcept { return mouseX_; }
    int MouseY() const noexcept { return mouseY_; }
    // The cursor the view shows where the pointer is.
    virtual HCURSOR Cursor();
    // Scrolls the view while a drag goes past the plot's edge; stops with TermAutoScroll.
    void ExecAutoScroll(int x, int y);
    void TermAutoScroll();
    virtual void OnTimer(UINT_PTR id);

    // ---- Menus and commands ----

    // The view's default menu (the host may take it over).
    virtual std::unique_ptr<KvMenu> MakeDefaultMenu();
    // Adds the view's own items to a menu; `full` for the popup at a point.
    virtual void BuildMenu(KvMenu& menu, bool full);
    static void MenuAdd(KvMenu& menu, const KvMenuRecord* records, int count);
    // Shows the popup menu at (x, y) and runs the chosen item.
    virtual bool DoMenu(int x, int y);
    virtual bool DoMenuItem(int id);
    // Gives every item its text, check and enabled state.
    virtual void UpdateMenu(KvMenu& menu);
    virtual void UpdateMenuItem(int id, KvMenu& menu);
    // Runs a command; answers non-zero when handled.
    virtual int Command(int which, KvCharStar sopt, int iopt1, int iopt2);
    // The picture of the view last copied with CmdCopyPicture.
    static const KvImage& CopiedPicture();

    // ---- Work of other threads ----

    // The message a view's worker posts to the view's window when its work is done; it
    // reaches ViewMessage on the window's thread.
    static constexpr UINT kViewMessage = WM_USER + 0x101;
    // Takes a worker's message; false when it is not the view's.
    virtual bool ViewMessage(WPARAM wParam, LPARAM lParam);
    // Waits for the view's work under way and takes its results, so that a picture shows
    // the finished view.
    virtual void CompleteWork();

protected:
    // The text of a numbered resource, else the fallback.
    static std::string Text(int id, const char* fallback);
    // Shows `lines` as the detail (a view whose items are not rows).
    void SetDetail(std::vector<std::string> lines);

private:
    enum class Gesture { None, Pending, Selecting, Panning, ViewOwned };

    // What the layers lack, from the least to the most.
    enum class Stale { None, Data, All };
    // What the layers were drawn with besides the view's own state: when any of it
    // changes, every layer is stale.
    struct Look {
        int width = 0;
        int height = 0;
        std::array<KvColor, KvResource::kColorCount> colors{};
        KvFont viewFont;
        KvFont legendFont;
        KvFont headerFont;
        bool embossed = false;
        bool showMissing = true;
        std::string missingLabel;
        bool operator==(const Look&) const = default;
    };
    Look currentLook() const;
    // What the backdrop layer holds: the layout, the background, the axes and the legend.
    void drawBackdrop();
    void markStale(Stale stale) noexcept;
    // Brings the layers up to date; false when they cannot be kept (no memory for them).
    bool refreshLayers(const RECT& area);
    void drawOverlays();

    void beginGesture(int x, int y, WPARAM keys);
    void moveGesture(int x, int y, WPARAM keys);
    void endGesture(int x, int y);
    void cancelGesture();
    void clickSelect(int x, int y, int op);
    void drawSelector();
    void applyZoomParameters();
    int gestureOp() const noexcept { return shift_ ? selOpSecondary : selOpPrimary; }

    std::string title_;
    KvTable* table_;
    int zoomDecoration_;
    int flags_;
    int flags2_;
    int arg_;
    KvZoomable xAxis_;
    KvZoomable yAxis_;
    double zoomX_ = 1.0;
    double zoomY_ = 1.0;
    double panX_ = 0.0;
    double panY_ = 0.0;
    bool progressive_ = true;
    bool anotherPass_ = false;
    bool embossed_ = false;

    Stale stale_ = Stale::All;
    unsigned layoutCount_ = 0;
    Look look_;
    KvLayer backdrop_;
    KvLayer scene_;
    KvColorLegend legend_;
    int legendWidth_ = 0;

    Gesture gesture_ = Gesture::None;
    // The undo step of the gesture under way, when it changes anything.
    std::optional<KvGesture> gestureStep_;
    std::optional<KvSelector> selector_;
    int startX_ = 0;
    int startY_ = 0;
    int mouseX_ = 0;
    int mouseY_ = 0;
    int lastKey_ = 0;
    bool shift_ = false;
    bool control_ = false;
    bool autoScrolling_ = false;
    int scrollX_ = 0;
    int scrollY_ = 0;
    int indicated_ = -1;
    std::vector<std::string> detail_;
    std::string missingLabel_;
    bool showMissing_ = true;
};
