// The OrrelLib description against the library as published: every interface, member, id,
// kind, parameter list and help text, written out literally so that any drift in the
// description fails here.
#include "platform/typelib/OrrelLib.h"

#include "platform/typelib/OrrelGuids.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Checks the library description that OrrelLib() returns against literal tables. kInterfaces gives
// each interface's own members in slot order, and kEnums gives every enumeration in library order.
// ParamsText turns a member's parameter list back into IDL-style text, so each signature compares
// as one string. Further tests look entries up by name, IID, id and kind through FindInterface,
// FindEnum, Find and IdOf; cross-check flags, coclasses and identifiers; and compare the flattened
// views from OrrelDispatchInterface with base chains built from the same library. G, P and M are
// one-letter aliases that keep each table row short.
constexpr MemberKind G = MemberKind::PropGet;
constexpr MemberKind P = MemberKind::PropPut;
constexpr MemberKind M = MemberKind::Method;

// One row per vtable slot. A property's get and put are two rows with the same id and different
// kinds, and the row's position in its list is the slot index it is compared against.
struct ExpectedMember {
    // Ids range from small positive dispids such as 37, through negative ones such as -4, -512 and
    // -523, to high ones such as 0x60010000, and are compared exactly.
    DISPID id;
    MemberKind kind;
    const char* name;
    // An empty string stands for a member with no parameters, because ParamsText returns an empty
    // string for an empty list.
    const char* params; // as IDL writes them
    // Empty where the member carries no help text; otherwise compared character for character,
    // including the curly quotes stored as UTF-8 in this source.
    const char* help;
};

// Lists only the members an interface declares itself, not inherited ones; the flattened dispatch
// test rebuilds derived views by joining these lists along the base chain.
struct ExpectedInterface {
    const char* name;
    std::vector<ExpectedMember> members;
};

// Interfaces are looked up by name, so the order of entries here does not matter, but the member
// order inside each entry does. IKvEventSource has no entry because it is dispatch-only and must
// have no members. Some properties list the put before the get (Font, RangeY, RangeZ, EasterEgg,
// Precision3D, Mouse3D), and IKv3D's Is3D has only a get. IKvView3 repeats IKvView's Vu methods
// with 0x6002xxxx ids, and its VuPutFieldXorY is 0x60020039 while IKvView2's is 0x60020013. These
// values are pinned as written.
const std::vector<ExpectedInterface> kInterfaces = {
    {"IKvView",
     {
         {0x60010000, M, "VuTableCount", "[out, retval] long* pVal", ""},
         {0x60010001, M, "VuFieldCount", "[in] long lTableIdx, [out, retval] long* pVal", ""},
         {0x60010002, M, "VuGet_TableName", "[in] long lTableIdx, [out, retval] BSTR* pVal", ""},
         {0x60010003, M, "VuPut_TableName", "[in] long lTableIdx, [in] BSTR pVal", ""},
         {0x60010004, M, "VuGet_FieldName",
          "[in] long lTableIdx, [in] long lFieldIdx, [out, retval] BSTR* pVal", ""},
         {0x60010005, M, "VuPut_FieldName",
          "[in] long lTableIdx, [in] long lFieldIdx, [in] BSTR pVal", ""},
         {0x60010006, M, "VuManufacture", "", ""},
         {0x60010007, M, "VuAllowed",
          "[out] long* pTableCt, [out] long* pXSelect, [out] long* pYSelect", ""},
         {0x60010008, M, "VuUse", "[out, retval] BSTR* pVal", ""},
         {0x60010009, M, "VuTypes", "[out, retval] long* lTypes", ""},
         {0x6001000A, M, "VuPPgUp", "[in] IUnknown* pCWindow", ""},
         {0x6001000B, M, "VuGetFieldXorY",
          "[in] long lTableIdx, [in] long lFieldIdx, [out, retval] long* pVal", ""},
         {0x6001000C, M, "VuPPgDown", "", ""},
         {37, G, "ColorBy", "[out, retval] BSTR* pVal",
          "“table field [table field] ...” colored by"},
         {37, P, "ColorBy", "[in] BSTR newVal", "“table field [table field] ...” colored by"},
         {38, G, "ColorScale", "[out, retval] KvColorScaleEnum* pVal", "Color scale"},
         {38, P, "ColorScale", "[in] KvColorScaleEnum newVal", "Color scale"},
         {48, G, "Files", "[out, retval] BSTR* pVal", "File names loaded"},
         {48, P, "Files", "[in] BSTR newVal", "File names loaded"},
         {112, G, "ContinuousIndicate", "[out, retval] VARIANT_BOOL* pVal",
          "Continuous indicate: 1 if on, 0 if off"},
         {112, P, "ContinuousIndicate", "[in] VARIANT_BOOL newVal",
          "Continuous indicate: 1 if on, 0 if off"},
         {85, G, "ForegroundColor", "[out, retval] BSTR* pVal",
          "Foreground color as string 0xRRGGBB"},
         {85, P, "ForegroundColor", "[in] BSTR newVal", "Foreground color as string 0xRRGGBB"},
         {86, G, "BackgroundColor", "[out, retval] BSTR* pVal",
          "Background color as string 0xRRGGBB"},
         {86, P, "BackgroundColor", "[in] BSTR newVal", "Background color as string 0xRRGGBB"},
         {87, G, "Background2Color", "[out, retval] BSTR* pVal",
          "Background2 color as string 0xRRGGBB"},
         {87, P, "Background2Color", "[in] BSTR newVal", "Background2 color as string 0xRRGGBB"},
         {88, G, "SelectedColor", "[out, retval] BSTR* pVal", "SELECTED color as string 0xRRGGBB"},
         {88, P, "SelectedColor", "[in] BSTR newVal", "SELECTED color as string 0xRRGGBB"},
         {89, G, "UnselectedColor", "[out, retval] BSTR* pVal",
          "UNSELECTED color as string 0xRRGGBB"},
         {89, P, "UnselectedColor", "[in] BSTR newVal", "UNSELECTED color as string 0xRRGGBB"},
         {90, G, "OverlayColor", "[out, retval] BSTR* pVal", "OVERLAY color as string 0xRRGGBB"},
         {90, P, "OverlayColor", "[in] BSTR newVal", "OVERLAY color as string 0xRRGGBB"},
         {91, G, "SelectorColor", "[out, retval] BSTR* pVal", "SELECTOR color as string 0xRRGGBB"},
         {91, P, "SelectorColor", "[in] BSTR newVal", "SELECTOR color as string 0xRRGGBB"},
         {92, G, "LabelColor", "[out, retval] BSTR* pVal", "LABEL color as string 0xRRGGBB"},
         {92, P, "LabelColor", "[in] BSTR newVal", "LABEL color as string 0xRRGGBB"},
         {113, M, "Command", "[in] long which, [in] BSTR sopt, [in] long iopt1, [in] long iopt2",
          "Invoke a method on the component"},
     }},
    {"IKvView2",
     {
         {232, G, "OverplotColor", "[out, retval] BSTR* pVal", "Overplot color as string 0xRRGGBB"},
         {232, P, "OverplotColor", "[in] BSTR newVal", "Overplot color as string 0xRRGGBB"},
         {233, G, "MissingColor", "[out, retval] BSTR* pVal",
          "Missing data color as string 0xRRGGBB"},
         {233, P, "MissingColor", "[in] BSTR newVal", "Missing data color as string 0xRRGGBB"},
         {260, G, "ShineColor", "[out, retval] BSTR* pVal",
          "Embossed shine color as string 0xRRGGBB"},
         {260, P, "ShineColor", "[in] BSTR newVal", "Embossed shine color as string 0xRRGGBB"},
         {261, G, "ShadowColor", "[out, retval] BSTR* pVal",
          "Embossed shadow color as string 0xRRGGBB"},
         {261, P, "ShadowColor", "[in] BSTR newVal", "Embossed shadow color as string 0xRRGGBB"},
         {262, G, "BorderColor", "[out, retval] BSTR* pVal",
          "Data border color (contrasting with color scale) as string 0xRRGGBB"},
         {262, P, "BorderColor", "[in] BSTR newVal",
          "Data border color (contrasting with color scale) as string 0xRRGGBB"},
         {263, G, "GoalLineColor", "[out, retval] BSTR* pVal",
          "Goal line color as string 0xRRGGBB"},
         {263, P, "GoalLineColor", "[in] BSTR newVal", "Goal line color as string 0xRRGGBB"},
         {207, M, "ItemsAt",
          "[in] long xPos, [in] long yPos, [out, retval] IKvDataItems** dataItems",
          "Determine the data items at the passed point."},
         {255, G, "SelOpPrimary", "[out, retval] KvSelectionOpEnum* pVal",
          "Primary selection mode"},
         {255, P, "SelOpPrimary", "[in] KvSelectionOpEnum newVal", "Primary selection mode"},
         {256, G, "SelOpSecondary", "[out, retval] KvSelectionOpEnum* pVal",
          "Secondary selection mode"},
         {256, P, "SelOpSecondary", "[in] KvSelectionOpEnum newVal", "Secondary selection mode"},
         {257, G, "SelectorShape", "[out, retval] KvSelectorShapeEnum* pVal", "Selector shape"},
         {257, P, "SelectorShape", "[in] KvSelectorShapeEnum newVal", "Selector shape"},
         {0x60020013, M, "VuPutFieldXorY",
          "[in] long lTableIdx, [in] long lFieldIdx, [in] long pVal", ""},
     }},
    {"IKvView3",
     {
         {0x60020000, M, "VuTableCount", "[out, retval] long* pVal", ""},
         {0x60020001, M, "VuFieldCount", "[in] long lTableIdx, [out, retval] long* pVal", ""},
         {0x60020002, M, "VuGet_TableName", "[in] long lTableIdx, [out, retval] BSTR* pVal", ""},
         {0x60020003, M, "VuPut_TableName", "[in] long lTableIdx, [in] BSTR pVal", ""},
         {0x60020004, M, "VuGet_FieldName",
          "[in] long lTableIdx, [in] long lFieldIdx, [out, retval] BSTR* pVal", ""},
         {0x60020005, M, "VuPut_FieldName",
          "[in] long lTableIdx, [in] long lFieldIdx, [in] BSTR pVal", ""},
         {0x60020006, M, "VuManufacture", "", ""},
         {0x60020007, M, "VuAllowed",
          "[out] long* pTableCt, [out] long* pXSelect, [out] long* pYSelect", ""},
         {0x60020008, M, "VuUse", "[out, retval] BSTR* pVal", ""},
         {0x60020009, M, "VuTypes", "[out, retval] long* lTypes", ""},
         {0x6002000A, M, "VuPPgUp", "[in] IUnknown* pCWindow", ""},
         {0x6002000B, M, "VuGetFieldXorY",
          "[in] long lTableIdx, [in] long lFieldIdx, [out, retval] long* pVal", ""},
         {0x6002000C, M, "VuPPgDown", "", ""},
         {37, G, "ColorBy", "[out, retval] BSTR* pVal",
          "“table field [table field] ...” colored by"},
         {37, P, "ColorBy", "[in] BSTR newVal", "“table field [table field] ...” colored by"},
         {38, G, "ColorScale", "[out, retval] KvColorScaleEnum* pVal", "Color scale"},
         {38, P, "ColorScale", "[in] KvColorScaleEnum newVal", "Color scale"},
         {48, G, "Files", "[out, retval] BSTR* pVal", "File names loaded"},
         {48, P, "Files", "[in] BSTR newVal", "File names loaded"},
         {112, G, "ContinuousIndicate", "[out, retval] VARIANT_BOOL* pVal",
          "Continuous indicate: 1 if on, 0 if off"},
         {112, P, "ContinuousIndicate", "[in] VARIANT_BOOL newVal",
          "Continuous indicate: 1 if on, 0 if off"},
         {85, G, "ForegroundColor", "[out, retval] BSTR* pVal",
          "Foreground color as string 0xRRGGBB"},
         {85, P, "ForegroundColor", "[in] BSTR newVal", "Foreground color as string 0xRRGGBB"},
         {86, G, "BackgroundColor", "[out, retval] BSTR* pVal",
          "Background color as string 0xRRGGBB"},
         {86, P, "BackgroundColor", "[in] BSTR newVal", "Background color as string 0xRRGGBB"},
         {87, G, "Background2Color", "[out, retval] BSTR* pVal",
          "Background2 color as string 0xRRGGBB"},
         {87, P, "Background2Color", "[in] BSTR newVal", "Background2 color as string 0xRRGGBB"},
         {88, G, "SelectedColor", "[out, retval] BSTR* pVal", "SELECTED color as string 0xRRGGBB"},
         {88, P, "SelectedColor", "[in] BSTR newVal", "SELECTED color as string 0xRRGGBB"},
         {89, G, "UnselectedColor", "[out, retval] BSTR* pVal",
          "UNSELECTED color as string 0xRRGGBB"},
         {89, P, "UnselectedColor", "[in] BSTR newVal", "UNSELECTED color as string 0xRRGGBB"},
         {90, G, "OverlayColor", "[out, retval] BSTR* pVal", "OVERLAY color as string 0xRRGGBB"},
         {90, P, "OverlayColor", "[in] BSTR newVal", "OVERLAY color as string 0xRRGGBB"},
         {91, G, "SelectorColor", "[out, retval] BSTR* pVal", "SELECTOR color as string 0xRRGGBB"},
         {91, P, "SelectorColor", "[in] BSTR newVal", "SELECTOR color as string 0xRRGGBB"},
         {92, G, "LabelColor", "[out, retval] BSTR* pVal", "LABEL color as string 0xRRGGBB"},
         {92, P, "LabelColor", "[in] BSTR newVal", "LABEL color as string 0xRRGGBB"},
         {113, M, "Command", "[in] long which, [in] BSTR sopt, [in] long iopt1, [in] long iopt2",
          "Invoke a method on the component"},
         {232, G, "OverplotColor", "[out, retval] BSTR* pVal", "Overplot color as string 0xRRGGBB"},
         {232, P, "OverplotColor", "[in] BSTR newVal", "Overplot color as string 0xRRGGBB"},
         {233, G, "MissingColor", "[out, retval] BSTR* pVal",
          "Missing data color as string 0xRRGGBB"},
         {233, P, "MissingColor", "[in] BSTR newVal", "Missing data color as string 0xRRGGBB"},
         {260, G, "ShineColor", "[out, retval] BSTR* pVal",
          "Embossed shine color as string 0xRRGGBB"},
         {260, P, "ShineColor", "[in] BSTR newVal", "Embossed shine color as string 0xRRGGBB"},
         {261, G, "ShadowColor", "[out, retval] BSTR* pVal",
          "Embossed shadow color as string 0xRRGGBB"},
         {261, P, "ShadowColor", "[in] BSTR newVal", "Embossed shadow color as string 0xRRGGBB"},
         {262, G, "BorderColor", "[out, retval] BSTR* pVal",
          "Data border color (contrasting with color scale) as string 0xRRGGBB"},
         {262, P, "BorderColor", "[in] BSTR newVal",
          "Data border color (contrasting with color scale) as string 0xRRGGBB"},
         {263, G, "GoalLineColor", "[out, retval] BSTR* pVal",
          "Goal line color as string 0xRRGGBB"},
         {263, P, "GoalLineColor", "[in] BSTR newVal", "Goal line color as string 0xRRGGBB"},
         {207, M, "ItemsAt",
          "[in] long xPos, [in] long yPos, [out, retval] IKvDataItems** dataItems",
          "Determine the data items at the passed point."},
         {255, G, "SelOpPrimary", "[out, retval] KvSelectionOpEnum* pVal",
          "Primary selection mode"},
         {255, P, "SelOpPrimary", "[in] KvSelectionOpEnum newVal", "Primary selection mode"},
         {256, G, "SelOpSecondary", "[out, retval] KvSelectionOpEnum* pVal",
          "Secondary selection mode"},
         {256, P, "SelOpSecondary", "[in] KvSelectionOpEnum newVal", "Secondary selection mode"},
         {257, G, "SelectorShape", "[out, retval] KvSelectorShapeEnum* pVal", "Selector shape"},
         {257, P, "SelectorShape", "[in] KvSelectorShapeEnum newVal", "Selector shape"},
         {0x60020039, M, "VuPutFieldXorY",
          "[in] long lTableIdx, [in] long lFieldIdx, [in] long pVal", ""},
         {307, G, "HoverIndicate", "[out, retval] VARIANT_BOOL* pVal",
          "Hover indicate: 1 if on, 0 if off"},
         {307, P, "HoverIndicate", "[in] VARIANT_BOOL newVal", "Hover indicate: 1 if on, 0 if off"},
         {308, G, "HoverLocate", "[out, retval] VARIANT_BOOL* pVal",
          "Hover locate: 1 if on, 0 if off"},
         {308, P, "HoverLocate", "[in] VARIANT_BOOL newVal", "Hover locate: 1 if on, 0 if off"},
         {309, G, "ContinuousLocate", "[out, retval] VARIANT_BOOL* pVal",
          "Continuous locate: 1 if on, 0 if off"},
         {309, P, "ContinuousLocate", "[in] VARIANT_BOOL newVal",
          "Continuous locate: 1 if on, 0 if off"},
         {310, G, "FlickerFreeDrawing", "[out, retval] VARIANT_BOOL* pVal",
          "Flicker free drawing: 1 if on, 0 if off"},
         {310, P, "FlickerFreeDrawing", "[in] VARIANT_BOOL newVal",
          "Flicker free drawing: 1 if on, 0 if off"},
         {58, M, "SelectAll", "", "Selects all visible items of table(s) shown by this view."},
         {59, M, "SelectNone", "", "Unselects all items in the table(s) shown by this view."},
         {60, M, "DeleteUnselected", "",
          "Removes the unselected items from table(s) shown by this view."},
         {61, M, "RestoreDeleted", "",
          "Restores all previously deleted items in table(s) shown by this view.."},
         {285, M, "ToggleSelected", "",
          "Toggle all visible/selected states of table(s) shown by this view."},
         {315, G, "HelpFileName", "[out, retval] BSTR* pVal", "Name or path to help file"},
         {315, P, "HelpFileName", "[in] BSTR newVal", "Name or path to help file"},
         {316, G, "TableDeleteUI", "[out, retval] VARIANT_BOOL* pVal",
          "Show the property page buttons for removing data?  (Global)"},
         {316, P, "TableDeleteUI", "[in] VARIANT_BOOL newVal",
          "Show the property page buttons for removing data?  (Global)"},
     }},
    {"IKvView4",
     {
         {325, G, "MissingLabel", "[out, retval] BSTR* pVal", "String to show for missing data"},
         {325, P, "MissingLabel", "[in] BSTR newVal", "String to show for missing data"},
         {326, G, "GraphicsStyle", "[out, retval] KvGraphicsStyle* pVal",
          "Style of graphics:  flat or 3Dish"},
         {326, P, "GraphicsStyle", "[in] KvGraphicsStyle newVal",
          "Style of graphics:  flat or 3Dish"},
         {327, G, "ShowMissing", "[out, retval] VARIANT_BOOL* pVal",
          "Whether to show missing data"},
         {327, P, "ShowMissing", "[in] VARIANT_BOOL newVal", "String to show for missing data"},
     }},
    {"IKvDataItems",
     {
         {203, M, "TableName", "[out, retval] BSTR* TableName",
          "Returns the table name of the indexes."},
         {204, M, "FirstIndex", "[out, retval] long* index",
          "Returns the first index in the collection."},
         {205, M, "GetEnum", "[out, retval] IUnknown** enumerator",
          "Returns an enumerator of the field indexes."},
         {0, G, "Item", "[in] long index, [out, retval] long* pVal",
          "Given an collection index, returns a field index."},
         {206, G, "Count", "[out, retval] long* pVal",
          "Returns the number of indexes in the collection."},
         {-4, G, "_NewEnum", "[out, retval] IUnknown** pVal", ""},
     }},
    {"IKvPicture",
     {
         {-523, G, "Picture", "[out, retval] IPictureDisp** pVal",
          "Returns IPictureDisp object containing view image"},
         {-523, P, "Picture", "[in] IPictureDisp* newVal",
          "Returns IPictureDisp object containing view image"},
     }},
    {"IKvDataBrowser",
     {
         {323, G, "BrowserScript", "[out, retval] BSTR* pVal",
          "Database connection specs to restore"},
         {323, P, "BrowserScript", "[in] BSTR newVal", "Database connection specs to restore"},
         {324, G, "BrowserComponent", "[out, retval] BSTR* pVal",
          "ProgID of custom database connection component"},
         {324, P, "BrowserComponent", "[in] BSTR newVal",
          "ProgID of custom database connection component"},
     }},
    {"IKvScatterPlot",
     {
         {-512, P, "Font", "[in] IFontDisp* newVal", ""},
         {-512, G, "Font", "[out, retval] IFontDisp** pVal", ""},
         {-515, G, "Window", "[out, retval] long* pVal", ""},
         {37, G, "ColorBy", "[out, retval] BSTR* pVal",
          "“table field [table field, helpcontext(IDH_STOCK)] ...” colored by"},
         {37, P, "ColorBy", "[in] BSTR newVal",
          "“table field [table field, helpcontext(IDH_STOCK)] ...” colored by"},
         {38, G, "ColorScale", "[out, retval] KvColorScaleEnum* pVal", "Color scale"},
         {38, P, "ColorScale", "[in] KvColorScaleEnum newVal", "Color scale"},
         {48, G, "Files", "[out, retval] BSTR* pVal", "File names loaded"},
         {48, P, "Files", "[in] BSTR newVal", "File names loaded"},
         {112, G, "ContinuousIndicate", "[out, retval] VARIANT_BOOL* pVal",
          "Continuous indicate: 1 if on, 0 if off"},
         {112, P, "ContinuousIndicate", "[in] VARIANT_BOOL newVal",
          "Continuous indicate: 1 if on, 0 if off"},
         {1, G, "Data", "[out, retval] BSTR* pVal", "Table field1 field2 ... being displayed"},
         {1, P, "Data", "[in] BSTR newVal", "Table field1 field2 ... being displayed"},
         {57, G, "ShowUnselected", "[out, retval] VARIANT_BOOL* pVal",
          "Show unselected as gray; else omit"},
         {57, P, "ShowUnselected", "[in] VARIANT_BOOL newVal",
          "Show unselected as gray; else omit"},
         {76, G, "HighlightedSize", "[out, retval] short* pVal",
          "Increase highlighted point size by:  >0"},
         {76, P, "HighlightedSize", "[in] short newVal", "Increase highlighted point size by:  >0"},
         {77, G, "TrendLine", "[out, retval] KvTrendEnum* pVal",
          "Type of trend line:  none, linear, local"},
         {77, P, "TrendLine", "[in] KvTrendEnum newVal",
          "Type of trend line:  none, linear, local"},
         {78, G, "TrendSmooth", "[out, retval] double* pVal", "Smoothing of local trend line:  >0"},
         {78, P, "TrendSmooth", "[in] double newVal", "Smoothing of local trend line:  >0"},
         {79, G, "XJitters", "[out, retval] short* pVal", "Number of jitters applied to X axis"},
         {79, P, "XJitters", "[in] short newVal", "Number of jitters applied to X axis"},
         {80, G, "YJitters", "[out, retval] short* pVal", "Number of jitters applied to Y axis"},
         {80, P, "YJitters", "[in] short newVal", "Number of jitters applied to Y axis"},
         {82, G, "PointSize", "[out, retval] double* pVal", "Point size:  >0"},
         {82, P, "PointSize", "[in] double newVal", "Point size:  >0"},
         {83, G, "XTransform", "[out, retval] KvTransformEnum* pVal",
          "Transform X axis:  linear(0), root(1), log(2)"},
         {83, P, "XTransform", "[in] KvTransformEnum newVal",
          "Transform X axis:  linear(0), root(1), log(2)"},
         {84, G, "YTransform", "[out, retval] KvTransformEnum* pVal",
          "Transform Y axis:  linear(0), root(1), log(2)"},
         {84, P, "YTransform", "[in] KvTransformEnum newVal",
          "Transform Y axis:  linear(0), root(1), log(2)"},
         {81, M, "Jitter", "[in] KvJitterEnum which",
          "Jitter:  none (0), X axis (1), Y axis (2), both X & Y (3)"},
         {39, G, "ZoomScale", "[out, retval] double* pVal", "Zoom scale factor"},
         {39, P, "ZoomScale", "[in] double newVal", "Zoom scale factor"},
         {40, G, "PanX", "[out, retval] long* pVal", "X offset"},
         {40, P, "PanX", "[in] long newVal", "X offset"},
         {41, G, "PanY", "[out, retval] long* pVal", "Y offset"},
         {41, P, "PanY", "[in] long newVal", "Y offset"},
     }},
    {"IKvScatterPlot2",
     {
         {1008, G, "LinkedScaling", "[out, retval] VARIANT_BOOL* pVal",
          "Are X and Y scaling linked?"},
         {1008, P, "LinkedScaling", "[in] VARIANT_BOOL newVal", "Are X and Y scaling linked?"},
         {252, G, "ZoomXScale", "[out, retval] double* pVal", "X zoom scale factor"},
         {252, P, "ZoomXScale", "[in] double newVal", "X zoom scale factor"},
         {253, G, "ZoomYScale", "[out, retval] double* pVal", "Y zoom scale factor"},
         {253, P, "ZoomYScale", "[in] double newVal", "Y zoom scale factor"},
         {1009, G, "XCategoryOrdering", "[out, retval] BSTR* pVal",
          "Order of categories in X axis categorical field"},
         {1009, P, "XCategoryOrdering", "[in] BSTR newVal",
          "Order of categories in X axis categorical field"},
         {1010, G, "YCategoryOrdering", "[out, retval] BSTR* pVal",
          "Order of categories in Y axis categorical field"},
         {1010, P, "YCategoryOrdering", "[in] BSTR newVal",
          "Order of categories in Y axis categorical field"},
         {1011, G, "GlyphSizeField", "[out, retval] BSTR* pVal",
          "Field whose values determine the size of glyphs"},
         {1011, P, "GlyphSizeField", "[in] BSTR newVal",
          "Field whose values determine the size of glyphs"},
         {1012, G, "GlyphStyleField", "[out, retval] BSTR* pVal",
          "Field whose values determine the style of glyphs"},
         {1012, P, "GlyphStyleField", "[in] BSTR newVal",
          "Field whose values determine the style of glyphs"},
         {1013, M, "CategoryNames", "[in] KvAxisEnum axis, [in] VARIANT* aryNames",
          "Retrieve SafeArray of category values for a categorical field"},
         {1014, M, "CategoryOrdering", "[in] KvAxisEnum axis, [in] VARIANT* aryOrdering",
          "Set ordering of categories for a categorical field"},
     }},
    {"IKvTimeTable",
     {
         {-512, P, "Font", "[in] IFontDisp* newVal", ""},
         {-512, G, "Font", "[out, retval] IFontDisp** pVal", ""},
         {-515, G, "Window", "[out, retval] long* pVal", ""},
         {37, G, "ColorBy", "[out, retval] BSTR* pVal",
          "“table field [table field, helpcontext(IDH_STOCK)] ...” colored by"},
         {37, P, "ColorBy", "[in] BSTR newVal",
          "“table field [table field, helpcontext(IDH_STOCK)] ...” colored by"},
         {38, G, "ColorScale", "[out, retval] KvColorScaleEnum* pVal", "Color scale"},
         {38, P, "ColorScale", "[in] KvColorScaleEnum newVal", "Color scale"},
         {48, G, "Files", "[out, retval] BSTR* pVal", "File names loaded"},
         {48, P, "Files", "[in] BSTR newVal", "File names loaded"},
         {112, G, "ContinuousIndicate", "[out, retval] VARIANT_BOOL* pVal",
          "Continuous indicate: 1 if on, 0 if off"},
         {112, P, "ContinuousIndicate", "[in] VARIANT_BOOL newVal",
          "Continuous indicate: 1 if on, 0 if off"},
         {1, G, "Data", "[out, retval] BSTR* pVal",
          "“Table fieldx fieldy” being displayed; fieldx must be numeric"},
         {1, P, "Data", "[in] BSTR newVal",
          "“Table fieldx fieldy” being displayed; fieldx must be numeric"},
         {57, G, "ShowUnselected", "[out, retval] VARIANT_BOOL* pVal",
          "Show unselected as gray (1); else omit (0)"},
         {57, P, "ShowUnselected", "[in] VARIANT_BOOL newVal",
          "Show unselected as gray (1); else omit (0)"},
         {94, G, "AsAngles", "[out, retval] VARIANT_BOOL* pVal", "Enable angle coding"},
         {94, P, "AsAngles", "[in] VARIANT_BOOL newVal", "Enable angle coding"},
         {95, G, "FilledDurations", "[out, retval] VARIANT_BOOL* pVal", "Fill durations"},
         {95, P, "FilledDurations", "[in] VARIANT_BOOL newVal", "Fill durations"},
         {96, M, "ShowGroup", "[in] long which", "Show group with index"},
         {97, M, "HideGroup", "[in] long which", "Hide group with index"},
         {98, M, "PointsDefault", "", "Return to default size"},
         {99, M, "PointsLarger", "", "Make glyphs larger"},
         {100, M, "PointsSmaller", "", "Make glyphs smaller"},
         {101, G, "PointsSize", "[out, retval] double* pVal", "Size of points; 1.0 is default"},
         {101, P, "PointsSize", "[in] double newVal", "Size of points; 1.0 is default"},
         {106, G, "GroupVisibility", "[out, retval] BSTR* pVal", "Visibility by group name"},
         {106, P, "GroupVisibility", "[in] BSTR newVal", "Visibility by group name"},
         {102, G, "Group", "[out, retval] BSTR* pVal", "Field defining groups"},
         {102, P, "Group", "[in] BSTR newVal", "Field defining groups"},
         {103, G, "Size", "[out, retval] BSTR* pVal", "Field defining size"},
         {103, P, "Size", "[in] BSTR newVal", "Field defining size"},
         {104, G, "GlyphAngle", "[out, retval] BSTR* pVal", "Field defining glyph angle"},
         {104, P, "GlyphAngle", "[in] BSTR newVal", "Field defining glyph angle"},
         {105, G, "Duration", "[out, retval] BSTR* pVal", "Field defining duration"},
         {105, P, "Duration", "[in] BSTR newVal", "Field defining duration"},
         {39, G, "ZoomScale", "[out, retval] double* pVal", "Zoom scale factor"},
         {39, P, "ZoomScale", "[in] double newVal", "Zoom scale factor"},
         {40, G, "PanX", "[out, retval] long* pVal", "X offset"},
         {40, P, "PanX", "[in] long newVal", "X offset"},
         {41, G, "PanY", "[out, retval] long* pVal", "Y offset"},
         {41, P, "PanY", "[in] long newVal", "Y offset"},
     }},
    {"IKvTessera",
     {
         {-512, P, "Font", "[in] IFontDisp* newVal", ""},
         {-512, G, "Font", "[out, retval] IFontDisp** pVal", ""},
         {-515, G, "Window", "[out, retval] long* pVal", ""},
         {37, G, "ColorBy", "[out, retval] BSTR* pVal",
          "“table field [table field, helpcontext(IDH_STOCK)] ...” colored by"},
         {37, P, "ColorBy", "[in] BSTR newVal",
          "“table field [table field, helpcontext(IDH_STOCK)] ...” colored by"},
         {38, G, "ColorScale", "[out, retval] KvColorScaleEnum* pVal", "Color scale"},
         {38, P, "ColorScale", "[in] KvColorScaleEnum newVal", "Color scale"},
         {48, G, "Files", "[out, retval] BSTR* pVal", "File names loaded"},
         {48, P, "Files", "[in] BSTR newVal", "File names loaded"},
         {112, G, "ContinuousIndicate", "[out, retval] VARIANT_BOOL* pVal",
          "Continuous indicate: 1 if on, 0 if off"},
         {112, P, "ContinuousIndicate", "[in] VARIANT_BOOL newVal",
          "Continuous indicate: 1 if on, 0 if off"},
         {1, G, "Data", "[out, retval] BSTR* pVal", "“Table fieldx fieldy” being displayed"},
         {1, P, "Data", "[in] BSTR newVal", "“Table fieldx fieldy” being displayed"},
         {57, G, "ShowUnselected", "[out, retval] VARIANT_BOOL* pVal",
          "Show unselected as gray; else omit"},
         {57, P, "ShowUnselected", "[in] VARIANT_BOOL newVal",
          "Show unselected as gray; else omit"},
         {1004, G, "ShowGrid", "[out, retval] VARIANT_BOOL* pVal", "Show grid under data"},
         {1004, P, "ShowGrid", "[in] VARIANT_BOOL newVal", "Show grid under data"},
         {1003, G, "DisplayMethod", "[out, retval] KvTesseraDisplayEnum* pVal",
          "Display as bubbles, blocks, sideblocks, 3D surface"},
         {1003, P, "DisplayMethod", "[in] KvTesseraDisplayEnum newVal",
          "Display as bubbles, blocks, sideblocks, 3D surface"},
         {1002, G, "ColumnOrder", "[out, retval] KvBarOrderEnum* pVal",
          "Sort columns:  Original, label, size, cluster"},
         {1002, P, "ColumnOrder", "[in] KvBarOrderEnum newVal",
          "Sort columns:  Original, label, size, cluster"},
         {1001, G, "RowOrder", "[out, retval] KvBarOrderEnum* pVal",
          "Order rows:  Original, label, size, cluster"},
         {1001, P, "RowOrder", "[in] KvBarOrderEnum newVal",
          "Order rows:  Original, label, size, cluster"},
         {284, G, "ThreeD", "[out, retval] VARIANT_BOOL* pVal", "Display in 3D; else 2D"},
         {284, P, "ThreeD", "[in] VARIANT_BOOL newVal", "Display in 3D; else 2D"},
         {7, G, "WeightBy", "[out, retval] BSTR* pVal", "“field” to weight by"},
         {7, P, "WeightBy", "[in] BSTR newVal", "“field” to weight by"},
         {1006, G, "CustomRowOrder", "[out, retval] BSTR* pVal", "persist custom row order"},
         {1006, P, "CustomRowOrder", "[in] BSTR newVal", "persist custom row order"},
         {1007, G, "CustomColumnOrder", "[out, retval] BSTR* pVal", "persist custom row order"},
         {1007, P, "CustomColumnOrder", "[in] BSTR newVal", "persist custom row order"},
         {1005, M, "ColorByWeight", "", "color by aggregated weighting field"},
         {39, G, "ZoomScale", "[out, retval] double* pVal", "Zoom scale factor"},
         {39, P, "ZoomScale", "[in] double newVal", "Zoom scale factor"},
         {40, G, "PanX", "[out, retval] long* pVal", "X offset"},
         {40, P, "PanX", "[in] long newVal", "X offset"},
         {41, G, "PanY", "[out, retval] long* pVal", "Y offset"},
         {41, P, "PanY", "[in] long newVal", "Y offset"},
     }},
    {"IKvTessera2",
     {
         {306, G, "PoolWeights", "[out, retval] VARIANT_BOOL* pVal",
          "Sum negative & positive weights"},
         {306, P, "PoolWeights", "[in] VARIANT_BOOL newVal", "Sum negative & positive weights"},
     }},
    {"IKv3D",
     {
         {148, G, "Is3D", "[out, retval] VARIANT_BOOL* pVal", "is 3D?"},
         {146, G, "Projection", "[out, retval] Kv3DProjectionEnum* pVal", "3D projection"},
         {146, P, "Projection", "[in] Kv3DProjectionEnum newVal", "3D projection"},
         {147, G, "BackWalls", "[out, retval] VARIANT_BOOL* pVal", "3D: Show back walls"},
         {147, P, "BackWalls", "[in] VARIANT_BOOL newVal", "3D: Show back walls"},
         {137, G, "Transparent", "[out, retval] VARIANT_BOOL* pVal", "3D: Draw transparent"},
         {137, P, "Transparent", "[in] VARIANT_BOOL newVal", "3D: Draw transparent"},
         {138, G, "ColorUnselected", "[out, retval] VARIANT_BOOL* pVal",
          "3D: Unselected as color; otherwise gray"},
         {138, P, "ColorUnselected", "[in] VARIANT_BOOL newVal",
          "3D: Unselected as color; otherwise gray"},
         {139, G, "Alpha", "[out, retval] double* pVal", "3D: Default Alpha for transparents"},
         {139, P, "Alpha", "[in] double newVal", "3D: Default Alpha for transparents"},
         {140, G, "ScaleFactor", "[out, retval] double* pVal", "3D zoom scale factor"},
         {140, P, "ScaleFactor", "[in] double newVal", "3D zoom scale factor"},
         {141, G, "TranslateX", "[out, retval] double* pVal", "3D X offset"},
         {141, P, "TranslateX", "[in] double newVal", "3D X offset"},
         {142, G, "TranslateY", "[out, retval] double* pVal", "3D Y offset"},
         {142, P, "TranslateY", "[in] double newVal", "3D Y offset"},
         {143, G, "RotateX", "[out, retval] double* pVal", "3D rotation X in degrees"},
         {143, P, "RotateX", "[in] double newVal", "3D rotation X in degrees"},
         {144, G, "RotateY", "[out, retval] double* pVal", "3D rotation Y in degrees"},
         {144, P, "RotateY", "[in] double newVal", "3D rotation Y in degrees"},
         {145, G, "RotateZ", "[out, retval] double* pVal", "3D rotation Z in degrees"},
         {145, P, "RotateZ", "[in] double newVal", "3D rotation Z in degrees"},
         {134, G, "RangeX", "[out, retval] double* pVal", "3D Range of X axis"},
         {134, P, "RangeX", "[in] double newVal", "3D Range of X axis"},
         {135, P, "RangeY", "[in] double newVal", "3D Range of Y axis"},
         {135, G, "RangeY", "[out, retval] double* pVal", "3D Range of Y axis"},
         {136, P, "RangeZ", "[in] double newVal", "3D Range of Z axis"},
         {136, G, "RangeZ", "[out, retval] double* pVal", "3D Range of Z axis"},
         {278, P, "EasterEgg", "[in] VARIANT_BOOL newVal", "3D Enable/disable easter egg"},
         {278, G, "EasterEgg", "[out, retval] VARIANT_BOOL* pVal", "3D Enable/disable easter egg"},
         {279, P, "Precision3D", "[in] Kv3DPrecision newVal",
          "3D drawing precision:  High, Regular, Low, Lowest"},
         {279, G, "Precision3D", "[out, retval] Kv3DPrecision* pVal",
          "3D drawing precision:  High, Regular, Low, Lowest"},
         {280, P, "Mouse3D", "[in] BSTR newVal",
          "3D: String describing mouse bindings for 3D views"},
         {280, G, "Mouse3D", "[out, retval] BSTR* pVal",
          "3D: String describing mouse bindings for 3D views"},
         {281, M, "BindMouse3D", "[in] KvMouseKey mk, [in] KvMouseFunction fcn",
          "3D:  Bind mouse to function"},
         {282, M, "BindMouseReport3D", "[in] KvMouseKey mk, [out] KvMouseFunction* fcn",
          "3D:  Report mouse binding to function"},
     }},
    {"IKv3DLighting",
     {
         {317, G, "LightAmbient", "[out, retval] double* pVal", "3D Ambient Lighting"},
         {317, P, "LightAmbient", "[in] double newVal", "3D Ambient Lighting"},
         {318, G, "LightDiffuse", "[out, retval] double* pVal", "3D Diffuse Lighting"},
         {318, P, "LightDiffuse", "[in] double newVal", "3D Diffuse Lighting"},
         {319, G, "LightSpecular", "[out, retval] double* pVal", "3D Specular Lighting"},
         {319, P, "LightSpecular", "[in] double newVal", "3D Specular Lighting"},
     }},
    {"IKvCalculatedMeasure",
     {
         {328, G, "Average", "[out, retval] BSTR* pVal",
          "list of “weight count sumsq” triples for calculating average/stddev"},
         {328, P, "Average", "[in] BSTR newVal",
          "list of “weight count sumsq” triples for calculating average/stddev"},
         {329, G, "CalcEquation", "[out, retval] BSTR* pVal", "equation for calculated measure"},
         {329, P, "CalcEquation", "[in] BSTR newVal", "equation for calculated measure"},
         {330, G, "CalcOption", "[out, retval] KvCalcOption* pVal", "calculated measure option"},
         {330, P, "CalcOption", "[in] KvCalcOption newVal", "calculated measure option"},
         {331, G, "ModifyWeightName", "[out, retval] VARIANT_BOOL* pVal", "modify weight name"},
         {331, P, "ModifyWeightName", "[in] VARIANT_BOOL newVal", "modify weight name"},
     }},
};

// Values are written as name, value and help, and compared in that order against the library's
// EnumValueDesc entries.
struct ExpectedEnum {
    const char* name;
    const char* help;
    std::vector<EnumValueDesc> values;
};

// Unlike kInterfaces, this list is compared by position with lib.enums, so the order of
// enumerations here must match the library's, and so must the order of values inside each one.
// Entries that look out of order are deliberate: KvStyleFlat (2) comes before KvStyle3D (1),
// KvMouseKey's values are not ascending, and KvBarOrderEnum repeats the values 1 and 128.
const std::vector<ExpectedEnum> kEnums = {
    {"KvColorScaleEnum",
     "Color scale",
     {
         {"KvXUncolored", 0, "no color scale"},
         {"KvXRainbow", 1, "rainbow, red to blue"},
         {"KvXPastel", 2, "pastel, white to blue"},
         {"KvXEqualized", 4, "equalized, white to blue"},
         {"KvXGray", 8, "gray, white to black"},
         {"KvXThermal", 16, "thermal, white to black"},
         {"KvXGreenRed", 32, "green-red, green through yellow to red"},
         {"KvXCategorical", 64, "scale for categorical data"},
         {"KvXReverseScale", 128, "reverse scale"},
     }},
    {"KvSelectionOpEnum",
     "Selection modes",
     {
         {"KvReplace", 0, "replace current selection"},
         {"KvToggle", 1, "inverts current selection"},
         {"KvAdd", 2, "added to current selection"},
         {"KvSubtract", 3, "subtracted from current selection"},
         {"KvIntersect", 4, "intersect with current selection"},
     }},
    {"KvSelectorShapeEnum",
     "Selector shapes",
     {
         {"KvSelRectangle", 0, "rectangle"},
         {"KvSelPolygon", 1, "polygon"},
         {"KvSelCircle", 2, "circle"},
         {"KvSelRectBrush", 3, "rectangular brush"},
         {"KvSelCircleBrush", 4, "circle brush"},
     }},
    {"KvGraphicsStyle",
     "Style of graphics; selects drawing engine",
     {
         {"KvStyleDefault", 0, "Default style for view"},
         {"KvStyleFlat", 2, "Flat: 2D flat rendering"},
         {"KvStyle3D", 1, "3D: 3D-look rendering"},
     }},
    {"KvTrendEnum",
     "Trend line",
     {
         {"KvXNoTrend", 0, "none"},
         {"KvXLinearTrend", 1, "linear"},
         {"KvXLocalTrend", 2, "local"},
         {"KvXDetailMinTrend", 3, "detail minimums"},
         {"KvXDetailAvgTrend", 4, "detail averages"},
         {"KvXDetailMaxTrend", 5, "detail maximums"},
         {"KvXDetailAllTrend", 6, "detail all points"},
     }},
    {"KvTransformEnum",
     "Data transforms",
     {
         {"KvXLinear", 0, "no transform"},
         {"KvXRoot", 1, "squre root"},
         {"KvXLog", 2, "logarithm"},
     }},
    {"KvJitterEnum",
     "Jitter points",
     {
         {"KvNoJitter", 0, "no jitter"},
         {"KvJitterXAxis", 1, "jitter x axis"},
         {"KvJitterYAxis", 2, "jitter y axis"},
         {"KvJitterXandYAxis", 3, "jitter both x and y axis"},
     }},
    {"KvAxisEnum",
     "Chart axis",
     {
         {"KvXAxis", 0, "X axis"},
         {"KvYAxis", 1, "Y axis"},
         {"KvZAxis", 2, "Z axis"},
     }},
    {"KvTesseraDisplayEnum",
     "How to display a table",
     {
         {"KvBubblePlot", 0, "as bubbles"},
         {"KvBlockPlot", 1, "as blocks"},
         {"KvSideBlocks", 2, "as side  blocks"},
         {"KvSpinePlot", 3, "as spine plot"},
         {"KvSurface3D", 4, "as 3D surface"},
     }},
    {"KvBarOrderEnum",
     "Bar ordering",
     {
         {"KvByLabel", 0, "ordered by category name"},
         {"KvBySize", 1, "ordered by number of cases, smallest to largest"},
         {"KvByCount", 1, "DEPRECATED: Use KvBySize instead"},
         {"KvBySelected", 2, "ordered by number of selected cases"},
         {"KvPercentSelected", 3, "ordered by percentage of cases selected in category"},
         {"KvByOriginal", 4, "ordered by original appearance in data"},
         {"KvByCluster", 5, "ordered by similarity"},
         {"KvByReverse", 128, "flag to indicate reverse ordering"},
         {"KvByReverseLabel", 128, "reverse ordered by category name"},
         {"KvByReverseSize", 129, "ordered by number of cases, smallest to largest"},
         {"KvReversePercentSelected", 131,
          "reverse ordered by percentage of cases selected in category"},
         {"KvByReverseOriginal", 132, "reverse ordered by original appearance in data"},
         {"KvByReverseCluster", 133, "reverse ordered by similarity"},
     }},
    {"Kv3DProjectionEnum",
     "3D Projection Type",
     {
         {"KvParallelProjection", 0, "parallel/orthogonal"},
         {"KvPerspectiveProjection", 1, "perspective"},
     }},
    {"Kv3DPrecision",
     "3D Drawing Precision",
     {
         {"KvPrecisionHigh", 0, "Highest"},
         {"KvPrecisionRegular", 1, "Regular"},
         {"KvPrecisionLow", 2, "Low"},
         {"KvPrecisionLowest", 3, "Lowest"},
     }},
    {"KvMouseKey",
     "Mouse/key combinations",
     {
         {"KvNOBUTTON", 0, "No button"},
         {"KvLMB", 4, "Left Mouse Button"},
         {"KvLMB_SHIFT", 6, "Left Mouse Button + Shift"},
         {"KvLMB_CTRL", 5, "Left Mouse Button + Ctrl"},
         {"KvRMB", 12, "Right Mouse Button"},
         {"KvRMB_SHIFT", 8, "Right Mouse Button + Shift"},
         {"KvRMB_SHIFT_CTRL", 11, "Right Mouse Button + Shift + Ctrl"},
     }},
    {"KvMouseFunction",
     "Function invoked with mouse + key",
     {
         {"KvMouseIndicate0", 0, "Indicate with SHIFT"},
         {"KvMouseIndicate1", 1, "Continuous Indicate"},
         {"KvMouseSelect", 2, "Select"},
         {"KvMousePan", 3, "Pan"},
         {"KvMouseZoom", 4, "Zoom"},
         {"KvMouseRotateXY", 5, "RotateXY"},
         {"KvMouseRotateZ", 6, "RotateZ"},
         {"KvMousePopup", 7, "Popup menu"},
         {"KvMouseNone", 8, "None"},
     }},
    {"KvCalcOption",
     "Option for calculated measure",
     {
         {"KvCalcNone", 0, "no option"},
         {"KvCalcAverage", 1, "average"},
         {"KvCalcStdDev", 2, "standard deviation"},
         {"KvCalcPerCent", 3, "ratio as percent"},
         {"KvCalcAvgByCount", 4, "average by row count"},
     }},
};

// Builds the signature text by walking the parameters in order, putting ", " between entries and
// writing each one as a direction prefix, the type's IdlText, one space and the name. For example,
// an in long named lTableIdx followed by a retval long* named pVal gives "[in] long lTableIdx,
// [out, retval] long* pVal". An empty list gives "", which matches rows with no parameters.
std::string ParamsText(const MemberDesc& member) {
    std::string text;
    for (const ParamDesc& param : member.params) {
        if (!text.empty()) {
            text += ", ";
        }
        // Retval is tested first, so a retval parameter gets "[out, retval] " rather than "[out]
        // ". Anything that is neither retval nor out is written as "[in] ", so this helper can
        // only produce these three prefixes.
        text += param.IsRetval() ? "[out, retval] " : param.IsOut() ? "[out] " : "[in] ";
        // The expected texts, such as "long* pVal" and "IKvDataItems** dataItems", require IdlText
        // to include the pointer stars with no space before them.
        text += param.type.IdlText() + " " + param.name;
    }
    return text;
}

// For each expected interface, finds it by name and compares its members slot by slot on name, id,
// kind, parameter text and help. A failed ASSERT returns from the whole test body, so interfaces
// after the first missing or mis-sized one go unchecked in that run.
TEST(OrrelLibTest, EveryInterfaceHoldsItsMembersInSlotOrder) {
    const TypeLibraryDesc& lib = OrrelLib();
    for (const ExpectedInterface& expected : kInterfaces) {
        // Tags every failure with the interface name, and the inner trace adds the member name, so
        // a mismatch in a repeated name such as ColorBy can be located.
        SCOPED_TRACE(expected.name);
        const InterfaceDesc* iface = lib.FindInterface(expected.name);
        ASSERT_NE(iface, nullptr);
        // Checking the count first keeps the indexing below inside the vector and stops the test
        // before one missing or extra slot can misalign every later comparison.
        ASSERT_EQ(iface->members.size(), expected.members.size());
        for (std::size_t i = 0; i < expected.members.size(); ++i) {
            const ExpectedMember& want = expected.members[i];
            const MemberDesc& have = iface->members[i];
            SCOPED_TRACE(want.name);
            EXPECT_EQ(have.name, want.name);
            EXPECT_EQ(have.id, want.id);
            EXPECT_EQ(have.kind, want.kind);
            // Comparing whole strings means a changed direction flag, type spelling, parameter
            // name or parameter count shows up as one mismatch for the member.
            EXPECT_EQ(ParamsText(have), want.params);
            EXPECT_EQ(have.help, want.help);
        }
    }
}

// Looks up every interface by its IID and checks its name, base interface, four attribute flags
// and help text. It also requires that only dispatch-only interfaces have no members.
TEST(OrrelLibTest, InterfacesCarryTheirBasesFlagsAndHelp) {
    struct Row {
        const char* name;
        IID iid;
        const char* base;
        bool dual;
        bool oleautomation;
        bool dispatchOnly;
        const char* help;
    };
    // Sixteen rows, one per library interface; the size assertion below makes a new library
    // interface fail until a row is added. Every interface except IKvEventSource is dual. IKvView,
    // IKvView2 and IKvEventSource are the only ones without oleautomation.
    const std::vector<Row> rows = {
        {"IKvView", IID_IKvView, "IUnknown", true, false, false, "IKvView Interface"},
        {"IKvView2", IID_IKvView2, "IKvView", true, false, false, "IKvView2 Interface"},
        {"IKvView3", IID_IKvView3, "IDispatch", true, true, false, "IKvView3 Interface"},
        {"IKvView4", IID_IKvView4, "IKvView3", true, true, false, "IKvView4 Interface"},
        {"IKvDataItems", IID_IKvDataItems, "IDispatch", true, true, false,
         "IKvDataItems Interface"},
        {"IKvPicture", IID_IKvPicture, "IDispatch", true, true, false,
         "IKvPicture Interface, providing a picture property"},
        {"IKvDataBrowser", IID_IKvDataBrowser, "IDispatch", true, true, false,
         "IKvDataBrowser Interface: extension for restorable custom database conections"},
        {"IKvEventSource", IID_IKvEventSource, "IDispatch", false, false, true, ""},
        {"IKvScatterPlot", IID_IKvScatterPlot, "IDispatch", true, true, false,
         "IKvScatterPlot Interface"},
        {"IKvScatterPlot2", IID_IKvScatterPlot2, "IKvScatterPlot", true, true, false,
         "IKvScatterPlot2 Interface"},
        {"IKvTimeTable", IID_IKvTimeTable, "IDispatch", true, true, false,
         "IKvTimeTable Interface"},
        {"IKvTessera", IID_IKvTessera, "IDispatch", true, true, false, "IKvTessera Interface"},
        {"IKvTessera2", IID_IKvTessera2, "IKvTessera", true, true, false, "IKvTessera2 Interface"},
        {"IKv3D", IID_IKv3D, "IDispatch", true, true, false, "IKv3D Interface"},
        {"IKv3DLighting", IID_IKv3DLighting, "IDispatch", true, true, false,
         "IKv3DLighting Interface"},
        {"IKvCalculatedMeasure", IID_IKvCalculatedMeasure, "IDispatch", true, true, false,
         "IKvCalculatedMeasure Interface"},
    };
    const TypeLibraryDesc& lib = OrrelLib();
    // Together with the IID lookups, this covers each library interface once, provided the IIDs
    // are distinct; LibraryAttributesAndIdentifiersAreDistinct checks that they are.
    ASSERT_EQ(lib.interfaces.size(), rows.size());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Looking up by IID rather than by name means the name check that follows verifies that
        // each IID maps to the right interface.
        const InterfaceDesc* iface = lib.FindInterface(row.iid);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->name, row.name);
        EXPECT_EQ(iface->base, row.base);
        EXPECT_EQ(iface->flags.dual, row.dual);
        // The table has no nonextensible column: the test requires nonextensible to be set exactly
        // where dual is, so a dual interface without it, or a non-dual interface with it, fails.
        EXPECT_EQ(iface->flags.nonextensible, row.dual);
        EXPECT_EQ(iface->flags.oleautomation, row.oleautomation);
        EXPECT_EQ(iface->flags.dispatchOnly, row.dispatchOnly);
        EXPECT_EQ(iface->help, row.help);
        // Ties emptiness to the dispatch-only flag in both directions. IKvEventSource
        // (dispatch-only) must have no members, and IKvPicture (not dispatch-only) must have some;
        // it has two.
        EXPECT_TRUE(iface->members.empty() == row.dispatchOnly);
    }
}

// Compares the library's enumerations with kEnums by position: first the count, then each
// enumeration's name, help and value list in order.
TEST(OrrelLibTest, EveryEnumerationHoldsItsValuesInOrder) {
    const TypeLibraryDesc& lib = OrrelLib();
    ASSERT_EQ(lib.enums.size(), kEnums.size());
    for (std::size_t e = 0; e < kEnums.size(); ++e) {
        const ExpectedEnum& want = kEnums[e];
        // Indexed, not looked up by name, so reordering enumerations in the library fails here
        // even if each one is otherwise unchanged.
        const EnumDesc& have = lib.enums[e];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(have.name, want.name);
        EXPECT_EQ(have.help, want.help);
        // Stops before the value loop can index past the end of the shorter list.
        ASSERT_EQ(have.values.size(), want.values.size());
        for (std::size_t i = 0; i < want.values.size(); ++i) {
            EXPECT_EQ(have.values[i].name, want.values[i].name);
            EXPECT_EQ(have.values[i].value, want.values[i].value);
            EXPECT_EQ(have.values[i].help, want.values[i].help);
        }
    }
}

// Checks traits of particular enumerations that sorting or removing duplicates would destroy:
// repeated values, bit flags and values listed out of order.
TEST(OrrelLibTest, EnumerationsKeepRepeatedBitAndOutOfOrderValues) {
    const TypeLibraryDesc& lib = OrrelLib();
    const EnumDesc* order = lib.FindEnum("KvBarOrderEnum");
    ASSERT_NE(order, nullptr);
    // KvBySize and KvByCount both hold 1. The library must keep both names as separate entries,
    // and Find must resolve each name to its own entry.
    EXPECT_EQ(order->Find("KvBySize")->value, order->Find("KvByCount")->value);
    // 128 serves both as the bare reverse flag and as the reverse of KvByLabel (128 | 0).
    EXPECT_EQ(order->Find("KvByReverse")->value, order->Find("KvByReverseLabel")->value);
    std::set<std::int32_t> values;
    for (const EnumValueDesc& v : order->values) {
        values.insert(v.value);
    }
    // Collecting every value into a set lets one count check show that 128 | 2, the reverse of
    // KvBySelected (2), is absent.
    EXPECT_EQ(values.count(130), 0u) << "there is no reverse of KvBySelected";
    for (const char* reversed : {"KvByReverseSize", "KvReversePercentSelected",
                                 "KvByReverseOriginal", "KvByReverseCluster"}) {
        // Each reversed value must carry the 128 bit: KvByReverseSize is 129 = 128 | 1,
        // KvReversePercentSelected 131 = 128 | 3, KvByReverseOriginal 132 = 128 | 4,
        // KvByReverseCluster 133 = 128 | 5.
        EXPECT_EQ(order->Find(reversed)->value & 128, 128) << reversed;
    }

    const EnumDesc* scale = lib.FindEnum("KvColorScaleEnum");
    ASSERT_NE(scale, nullptr);
    for (const EnumValueDesc& v : scale->values) {
        // x & (x - 1) clears the lowest set bit, so the result is zero only when at most one bit
        // is set. 16 & 15 gives 0 and passes, while 3 & 2 gives 2 and would fail. KvXUncolored (0)
        // also passes, since 0 & -1 is 0.
        EXPECT_EQ(v.value & (v.value - 1), 0) << v.name << " is a single bit";
    }

    const EnumDesc* style = lib.FindEnum("KvGraphicsStyle");
    ASSERT_NE(style, nullptr);
    // KvGraphicsStyle is listed as Default 0, Flat 2, 3D 1, so position 1 must hold KvStyleFlat
    // with value 2, and position 2 must hold value 1. This pins both the declaration order and the
    // unsorted values.
    EXPECT_EQ(style->values[1].name, "KvStyleFlat");
    EXPECT_EQ(style->values[1].value, 2);
    EXPECT_EQ(style->values[2].value, 1);

    const EnumDesc* keys = lib.FindEnum("KvMouseKey");
    ASSERT_NE(keys, nullptr);
    std::vector<std::int32_t> keyValues;
    for (const EnumValueDesc& v : keys->values) {
        keyValues.push_back(v.value);
    }
    // Values are collected in declaration order and must come out exactly as listed, not
    // ascending: 6 comes before 5, and 12 comes before 8 and 11.
    EXPECT_EQ(keyValues, (std::vector<std::int32_t>{0, 4, 6, 5, 12, 8, 11}));
}

// Pins help texts whose wording must be kept exactly as written, spelling included, so any edit to
// them fails here.
TEST(OrrelLibTest, HelpTextsKeepThePublishedWording) {
    const TypeLibraryDesc& lib = OrrelLib();
    // "squre" is compared as written.
    EXPECT_EQ(lib.FindEnum("KvTransformEnum")->Find("KvXRoot")->help, "squre root");
    EXPECT_EQ(lib.FindInterface("IKvDataBrowser")->help,
              "IKvDataBrowser Interface: extension for restorable custom database conections");
    const InterfaceDesc* tessera = lib.FindInterface("IKvTessera");
    // Find takes an id and a kind. CustomColumnOrder (1007) carries the same help text as
    // CustomRowOrder (1006), and the test holds it to that.
    EXPECT_EQ(tessera->Find(1007, MemberKind::PropGet)->help, "persist custom row order");
    const InterfaceDesc* view4 = lib.FindInterface("IKvView4");
    // The get and put of ShowMissing (327) carry different help texts; the put's text matches
    // MissingLabel's (325).
    EXPECT_EQ(view4->Find(327, MemberKind::PropGet)->help, "Whether to show missing data");
    EXPECT_EQ(view4->Find(327, MemberKind::PropPut)->help, "String to show for missing data");
    // The curly quotes are part of the text, as UTF-8.
    EXPECT_EQ(tessera->Find(7, MemberKind::PropGet)->help, "\u201Cfield\u201D to weight by");
}

// A property's get and put share one id and stand on adjacent slots; no two members of an
// interface share an id and kind, and a name always maps to one id.
TEST(OrrelLibTest, MembersAreConsistentWithinEachInterface) {
    // Walks the library's interfaces rather than kInterfaces, so IKvEventSource is included too;
    // its empty member list simply skips the inner loop.
    for (const InterfaceDesc& iface : OrrelLib().interfaces) {
        SCOPED_TRACE(iface.name);
        // Keys are (id, kind) pairs, so a property's get and put share an id without colliding,
        // while two gets with the same id would.
        std::set<std::pair<DISPID, MemberKind>> seen;
        for (std::size_t i = 0; i < iface.members.size(); ++i) {
            const MemberDesc& member = iface.members[i];
            // set::insert reports false in .second when the pair is already present, which flags a
            // repeated id and kind, such as a second PropGet with id 37.
            EXPECT_TRUE(seen.insert({member.id, member.kind}).second) << member.name;
            // IdOf must return this member's own id. A name used by members with different ids, or
            // a get and put that disagree, fails here.
            EXPECT_EQ(iface.IdOf(member.name), member.id) << member.name;
            if (member.kind == MemberKind::PropPut) {
                // Each put takes exactly one parameter, the new value.
                // TypesMapToTheirAutomationTypes relies on this when it reads params[0]. The
                // ASSERT ends the test at the first put that breaks the rule.
                ASSERT_EQ(member.params.size(), 1u) << member.name;
                // The matching get may sit on either side, because tables list both get-then-put
                // and put-then-get pairs (Font at -512, RangeY at 135). The i > 0 and i + 1 < size
                // guards keep both neighbour reads inside the vector.
                const bool nextToGet = (i > 0 && iface.members[i - 1].kind == MemberKind::PropGet &&
                                        iface.members[i - 1].id == member.id) ||
                                       (i + 1 < iface.members.size() &&
                                        iface.members[i + 1].kind == MemberKind::PropGet &&
                                        iface.members[i + 1].id == member.id);
                EXPECT_TRUE(nextToGet) << member.name;
            }
        }
    }
}

// Compares the library's coclasses by position with the rows below: name, CLSID, help and the
// ordered list of implemented interfaces with their default and source marks.
TEST(OrrelLibTest, ClassesNameTheirInterfaces) {
    struct Row {
        const char* name;
        CLSID clsid;
        const char* help;
        std::vector<std::string> interfaces; // "*" marks the default, "!" the source
    };
    // Six coclasses, in library order. Each tool class lists its interfaces and ends with the
    // source IKvEventSource, and each property-page class lists only a default IUnknown.
    const std::vector<Row> rows = {
        {"KvScatterPlotTool",
         CLSID_KvScatterPlotTool,
         "ScatterPlot tool",
         {"*IKvScatterPlot2", "IKvScatterPlot", "IKvView3", "IKvView2", "IKvView", "IKvPicture",
          "IKvDataBrowser", "!IKvEventSource"}},
        {"ScatPPg", CLSID_ScatPPg, "ScatterPlot properties page", {"*IUnknown"}},
        {"KvTimeTableTool",
         CLSID_KvTimeTableTool,
         "Time Table tool",
         {"*IKvTimeTable", "IKvView4", "IKvView3", "IKvView2", "IKvView", "IKvPicture",
          "IKvDataBrowser", "!IKvEventSource"}},
        {"TimeTablePPg", CLSID_TimeTablePPg, "Time Table properties", {"*IUnknown"}},
        {"KvTesseraTool",
         CLSID_KvTesseraTool,
         "Tessera Tool",
         {"*IKvTessera2", "IKvTessera", "IKvView3", "IKvView2", "IKvView", "IKv3D", "IKvPicture",
          "IKvDataBrowser", "IKv3DLighting", "IKvCalculatedMeasure", "!IKvEventSource"}},
        {"TesseraPPg", CLSID_TesseraPPg, "TesseraPPg Class", {"*IUnknown"}},
    };
    const TypeLibraryDesc& lib = OrrelLib();
    // The count is asserted first because c indexes both lib.coclasses and rows.
    ASSERT_EQ(lib.coclasses.size(), rows.size());
    for (std::size_t c = 0; c < rows.size(); ++c) {
        const CoClassDesc& have = lib.coclasses[c];
        SCOPED_TRACE(rows[c].name);
        EXPECT_EQ(have.name, rows[c].name);
        EXPECT_EQ(have.clsid, rows[c].clsid);
        EXPECT_EQ(have.help, rows[c].help);
        std::vector<std::string> names;
        for (const ImplementedInterface& i : have.interfaces) {
            // The source mark takes priority: an entry flagged as both source and default is
            // written with "!". For example, the default IKvScatterPlot2 becomes
            // "*IKvScatterPlot2", the source event interface becomes "!IKvEventSource", and plain
            // entries have no prefix.
            names.push_back((i.isSource ? "!" : i.isDefault ? "*" : "") + i.name);
            // Every interface a coclass names must be defined in this library, except IUnknown,
            // which the library does not define and is accepted by name.
            EXPECT_TRUE(i.name == "IUnknown" || lib.FindInterface(i.name) != nullptr) << i.name;
        }
        // The whole list is compared at once, so the order of interfaces within a coclass matters,
        // as well as which ones are present and how they are marked.
        EXPECT_EQ(names, rows[c].interfaces);
    }
}

// Checks the library-level attributes, then gathers the library id, two category ids, every IID
// and every CLSID into one set to show that no two of them coincide.
TEST(OrrelLibTest, LibraryAttributesAndIdentifiersAreDistinct) {
    const TypeLibraryDesc& lib = OrrelLib();
    EXPECT_EQ(lib.name, "OrrelLib");
    EXPECT_EQ(lib.libid, LIBID_OrrelLib);
    EXPECT_EQ(lib.majorVersion, 1);
    EXPECT_EQ(lib.minorVersion, 0);
    EXPECT_EQ(lib.lcid, 1033u);
    EXPECT_EQ(lib.help, "Orrel 1.0 Type Library");
    EXPECT_EQ(lib.helpFile, "KvComps.chm");

    std::set<GUID> guids{lib.libid, CATID_NorvaneTools, CATID_NorvaneComponents};
    for (const InterfaceDesc& iface : lib.interfaces) {
        guids.insert(iface.iid);
    }
    for (const CoClassDesc& coclass : lib.coclasses) {
        guids.insert(coclass.clsid);
    }
    // The set drops duplicates, so any repeated identifier makes it smaller than the sum. With 16
    // interfaces and 6 coclasses the expected size is 3 + 16 + 6 = 25.
    EXPECT_EQ(guids.size(), 3 + lib.interfaces.size() + lib.coclasses.size());
    EXPECT_EQ(guids.count(GUID_NULL), 0u);
}

// OrrelDispatchInterface gives a flattened view of an interface. Its members must be the own
// members of each interface in the chain, base first, followed by the interface's own, and it must
// keep the derived interface's IID.
TEST(OrrelLibTest, DispatchInterfacesCarryTheirInheritedMembers) {
    const TypeLibraryDesc& lib = OrrelLib();
    // Each chain stops at the first interface whose base is IUnknown or IDispatch. IKvView4's
    // chain therefore starts at IKvView3, not IKvView, and IKvPicture's chain holds only itself.
    const std::vector<std::pair<const char*, std::vector<const char*>>> chains = {
        {"IKvView2", {"IKvView", "IKvView2"}},
        {"IKvView4", {"IKvView3", "IKvView4"}},
        {"IKvScatterPlot2", {"IKvScatterPlot", "IKvScatterPlot2"}},
        {"IKvTessera2", {"IKvTessera", "IKvTessera2"}},
        {"IKvPicture", {"IKvPicture"}},
    };
    for (const auto& [name, chain] : chains) {
        SCOPED_TRACE(name);
        std::vector<std::string> expected;
        for (const char* part : chain) {
            // Members are appended base first, giving for IKvView2 IKvView's 38 rows followed by
            // IKvView2's own 20.
            for (const MemberDesc& member : lib.FindInterface(part)->members) {
                expected.push_back(member.name + "/" + std::to_string(member.id));
            }
        }
        const InterfaceDesc* flat = OrrelDispatchInterface(name);
        ASSERT_NE(flat, nullptr);
        // The flat view takes the derived interface's IID, not the IID of the first interface in
        // its chain.
        EXPECT_EQ(flat->iid, lib.FindInterface(name)->iid);
        std::vector<std::string> have;
        for (const MemberDesc& member : flat->members) {
            have.push_back(member.name + "/" + std::to_string(member.id));
        }
        // Entries are "name/id" strings such as "ColorBy/37" or "Picture/-523". This checks order,
        // names and ids but not kinds or parameters, so a get and put pair shows up as two
        // identical strings.
        EXPECT_EQ(have, expected);
    }
    // An unknown name yields nullptr rather than an empty view.
    EXPECT_EQ(OrrelDispatchInterface("IKvNothing"), nullptr);
}

// Checks that ValueType maps IDL parameter types to automation variant types, and that IdOf
// resolves names regardless of case and returns DISPID_UNKNOWN for unknown ones.
TEST(OrrelLibTest, TypesMapToTheirAutomationTypes) {
    const InterfaceDesc* scatter = OrrelLib().FindInterface("IKvScatterPlot");
    // Resolves the name to an id with IdOf, finds the PropPut with that id, and returns its first
    // parameter's type. Each name passed here must therefore belong to a property that has a put.
    const auto putType = [&](const char* name) {
        return scatter->Find(scatter->IdOf(name), MemberKind::PropPut)->params[0].type;
    };
    EXPECT_EQ(putType("HighlightedSize").ValueType(), VT_I2);
    EXPECT_EQ(putType("PanX").ValueType(), VT_I4);
    EXPECT_EQ(putType("TrendSmooth").ValueType(), VT_R8);
    EXPECT_EQ(putType("Data").ValueType(), VT_BSTR);
    EXPECT_EQ(putType("ShowUnselected").ValueType(), VT_BOOL);
    // TrendLine's parameter is the enumeration KvTrendEnum, which must map to the same 4-byte
    // integer type as long.
    EXPECT_EQ(putType("TrendLine").ValueType(), VT_I4);
    // Font's put takes IFontDisp*, which must map to VT_DISPATCH.
    EXPECT_EQ(putType("Font").ValueType(), VT_DISPATCH);
    // "trendline" resolves to TrendLine's id 77, so name lookup ignores letter case.
    EXPECT_EQ(scatter->IdOf("trendline"), 77);
    EXPECT_EQ(scatter->IdOf("NoSuchMember"), DISPID_UNKNOWN);
}

} // namespace
