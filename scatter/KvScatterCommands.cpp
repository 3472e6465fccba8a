// The scatter view: its menus, keys and commands (jitter, transforms, point size, smoothing),
// and the menu items' texts and states.
#include "host/pool/KvTable.h"
#include "host/pool/KvTransaction.h"
#include "host/text/KvFormat.h"
#include "host/text/KvResourceLibrary.h"
#include "scatter/KvScatter.h"

#include <optional>
#include <span>
#include <string>

namespace {

// The menu of the view: transforms, jitter and point size for both axes (or the axis the
// menu was opened over), and the same for each axis alone.
constexpr KvMenuRecord kGeneralMenu[] = {
    {5058, KvScatter<double, double>::CmdLinear, 1, 0},
    {5068, KvScatter<double, double>::CmdRoot, 1, 0},
    {5006, KvScatter<double, double>::CmdLog, 1, 0},
    KvMenu::kSeparator,
    {5071, KvScatter<double, double>::CmdJitter, 0, 0},
    {5074, KvScatter<double, double>::CmdUnjitter, 0, 0},
    KvMenu::kSeparator,
    {5077, KvScatter<double, double>::CmdLargerPoints, 0, 0},
    {5078, KvScatter<double, double>::CmdSmallerPoints, 0, 0},
};
// The X and Y menus carry the per-axis commands directly. Only the general menu's transform and
// jitter items are retargeted, by mapCommand, when the menu is opened over an axis.
constexpr KvMenuRecord kXAxisMenu[] = {
    {5064, KvScatter<double, double>::CmdLinearX, 0, 0},
    {5069, KvScatter<double, double>::CmdRootX, 0, 0},
    {5066, KvScatter<double, double>::CmdLogX, 0, 0},
    KvMenu::kSeparator,
    {5072, KvScatter<double, double>::CmdJitterX, 0, 0},
    {5075, KvScatter<double, double>::CmdUnjitterX, 0, 0},
    KvMenu::kSeparator,
    {5077, KvScatter<double, double>::CmdLargerPoints, 0, 0},
    {5078, KvScatter<double, double>::CmdSmallerPoints, 0, 0},
};
constexpr KvMenuRecord kYAxisMenu[] = {
    {5065, KvScatter<double, double>::CmdLinearY, 0, 0},
    {5070, KvScatter<double, double>::CmdRootY, 0, 0},
    {5067, KvScatter<double, double>::CmdLogY, 0, 0},
    KvMenu::kSeparator,
    {5073, KvScatter<double, double>::CmdJitterY, 0, 0},
    {5076, KvScatter<double, double>::CmdUnjitterY, 0, 0},
    KvMenu::kSeparator,
    {5077, KvScatter<double, double>::CmdLargerPoints, 0, 0},
    {5078, KvScatter<double, double>::CmdSmallerPoints, 0, 0},
};

// Gives the built-in text for each label these menus use, and null for any other label.
// UpdateMenuItem takes null as the sign that an item belongs to the base view.
const char* menuFallback(int label) {
    switch (label) {
    case 5058:
        return "?Linear";
    case 5064:
        return "?Linear X";
    case 5065:
        return "?Linear Y";
    case 5068:
        return "?Root";
    case 5069:
        return "?Root X";
    case 5070:
        return "?Root Y";
    case 5006:
        return "?Log";
    case 5066:
        return "?Log X";
    case 5067:
        return "?Log Y";
    case 5071:
        return "?Jitter";
    case 5072:
        return "?Jitter X";
    case 5073:
        return "?Jitter Y";
    case 5074:
        return "?Unjitter";
    case 5075:
        return "?Unjitter X";
    case 5076:
        return "?Unjitter Y";
    case 5077:
        return "?Larger Points";
    case 5078:
        return "?Smaller Points";
    default:
        return nullptr;
    }
}

// The label an item of the general menu shows while the menu points at one axis.
int axisLabel(int label, KvScatter<double, double>::Axis axis) {
    using Axis = KvScatter<double, double>::Axis;
    struct Row {
        int general, x, y;
    };
    // Each row holds a general label and its X and Y forms. The point-size labels have no row, so
    // they pass through unchanged.
    constexpr Row rows[] = {{5058, 5064, 5065},
                            {5068, 5069, 5070},
                            {5006, 5066, 5067},
                            {5071, 5072, 5073},
                            {5074, 5075, 5076}};
    for (const Row& row : rows) {
        if (row.general == label) {
            // E.g. the general Log label over the X axis becomes the Log X label. With Axis::None
            // the general label stays as it is.
            return axis == Axis::X ? row.x : axis == Axis::Y ? row.y : label;
        }
    }
    return label;
}

} // namespace

// ---- Menus, keys and commands ----

bool KvScatter<double, double>::DoKey(int kind) {
    // Only character keys are handled here; every other kind of key goes to the base view.
    if (kind != KeyChar) {
        return KvBaseView::DoKey(kind);
    }
    int command = 0;
    switch (LastKey()) {
    case ' ':
        // Space flips the show-unselected parameter between 0 and 1 and is handled without going
        // through Command.
        SetParameter(Param_ShowUnselected, showUnselected_ != 0 ? 0 : 1);
        return true;
    case '+':
        command = CmdLargerPoints;
        break;
    case '-':
        command = CmdSmallerPoints;
        break;
    case '<':
        command = CmdMoreSmooth;
        break;
    case '>':
        command = CmdLessSmooth;
        break;
    case '=':
        // '=', ',' and '.' act only while Shift is held. Without Shift, command stays 0 and the
        // key falls through to the base view.
        command = ShiftDown() ? CmdLargerPoints : 0;
        break;
    case ',':
        command = ShiftDown() ? CmdMoreSmooth : 0;
        break;
    case '.':
        command = ShiftDown() ? CmdLessSmooth : 0;
        break;
    default:
        break;
    }
    if (command == 0) {
        return KvBaseView::DoKey(kind);
    }
    // Sent through Command so the key gets the same undo step and limits as the menu item. The key
    // counts as handled when Command returns nonzero.
    return Command(command, KvCharStar(), 0, 0) != 0;
}

// Retargets the general jitter, unjitter and transform commands at the axis that UpdateMenuItem
// last stored in currentAxis_; e.g. over the Y axis, CmdRoot becomes CmdRootY. A command with no
// per-axis form is returned unchanged, and so is every command when no axis is current.
int KvScatter<double, double>::mapCommand(int which) const {
    if (currentAxis_ == Axis::None) {
        return which;
    }
    const bool x = currentAxis_ == Axis::X;
    switch (which) {
    case CmdJitter:
        return x ? CmdJitterX : CmdJitterY;
    case CmdUnjitter:
        return x ? CmdUnjitterX : CmdUnjitterY;
    case CmdLinear:
        return x ? CmdLinearX : CmdLinearY;
    case CmdRoot:
        return x ? CmdRootX : CmdRootY;
    case CmdLog:
        return x ? CmdLogX : CmdLogY;
    default:
        return which;
    }
}

// Both parameters change while `transaction` exists, so setting the two axes is grouped under one
// name built from the view's title.
void KvScatter<double, double>::setTransforms(int x, int y) {
    const std::string name = KvPrintF(Text(5079, "?%1% Set Transform"), {KvVal(Title())});
    KvTransaction transaction(name.c_str());
    SetParameter(Param_XTransform, x);
    SetParameter(Param_YTransform, y);
}

// Names an undo step after the first menu record whose command matches and which has a label,
// searching the general, X and Y menus in that order. A command with no such record, as the
// smoothing commands have none, is named after the smoothing parameter.
std::string KvScatter<double, double>::stepName(int which) const {
    for (const auto& records :
         {std::span(kGeneralMenu), std::span(kXAxisMenu), std::span(kYAxisMenu)}) {
        for (const KvMenuRecord& record : records) {
            if (record.command == which && record.labelResource != 0) {
                return Title() + ": " +
                       Text(record.labelResource, menuFallback(record.labelResource));
            }
        }
    }
    return Title() + ": " + Param_TrendSmooth;
}

int KvScatter<double, double>::Command(int which, KvCharStar sopt, int iopt1, int iopt2) {
    // Mapped first, so a general item chosen over an axis acts on that axis alone, and its undo
    // step takes the axis item's name.
    which = mapCommand(which);
    const int n = Table()->Length();
    // A command that changes a parameter is one undo step, named as its menu item.
    std::optional<KvTransaction> step;
    // These ranges rely on the order of the Cmd constants. The optional transaction stays open
    // until Command returns, so the parameter change made inside the switch falls within it.
    if ((which >= CmdLargerPoints && which <= CmdSmallerPoints) ||
        (which >= CmdLinearX && which <= CmdResetSmooth)) {
        step.emplace(stepName(which).c_str());
    }
    switch (which) {
    case CmdJitter:
        Jitter(true, iopt1);
        Jitter(false, iopt1);
        return 1;
    case CmdUnjitter:
        Unjitter(true);
        Unjitter(false);
        return 1;
    case CmdJitterX:
    case CmdJitterY:
        Jitter(which == CmdJitterX, iopt1);
        return 1;
    case CmdUnjitterX:
    case CmdUnjitterY:
        Unjitter(which == CmdUnjitterX);
        return 1;
    case CmdLargerPoints:
        // Point size steps by 0.25 and grows only while its pixel size for the table's n rows
        // stays under kMaxPointPixels. At the cap the command still reports success.
        if (rawPointPixels(pointSize_, n) < kMaxPointPixels) {
            SetParameter(Param_PointSize, pointSize_ + 0.25);
        }
        return 1;
    case CmdSmallerPoints:
        // Shrinks only while the pixel size is at least 1.
        if (rawPointPixels(pointSize_, n) >= 1) {
            SetParameter(Param_PointSize, pointSize_ - 0.25);
        }
        return 1;
    case CmdLinear:
    case CmdRoot:
    case CmdLog:
        // The offset from CmdLinear is written as the transform number, so Linear, Root and Log
        // must be consecutive commands. Here the same offset goes to both axes.
        setTransforms(which - CmdLinear, which - CmdLinear);
        return 1;
    case CmdLinearX:
    case CmdRootX:
    case CmdLogX:
        SetParameter(Param_XTransform, which - CmdLinearX);
        return 1;
    case CmdLinearY:
    case CmdRootY:
    case CmdLogY:
        SetParameter(Param_YTransform, which - CmdLinearY);
        return 1;
    case CmdLessSmooth:
        // Each step divides the smoothing by 1.5, and at or below 0.01 it is set to 0.01; e.g. 1.0
        // becomes about 0.667.
        SetParameter(Param_TrendSmooth, trendSmooth_ > 0.01 ? trendSmooth_ * 2 / 3 : 0.01);
        return 1;
    case CmdMoreSmooth:
        // Each step multiplies by 1.5 while the value is below 200/3 and sets 100 otherwise, so
        // the result never exceeds 100: 60 becomes 90, and 70 becomes 100.
        SetParameter(Param_TrendSmooth, trendSmooth_ < 200.0 / 3 ? trendSmooth_ * 1.5 : 100.0);
        return 1;
    case CmdResetSmooth:
        SetParameter(Param_TrendSmooth, 1.0);
        return 1;
    default:
        return KvBaseView::Command(which, sopt, iopt1, iopt2);
    }
}

// With full set, the Y-axis items come first and then the X-axis items, each followed by a
// separator. The general items and then the base view's items are added in every case.
void KvScatter<double, double>::BuildMenu(KvMenu& menu, bool full) {
    if (full) {
        MenuAdd(menu, kYAxisMenu, static_cast<int>(std::size(kYAxisMenu)));
        menu.AddSeparator();
        MenuAdd(menu, kXAxisMenu, static_cast<int>(std::size(kXAxisMenu)));
        menu.AddSeparator();
    }
    MenuAdd(menu, kGeneralMenu, static_cast<int>(std::size(kGeneralMenu)));
    KvBaseView::BuildMenu(menu, full);
}

void KvScatter<double, double>::UpdateMenuItem(int id, KvMenu& menu) {
    const int x = MouseX();
    const int y = MouseY();
    // The mouse position picks the axis: left of the plot and not below its bottom is the Y axis,
    // and below it and not left of it is the X axis. The corner and the plot itself are none.
    // currentAxis_ stays set, and a later Command reads it through mapCommand.
    if (x < plotLeft && y <= plotBottom) {
        currentAxis_ = Axis::Y;
    } else if (y > plotBottom && x >= plotLeft) {
        currentAxis_ = Axis::X;
    } else {
        currentAxis_ = Axis::None;
    }
    const int label = axisLabel(menu.LabelOf(id), currentAxis_);
    const char* fallback = menuFallback(label);
    // A label without fallback text is not one of this view's items, so the base view updates it.
    if (!fallback) {
        KvBaseView::UpdateMenuItem(id, menu);
        return;
    }
    menu.SetText(id, Text(label, fallback));
    // Transform items carry a check mark for the transform in force.
    const int which = mapCommand(id);
    // A general transform item is checked only when both axes use that transform. An axis item is
    // checked against its own axis alone.
    if (which >= CmdLinear && which <= CmdLog) {
        menu.Check(id, xTransform_ == which - CmdLinear && yTransform_ == which - CmdLinear);
    } else if (which >= CmdLinearX && which <= CmdLogX) {
        menu.Check(id, xTransform_ == which - CmdLinearX);
    } else if (which >= CmdLinearY && which <= CmdLogY) {
        menu.Check(id, yTransform_ == which - CmdLinearY);
    }
}
