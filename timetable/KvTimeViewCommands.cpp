// The time-table view: its commands (point size, showing, hiding and sorting groups, the
// vertical zoom), its popup menu, its keys, and dragging groups and rows into a new order.
#include "containers/KvMapIterator.h"
#include "host/pool/KvTransaction.h"
#include "host/text/KvFormat.h"
#include "platform/win/InputState.h"
#include "timetable/KvTimeView.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The vertical zoom items, after the group items.
constexpr KvMenuRecord kZoomMenu[] = {
    KvMenu::kSeparator,
    {32819, KvTimeView::CmdFullSize, 0, 0},
    {32820, KvTimeView::CmdFitAll, 0, 0},
    {32821, KvTimeView::CmdLinePerPixel, 0, 0},
};

// The bounds setZoomY clamps the vertical zoom into; for example, Line per Pixel with no visible
// rows gives a ratio of 0, which becomes 1e-6.
constexpr double kMinZoom = 1e-6;
constexpr double kMaxZoom = 1e6;

// The range is half-open: with top 10 and bottom 20, a y of 19 lies inside and a y of 20 does not.
bool contains(int top, int bottom, int y) {
    return y >= top && y < bottom;
}

} // namespace

// ---- Commands ----

int KvTimeView::groupOfCommand(KvCharStar name, int index) const {
    // A non-empty name takes precedence over the index; the index is used only when the name is
    // null or empty.
    return name.IsNull() || name.View().empty() ? index : FindGroup(name);
}

void KvTimeView::changePoints(int which, double size) {
    // A size that is NaN or has overflowed to infinity, for example after many Larger steps,
    // leaves the parameter as it is.
    if (!std::isfinite(size)) {
        return;
    }
    // The resource number and its fallback text name the transaction after the command and the
    // view's title, so the parameter change is recorded under that name.
    const int resource = which == CmdPointsDefault ? 8651 : which == CmdPointsLarger ? 8652 : 8653;
    const char* fallback = which == CmdPointsDefault  ? "?%1% Default Points"
                           : which == CmdPointsLarger ? "?%1% Larger Points"
                                                      : "?%1% Smaller Points";
    const std::string name = KvPrintF(Text(resource, fallback), {KvVal(Title())});
    KvTransaction transaction(name.c_str());
    SetParameter(Param_PointsSize, size);
}

void KvTimeView::setZoomY(int which, double zoom) {
    const int resource = which == CmdFitAll ? 5157 : which == CmdLinePerPixel ? 5158 : 5159;
    const char* fallback = which == CmdFitAll         ? "?%1% Fit All"
                           : which == CmdLinePerPixel ? "?%1% Line/Pixel"
                                                      : "?%1% Full Size";
    const std::string name = KvPrintF(Text(resource, fallback), {KvVal(Title())});
    KvTransaction transaction(name.c_str());
    // The vertical pan is reset to 0 in the same transaction as the zoom.
    SetParameter(Param_ZoomY, std::clamp(zoom, kMinZoom, kMaxZoom));
    SetParameter(Param_PanY, 0.0);
}

// Returns 1 when the command is handled and 0 when a group command finds no group; unknown
// commands go to the base view.
int KvTimeView::Command(int which, KvCharStar sopt, int iopt1, int iopt2) {
    switch (which) {
    case CmdPointsDefault:
        changePoints(which, 1.0);
        return 1;
    case CmdPointsLarger:
        // Larger multiplies by 1.25 and Smaller by 0.8, so the two cancel out: 1.0 becomes 1.25,
        // then about 1.0 again.
        changePoints(which, pointsSize_ * 1.25);
        return 1;
    case CmdPointsSmaller:
        changePoints(which, pointsSize_ * 0.8);
        return 1;
    case CmdShowGroup:
    case CmdHideGroup:
        // GroupsChanged follows so the view lays out and draws again with the group shown or
        // hidden.
        SetGroupVisible(groupOfCommand(sopt, iopt1), which == CmdShowGroup);
        GroupsChanged();
        return 1;
    case CmdToggleGroup: {
        const int g = groupOfCommand(sopt, iopt1);
        if (!IsGroup(g)) {
            return 0;
        }
        // Re-enters Command with the same options, so the group is resolved again in the same way.
        return Command(Group(g).visible ? CmdHideGroup : CmdShowGroup, sopt, iopt1, iopt2);
    }
    case CmdSortCategories:
    case CmdSortCounts: {
        const int g = groupOfCommand(sopt, iopt1);
        if (!IsGroup(g)) {
            return 0;
        }
        SortGroupRows(Group(g).groupName, which == CmdSortCounts ? SortByCount : SortByCategory,
                      true);
        return 1;
    }
    case CmdFitAll:
        setZoomY(which, 1.0);
        return 1;
    case CmdLinePerPixel:
        // virtualHeight_ is -1 until the first layout; until then this command and Full Size do
        // nothing but still report success.
        if (virtualHeight_ >= 0) {
            // Fits one row per pixel: for example, 300 visible rows in a plot from y 0 to 149 (150
            // pixels) give a zoom of 2.0.
            setZoomY(which, static_cast<double>(visibleRows_) / (plotBottom - plotTop + 1));
        }
        return 1;
    case CmdFullSize:
        if (virtualHeight_ >= 0) {
            // Shows every row at the font's line height: for example, a virtual height of 600 over
            // a plot 200 pixels tall gives a zoom of 3.0.
            setZoomY(which, static_cast<double>(virtualHeight_) / (plotBottom - plotTop));
        }
        return 1;
    default:
        return KvBaseView::Command(which, sopt, iopt1, iopt2);
    }
}

// ---- Menus ----

int KvTimeView::groupAtY(int y, int mode) const {
    // Returns the first on-screen group whose extent (by `mode`) contains y, or -1; groups that
    // are off screen are never measured.
    for (int g = 0; g < GroupCount(); ++g) {
        int top = 0;
        int bottom = 0;
        if (Group(g).onScreen) {
            GroupExtent(g, top, bottom, mode);
            if (contains(top, bottom, y)) {
                return g;
            }
        }
    }
    return -1;
}

void KvTimeView::BuildMenu(KvMenu& menu, bool full) {
    // Remembers the group under the pointer, so DoMenuItem acts on this group even if the pointer
    // moves while the menu is open.
    menuGroup_ = groupAtY(MouseY(), ExtentAll);
    const bool found = IsGroup(menuGroup_);
    const int flags = found ? 0 : 1;
    // With no group under the pointer, the generic texts are used and the items get flag 1.
    const int toggle = !found ? 5153 : Group(menuGroup_).visible ? 5151 : 5152;
    menu.Add(KvMenuRecord{toggle, CmdToggleGroup, flags, 0});
    menu.Add(KvMenuRecord{found ? 5164 : 5165, CmdSortCategories, flags, 0});
    menu.Add(KvMenuRecord{found ? 5166 : 5167, CmdSortCounts, flags, 0});
    MenuAdd(menu, kZoomMenu, static_cast<int>(std::size(kZoomMenu)));
    KvBaseView::BuildMenu(menu, full);
}

void KvTimeView::UpdateMenuItem(int id, KvMenu& menu) {
    switch (id) {
    case CmdToggleGroup:
    case CmdSortCategories:
    case CmdSortCounts: {
        // The group is looked up again from the current pointer position, which overwrites the one
        // BuildMenu found.
        menuGroup_ = groupAtY(MouseY(), ExtentAll);
        const bool found = IsGroup(menuGroup_);
        std::string text;
        if (!found) {
            text = id == CmdToggleGroup      ? Text(5153, "?Hide/Show Group")
                   : id == CmdSortCategories ? Text(5165, "?Sort Group Categories")
                                             : Text(5167, "?Sort Group Counts");
        } else {
            const GpInfo& group = Group(menuGroup_);
            const std::string pattern = id == CmdSortCategories
                                            ? Text(5164, "?Sort \"%1%\" Categories")
                                        : id == CmdSortCounts ? Text(5166, "?Sort \"%1%\" Counts")
                                        : group.visible       ? Text(5151, "?Hide \"%1%\"")
                                                              : Text(5152, "?Show \"%1%\"");
            text = KvPrintF(pattern, {KvVal(std::string(group.groupLabel.View()))});
        }
        menu.SetText(id, text);
        menu.Enable(id, found);
        if (id == CmdToggleGroup) {
            // The toggle item's final text is kept as MenuLabel.
            menuLabel_ = KvCharString(text);
        }
        return;
    }
    case CmdFullSize:
        menu.SetText(id, Text(32819, "?Full Size"));
        return;
    case CmdFitAll:
        menu.SetText(id, Text(32820, "?Fit All"));
        return;
    case CmdLinePerPixel:
        menu.SetText(id, Text(32821, "?Line per Pixel"));
        return;
    default:
        KvBaseView::UpdateMenuItem(id, menu);
        return;
    }
}

bool KvTimeView::DoMenuItem(int id) {
    // Group commands go through Command by index with an empty name, so groupOfCommand uses
    // menuGroup_; they count as handled even when no group was found.
    if (id >= CmdShowGroup && id <= CmdSortCounts) {
        if (IsGroup(menuGroup_)) {
            Command(id, KvCharStar(), menuGroup_, 0);
        }
        return true;
    }
    return KvBaseView::DoMenuItem(id);
}

// ---- Keys ----

bool KvTimeView::DoKey(int kind) {
    // Only character keys are handled here; every other kind goes to the base view.
    if (kind != KeyChar) {
        return KvBaseView::DoKey(kind);
    }
    switch (LastKey()) {
    case ' ':
        return Command(CmdPointsDefault, KvCharStar(), 0, 0) != 0;
    case '+':
    case '>':
        return Command(CmdPointsLarger, KvCharStar(), 0, 0) != 0;
    case '-':
    case '<':
        return Command(CmdPointsSmaller, KvCharStar(), 0, 0) != 0;
    case '.':
    case '=':
        // Without Shift these keys are taken and do nothing.
        return !ShiftDown() || Command(CmdPointsLarger, KvCharStar(), 0, 0) != 0;
    case ',':
        // As with '.' and '=': without Shift the key is taken and does nothing, with Shift it
        // shrinks the points.
        return !ShiftDown() || Command(CmdPointsSmaller, KvCharStar(), 0, 0) != 0;
    default:
        return KvBaseView::DoKey(kind);
    }
}

// ---- Drags ----

bool KvTimeView::rowAt(int x, int y, int& group, int& row) const {
    // Row labels are looked for only outside the plot's horizontal span; when nothing is found,
    // `group` and `row` are left unchanged.
    if (x >= plotLeft && x <= plotRight) {
        return false;
    }
    for (int g = 0; g < GroupCount(); ++g) {
        const GpInfo& info = Group(g);
        if (info.onScreen && info.visible) {
            const int r = SlotAtY(info, y, false);
            if (r >= 0) {
                group = g;
                row = r;
                return true;
            }
        }
    }
    return false;
}

bool KvTimeView::DoMouse(int flags, int event) {
    // With no drag under way, only a primary press can start one. Inside the plot, a press on a
    // group's header drags that group (row -1); outside it, a press on a row label drags that row.
    if (dragGroup_ < 0) {
        if (flags != MouseStart || event != MousePrimary) {
            return KvBaseView::DoMouse(flags, event);
        }
        const int x = MouseX();
        const int y = MouseY();
        int group = -1;
        int row = -1;
        if (x >= plotLeft && x <= plotRight && y >= plotTop && y <= plotBottom) {
            group = groupAtY(y, ExtentHeader);
        } else if (!rowAt(x, y, group, row)) {
            group = -1;
        }
        if (group < 0) {
            return KvBaseView::DoMouse(flags, event);
        }
        startDrag(group, row);
        return true;
    }
    // While a drag is under way, every mouse event is taken. A move reorders at once, a primary
    // release keeps the order, and a cancel restores it.
    if (flags == MouseMove) {
        moveDrag();
    } else if (flags == MouseEnd && event == MousePrimary) {
        endDrag(true);
    } else if (flags == MouseStart && event == MouseCancel) {
        endDrag(false);
    }
    return true;
}

// The group is kept by name, and the registry or the group's saved order is copied first, so
// endDrag(false) can put it back.
void KvTimeView::startDrag(int group, int row) {
    dragGroup_ = group;
    dragRow_ = row;
    dragName_ = Group(group).groupName;
    if (row < 0) {
        registrySnapshot_ = GroupNameRegistry();
    } else {
        orderSnapshot_ = SavedOrder(dragName_);
    }
    if (grabCursor_ != nullptr) {
        SetCursor(grabCursor_);
    }
    ExposeOverlay();
}

void KvTimeView::moveDrag() {
    // A rebuild during the drag may have renumbered the groups or removed the dragged one.
    dragGroup_ = FindGroup(dragName_);
    // If the group is gone or the dragged row is past its row count, the drag ends and keeps the
    // order reached so far.
    if (dragGroup_ < 0 || dragRow_ >= Group(dragGroup_).rowCount) {
        endDrag(true);
        return;
    }
    ExecAutoScroll(MouseX(), MouseY());
    // The pointer's y is held inside the plot, so dragging above or below it still aims at the
    // outermost group or slot.
    const int y = std::clamp(MouseY(), plotTop, plotBottom);
    if (dragRow_ < 0) {
        const int target = groupAtY(y, ExtentHeader);
        if (target >= 0 && target != dragGroup_) {
            std::vector<KvCharString>& registry = MutableRegistry();
            const auto from = std::find(registry.begin(), registry.end(), dragName_);
            const auto to = std::find(registry.begin(), registry.end(), Group(target).groupName);
            if (from != registry.end() && to != registry.end()) {
                // Moves the dragged name into the target's place. For example, with [A,B,C,D],
                // dragging A onto C gives [B,C,A,D], and dragging D onto B gives [A,D,B,C].
                if (from < to) {
                    std::rotate(from, from + 1, to + 1);
                } else {
                    std::rotate(to, from, from + 1);
                }
                GroupsChanged();
            }
        }
    } else {
        GpInfo& group = MutableGroup(dragGroup_);
        const int target = group.visible && group.onScreen ? SlotAtY(group, y, true) : -1;
        if (target >= 0 && target != dragRow_ && moveCategory(group, dragRow_, target)) {
            // The group's rows are reordered from the updated saved order, and GroupsChanged then
            // lays the view out again.
            ApplySavedOrder(group);
            GroupsChanged();
        }
    }
    ExposeOverlay();
}

// The saved order maps each category label to its position. The positions between the two entries
// shift one step towards the dragged entry's old place, and the dragged entry takes the target's
// position.
bool KvTimeView::moveCategory(GpInfo& group, int row, int target) {
    KvMap<KvCharString, int>& saved = SavedOrder(group.groupName);
    const auto* dragged = saved.FindPair(group.rowLabels[static_cast<std::size_t>(row)]);
    const auto* onto = saved.FindPair(group.rowLabels[static_cast<std::size_t>(target)]);
    if (dragged == nullptr || onto == nullptr) {
        return false;
    }
    const int a = dragged->value;
    const int b = onto->value;
    {
        KvMapIterator<KvCharString, int> it(saved);
        while (it.Next() != nullptr) {
            int& p = it.Value();
            // For example, with A0 B1 C2 D3, dragging A (a 0) onto C (b 2) moves B to 0 and C to
            // 1, and A then takes 2. A permutation of positions stays a permutation.
            if (a < b && p > a && p <= b) {
                --p;
            } else if (a > b && p >= b && p < a) {
                ++p;
            }
        }
    }
    saved[group.rowLabels[static_cast<std::size_t>(row)]] = b;
    return true;
}

void KvTimeView::endDrag(bool keep) {
    TermAutoScroll();
    // The group is looked up by name before anything is restored, because its index may have
    // changed during the drag.
    const int group = FindGroup(dragName_);
    if (!keep) {
        if (dragRow_ < 0) {
            // Cancelling a group drag restores the whole registry. Cancelling a row drag restores
            // the group's saved order and, if the group still exists, applies it to its rows.
            MutableRegistry() = registrySnapshot_;
        } else if (orderSnapshot_) {
            SavedOrder(dragName_) = *orderSnapshot_;
            if (group >= 0) {
                ApplySavedOrder(MutableGroup(group));
            }
        }
    }
    // All drag state is cleared before GroupsChanged, so the relayout and redraw no longer show a
    // drag.
    dragGroup_ = dragRow_ = -1;
    dragName_ = KvCharString();
    registrySnapshot_.clear();
    orderSnapshot_.reset();
    SetCursor(KvBaseView::Cursor());
    GroupsChanged();
}

HCURSOR KvTimeView::Cursor() {
    if (grabCursor_ != nullptr) {
        const int x = MouseX();
        const int y = MouseY();
        int group = -1;
        int row = -1;
        const bool inPlot = x >= plotLeft && x <= plotRight && y >= plotTop && y <= plotBottom;
        // Shows the grab cursor during a drag and wherever a primary press would start one, using
        // the same header and row-label tests as DoMouse.
        if (dragGroup_ >= 0 || (inPlot && groupAtY(y, ExtentHeader) >= 0) ||
            (!inPlot && rowAt(x, y, group, row))) {
            return grabCursor_;
        }
    }
    return KvBaseView::Cursor();
}
