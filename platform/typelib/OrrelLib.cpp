// The member lists are written in the order of the interfaces' virtual tables; a property
// is a get and a put on adjacent slots with one id.
#include "platform/typelib/OrrelLib.h"

#include "platform/typelib/OrrelGuids.h"

#include <algorithm>
#include <utility>

namespace {

// Builds, once, an in-memory description of a type library: its enumerations, its interfaces with
// their members in slot order, and the coclasses that name which interfaces each one implements.
// Small helpers make TypeDesc and ParamDesc values, and MemberList chains method and property
// calls into a vector of MemberDesc. One function per interface returns such a vector, and
// Interfaces, Enums and CoClasses gather them for Build. OrrelLib caches the result in a
// function-local static. OrrelDispatchInterface passes every interface through the library's
// Flattened once and looks one up by name, returning pointers into that static storage.
const TypeDesc kShort{TypeKind::Short, {}, 0};
const TypeDesc kLong{TypeKind::Long, {}, 0};
const TypeDesc kDouble{TypeKind::Double, {}, 0};
const TypeDesc kBstr{TypeKind::Bstr, {}, 0};
const TypeDesc kBool{TypeKind::Bool, {}, 0};
const TypeDesc kVariant{TypeKind::Variant, {}, 0};
// kUnknown is the type of VuPPgUp's window parameter and, through Pointer(), of the enumerators
// returned by GetEnum and _NewEnum.
const TypeDesc kUnknown{TypeKind::Unknown, {}, 0};

// Refers to an enumeration by name only; the matching EnumDesc is listed under the same string in
// Enums(), for example "KvColorScaleEnum", and nothing in this file checks that the two agree.
TypeDesc Enum(std::string name) {
    return {TypeKind::Enum, std::move(name), 0};
}

// Names an interface by string in the same way; callers apply Pointer() when a member returns or
// takes one, as ItemsAt does with IKvDataItems.
TypeDesc Iface(std::string name) {
    return {TypeKind::Interface, std::move(name), 0};
}

// In carries only kParamIn, so the callee receives the value as given; Out and Retval are always
// given a Pointer() type by their callers here.
ParamDesc In(TypeDesc type, std::string name) {
    return {std::move(name), std::move(type), kParamIn};
}

ParamDesc Out(TypeDesc type, std::string name) {
    return {std::move(name), std::move(type), kParamOut};
}

// A retval parameter also carries kParamOut, so any check for out parameters also matches it.
ParamDesc Retval(TypeDesc type, std::string name) {
    return {std::move(name), std::move(type), kParamOut | kParamRetval};
}

// Collects the members of one interface in slot order.
class MemberList {
public:
    // Appends one method in call order and returns *this so calls can chain; the params vector is
    // used as given, with no retval added.
    MemberList& Method(DISPID id, std::string name, std::vector<ParamDesc> params,
                       std::string help) {
        members_.push_back(
            {std::move(name), id, MemberKind::Method, std::move(params), std::move(help)});
        return *this;
    }
    // A read-only property, optionally indexed by in-parameters.
    MemberList& Get(DISPID id, std::string name, const TypeDesc& type, std::string help,
                    std::vector<ParamDesc> index = {}) {
        // Index parameters stay first and the returned pointer comes last. For example Item in
        // IKvDataItems becomes {in long index, out retval long* pVal}. index is a by-value copy,
        // so the caller's vector is not changed.
        index.push_back(Retval(type.Pointer(), "pVal"));
        members_.push_back(
            {std::move(name), id, MemberKind::PropGet, std::move(index), std::move(help)});
        return *this;
    }
    // A setter takes one in-parameter newVal of the plain, non-pointer type and has no index list,
    // so the indexed Item property here can only be read.
    MemberList& Put(DISPID id, std::string name, const TypeDesc& type, std::string help) {
        members_.push_back(
            {std::move(name), id, MemberKind::PropPut, {In(type, "newVal")}, std::move(help)});
        return *this;
    }
    // Forwards the same help text to both halves through the five-argument overload.
    MemberList& Property(DISPID id, const std::string& name, const TypeDesc& type,
                         const std::string& help) {
        return Property(id, name, type, help, help);
    }
    // A property whose get and put carry different help texts.
    MemberList& Property(DISPID id, const std::string& name, const TypeDesc& type,
                         std::string getHelp, std::string putHelp) {
        // Get is appended before Put, so the getter takes the lower slot and both share one id.
        // For example Property(37, "ColorBy", ...) yields PropGet 37 followed by PropPut 37.
        return Get(id, name, type, std::move(getHelp)).Put(id, name, type, std::move(putHelp));
    }
    // A property whose put stands before its get.
    MemberList& PutGet(DISPID id, const std::string& name, const TypeDesc& type,
                       const std::string& help) {
        // The reverse of Property: PropPut is appended first. Since the lists follow vtable order,
        // replacing a PutGet call with Property would swap the two slots.
        return Put(id, name, type, help).Get(id, name, type, help);
    }
    // Copies a prebuilt list onto the end, so composed interfaces such as IKvView3 keep each
    // part's own order.
    MemberList& Append(const std::vector<MemberDesc>& members) {
        members_.insert(members_.end(), members.begin(), members.end());
        return *this;
    }
    // Moving out of members_ leaves the vector empty, so a second Done on the same list returns
    // nothing; each list here is built, finished and discarded in one expression.
    std::vector<MemberDesc> Done() { return std::move(members_); }

private:
    // The order of members_ is the slot order; ids do not affect it.
    std::vector<MemberDesc> members_;
};

// The view-framework methods, whose ids the library numbers from vuBase in declaration
// order.
std::vector<MemberDesc> VuMembers(DISPID vuBase) {
    // Each id is vuBase plus a fixed offset, so 0x60010000 gives VuTableCount 0x60010000 through
    // VuPPgDown 0x6001000C, and 0x60020000 gives the same thirteen methods numbered from
    // 0x60020000. None of them carry help text.
    return MemberList()
        .Method(vuBase + 0x00, "VuTableCount", {Retval(kLong.Pointer(), "pVal")}, "")
        .Method(vuBase + 0x01, "VuFieldCount",
                {In(kLong, "lTableIdx"), Retval(kLong.Pointer(), "pVal")}, "")
        .Method(vuBase + 0x02, "VuGet_TableName",
                {In(kLong, "lTableIdx"), Retval(kBstr.Pointer(), "pVal")}, "")
        .Method(vuBase + 0x03, "VuPut_TableName", {In(kLong, "lTableIdx"), In(kBstr, "pVal")}, "")
        .Method(vuBase + 0x04, "VuGet_FieldName",
                {In(kLong, "lTableIdx"), In(kLong, "lFieldIdx"), Retval(kBstr.Pointer(), "pVal")},
                "")
        .Method(vuBase + 0x05, "VuPut_FieldName",
                {In(kLong, "lTableIdx"), In(kLong, "lFieldIdx"), In(kBstr, "pVal")}, "")
        .Method(vuBase + 0x06, "VuManufacture", {}, "")
        .Method(vuBase + 0x07, "VuAllowed",
                {Out(kLong.Pointer(), "pTableCt"), Out(kLong.Pointer(), "pXSelect"),
                 Out(kLong.Pointer(), "pYSelect")},
                "")
        .Method(vuBase + 0x08, "VuUse", {Retval(kBstr.Pointer(), "pVal")}, "")
        .Method(vuBase + 0x09, "VuTypes", {Retval(kLong.Pointer(), "lTypes")}, "")
        .Method(vuBase + 0x0A, "VuPPgUp", {In(kUnknown, "pCWindow")}, "")
        .Method(vuBase + 0x0B, "VuGetFieldXorY",
                {In(kLong, "lTableIdx"), In(kLong, "lFieldIdx"), Retval(kLong.Pointer(), "pVal")},
                "")
        .Method(vuBase + 0x0C, "VuPPgDown", {}, "")
        .Done();
}

// Twelve properties of two slots each plus Command make 25 members, shared by IKvView and
// IKvView3. The ids are not ascending, for example 112 comes before 85, because only call order
// sets the slots.
std::vector<MemberDesc> ViewPropertyMembers() {
    return MemberList()
        .Property(37, "ColorBy", kBstr, "“table field [table field] ...” colored by")
        .Property(38, "ColorScale", Enum("KvColorScaleEnum"), "Color scale")
        .Property(48, "Files", kBstr, "File names loaded")
        .Property(112, "ContinuousIndicate", kBool, "Continuous indicate: 1 if on, 0 if off")
        .Property(85, "ForegroundColor", kBstr, "Foreground color as string 0xRRGGBB")
        .Property(86, "BackgroundColor", kBstr, "Background color as string 0xRRGGBB")
        .Property(87, "Background2Color", kBstr, "Background2 color as string 0xRRGGBB")
        .Property(88, "SelectedColor", kBstr, "SELECTED color as string 0xRRGGBB")
        .Property(89, "UnselectedColor", kBstr, "UNSELECTED color as string 0xRRGGBB")
        .Property(90, "OverlayColor", kBstr, "OVERLAY color as string 0xRRGGBB")
        .Property(91, "SelectorColor", kBstr, "SELECTOR color as string 0xRRGGBB")
        .Property(92, "LabelColor", kBstr, "LABEL color as string 0xRRGGBB")
        .Method(113, "Command",
                {In(kLong, "which"), In(kBstr, "sopt"), In(kLong, "iopt1"), In(kLong, "iopt2")},
                "Invoke a method on the component")
        .Done();
}

// Only VuPutFieldXorY takes its id from the caller. In both callers the low part of that id equals
// the method's zero-based position in the interface's own list. In IKvView2 it is 0x13 = 19, after
// twelve property slots, ItemsAt and six more. In IKvView3 it is 0x39 = 57, which is 13 Vu methods
// + 25 view members + 19.
std::vector<MemberDesc> View2Members(DISPID xorYId) {
    return MemberList()
        .Property(232, "OverplotColor", kBstr, "Overplot color as string 0xRRGGBB")
        .Property(233, "MissingColor", kBstr, "Missing data color as string 0xRRGGBB")
        .Property(260, "ShineColor", kBstr, "Embossed shine color as string 0xRRGGBB")
        .Property(261, "ShadowColor", kBstr, "Embossed shadow color as string 0xRRGGBB")
        .Property(262, "BorderColor", kBstr,
                  "Data border color (contrasting with color scale) as string 0xRRGGBB")
        .Property(263, "GoalLineColor", kBstr, "Goal line color as string 0xRRGGBB")
        .Method(207, "ItemsAt",
                {In(kLong, "xPos"), In(kLong, "yPos"),
                 Retval(Iface("IKvDataItems").Pointer(), "dataItems")},
                "Determine the data items at the passed point.")
        .Property(255, "SelOpPrimary", Enum("KvSelectionOpEnum"), "Primary selection mode")
        .Property(256, "SelOpSecondary", Enum("KvSelectionOpEnum"), "Secondary selection mode")
        .Property(257, "SelectorShape", Enum("KvSelectorShapeEnum"), "Selector shape")
        .Method(xorYId, "VuPutFieldXorY",
                {In(kLong, "lTableIdx"), In(kLong, "lFieldIdx"), In(kLong, "pVal")}, "")
        .Done();
}

// These members appear only in IKvView3, after the repeated IKvView and IKvView2 members. The
// selection methods 58 to 61 and 285 take no parameters and return nothing.
std::vector<MemberDesc> View3OwnMembers() {
    return MemberList()
        .Property(307, "HoverIndicate", kBool, "Hover indicate: 1 if on, 0 if off")
        .Property(308, "HoverLocate", kBool, "Hover locate: 1 if on, 0 if off")
        .Property(309, "ContinuousLocate", kBool, "Continuous locate: 1 if on, 0 if off")
        .Property(310, "FlickerFreeDrawing", kBool, "Flicker free drawing: 1 if on, 0 if off")
        .Method(58, "SelectAll", {}, "Selects all visible items of table(s) shown by this view.")
        .Method(59, "SelectNone", {}, "Unselects all items in the table(s) shown by this view.")
        .Method(60, "DeleteUnselected", {},
                "Removes the unselected items from table(s) shown by this view.")
        .Method(61, "RestoreDeleted", {},
                "Restores all previously deleted items in table(s) shown by this view..")
        .Method(285, "ToggleSelected", {},
                "Toggle all visible/selected states of table(s) shown by this view.")
        .Property(315, "HelpFileName", kBstr, "Name or path to help file")
        .Property(316, "TableDeleteUI", kBool,
                  "Show the property page buttons for removing data?  (Global)")
        .Done();
}

// ShowMissing uses the five-argument Property, so its getter and setter are given two different
// help strings.
std::vector<MemberDesc> KvView4Members() {
    return MemberList()
        .Property(325, "MissingLabel", kBstr, "String to show for missing data")
        .Property(326, "GraphicsStyle", Enum("KvGraphicsStyle"),
                  "Style of graphics:  flat or 3Dish")
        .Property(327, "ShowMissing", kBool, "Whether to show missing data",
                  "String to show for missing data")
        .Done();
}

// Id 0 is the automation value id, which makes the indexed Item getter the default member. Id -4
// is the automation new-enum id that clients use to enumerate a collection. All three properties
// are getters only.
std::vector<MemberDesc> KvDataItemsMembers() {
    return MemberList()
        .Method(203, "TableName", {Retval(kBstr.Pointer(), "TableName")},
                "Returns the table name of the indexes.")
        .Method(204, "FirstIndex", {Retval(kLong.Pointer(), "index")},
                "Returns the first index in the collection.")
        .Method(205, "GetEnum", {Retval(kUnknown.Pointer(), "enumerator")},
                "Returns an enumerator of the field indexes.")
        .Get(0, "Item", kLong, "Given an collection index, returns a field index.",
             {In(kLong, "index")})
        .Get(206, "Count", kLong, "Returns the number of indexes in the collection.")
        .Get(-4, "_NewEnum", kUnknown, "")
        .Done();
}

// -523 is the stock picture dispatch id; the property is read and written as an IPictureDisp.
std::vector<MemberDesc> KvPictureMembers() {
    return MemberList()
        .Property(-523, "Picture", Iface("IPictureDisp"),
                  "Returns IPictureDisp object containing view image")
        .Done();
}

// Two string properties, each a get then a put, giving four slots.
std::vector<MemberDesc> KvDataBrowserMembers() {
    return MemberList()
        .Property(323, "BrowserScript", kBstr, "Database connection specs to restore")
        .Property(324, "BrowserComponent", kBstr, "ProgID of custom database connection component")
        .Done();
}

// Font (-512, the stock font id) is put-before-get and Window (-515, the stock window-handle id)
// is read-only; both stand first. Ids 37, 38, 48 and 112 repeat those of ViewPropertyMembers with
// their own help text, and these entries are separate from the IKvView ones because this interface
// derives directly from IDispatch.
std::vector<MemberDesc> KvScatterPlotMembers() {
    return MemberList()
        .PutGet(-512, "Font", Iface("IFontDisp"), "")
        .Get(-515, "Window", kLong, "")
        .Property(37, "ColorBy", kBstr,
                  "“table field [table field, helpcontext(IDH_STOCK)] ...” colored by")
        .Property(38, "ColorScale", Enum("KvColorScaleEnum"), "Color scale")
        .Property(48, "Files", kBstr, "File names loaded")
        .Property(112, "ContinuousIndicate", kBool, "Continuous indicate: 1 if on, 0 if off")
        .Property(1, "Data", kBstr, "Table field1 field2 ... being displayed")
        .Property(57, "ShowUnselected", kBool, "Show unselected as gray; else omit")
        .Property(76, "HighlightedSize", kShort, "Increase highlighted point size by:  >0")
        .Property(77, "TrendLine", Enum("KvTrendEnum"), "Type of trend line:  none, linear, local")
        .Property(78, "TrendSmooth", kDouble, "Smoothing of local trend line:  >0")
        .Property(79, "XJitters", kShort, "Number of jitters applied to X axis")
        .Property(80, "YJitters", kShort, "Number of jitters applied to Y axis")
        .Property(82, "PointSize", kDouble, "Point size:  >0")
        .Property(83, "XTransform", Enum("KvTransformEnum"),
                  "Transform X axis:  linear(0), root(1), log(2)")
        .Property(84, "YTransform", Enum("KvTransformEnum"),
                  "Transform Y axis:  linear(0), root(1), log(2)")
        .Method(81, "Jitter", {In(Enum("KvJitterEnum"), "which")},
                "Jitter:  none (0), X axis (1), Y axis (2), both X & Y (3)")
        .Property(39, "ZoomScale", kDouble, "Zoom scale factor")
        .Property(40, "PanX", kLong, "X offset")
        .Property(41, "PanY", kLong, "Y offset")
        .Done();
}

// CategoryNames and CategoryOrdering both take the variant pointer as an in-parameter rather than
// an out or retval, so the caller supplies it in both directions of use.
std::vector<MemberDesc> KvScatterPlot2Members() {
    return MemberList()
        .Property(1008, "LinkedScaling", kBool, "Are X and Y scaling linked?")
        .Property(252, "ZoomXScale", kDouble, "X zoom scale factor")
        .Property(253, "ZoomYScale", kDouble, "Y zoom scale factor")
        .Property(1009, "XCategoryOrdering", kBstr,
                  "Order of categories in X axis categorical field")
        .Property(1010, "YCategoryOrdering", kBstr,
                  "Order of categories in Y axis categorical field")
        .Property(1011, "GlyphSizeField", kBstr, "Field whose values determine the size of glyphs")
        .Property(1012, "GlyphStyleField", kBstr,
                  "Field whose values determine the style of glyphs")
        .Method(1013, "CategoryNames",
                {In(Enum("KvAxisEnum"), "axis"), In(kVariant.Pointer(), "aryNames")},
                "Retrieve SafeArray of category values for a categorical field")
        .Method(1014, "CategoryOrdering",
                {In(Enum("KvAxisEnum"), "axis"), In(kVariant.Pointer(), "aryOrdering")},
                "Set ordering of categories for a categorical field")
        .Done();
}

// Ids do not follow slot order; for example GroupVisibility (106) stands before Group (102), and
// the point-size methods 98 to 100 sit between the group methods and PointsSize (101).
std::vector<MemberDesc> KvTimeTableMembers() {
    return MemberList()
        .PutGet(-512, "Font", Iface("IFontDisp"), "")
        .Get(-515, "Window", kLong, "")
        .Property(37, "ColorBy", kBstr,
                  "“table field [table field, helpcontext(IDH_STOCK)] ...” colored by")
        .Property(38, "ColorScale", Enum("KvColorScaleEnum"), "Color scale")
        .Property(48, "Files", kBstr, "File names loaded")
        .Property(112, "ContinuousIndicate", kBool, "Continuous indicate: 1 if on, 0 if off")
        .Property(1, "Data", kBstr, "“Table fieldx fieldy” being displayed; fieldx must be numeric")
        .Property(57, "ShowUnselected", kBool, "Show unselected as gray (1); else omit (0)")
        .Property(94, "AsAngles", kBool, "Enable angle coding")
        .Property(95, "FilledDurations", kBool, "Fill durations")
        .Method(96, "ShowGroup", {In(kLong, "which")}, "Show group with index")
        .Method(97, "HideGroup", {In(kLong, "which")}, "Hide group with index")
        .Method(98, "PointsDefault", {}, "Return to default size")
        .Method(99, "PointsLarger", {}, "Make glyphs larger")
        .Method(100, "PointsSmaller", {}, "Make glyphs smaller")
        .Property(101, "PointsSize", kDouble, "Size of points; 1.0 is default")
        .Property(106, "GroupVisibility", kBstr, "Visibility by group name")
        .Property(102, "Group", kBstr, "Field defining groups")
        .Property(103, "Size", kBstr, "Field defining size")
        .Property(104, "GlyphAngle", kBstr, "Field defining glyph angle")
        .Property(105, "Duration", kBstr, "Field defining duration")
        .Property(39, "ZoomScale", kDouble, "Zoom scale factor")
        .Property(40, "PanX", kLong, "X offset")
        .Property(41, "PanY", kLong, "Y offset")
        .Done();
}

// The 1001 to 1007 range is listed out of id order, and ColorByWeight (1005) comes after
// CustomColumnOrder (1007); reordering these calls would change the slots.
std::vector<MemberDesc> KvTesseraMembers() {
    return MemberList()
        .PutGet(-512, "Font", Iface("IFontDisp"), "")
        .Get(-515, "Window", kLong, "")
        .Property(37, "ColorBy", kBstr,
                  "“table field [table field, helpcontext(IDH_STOCK)] ...” colored by")
        .Property(38, "ColorScale", Enum("KvColorScaleEnum"), "Color scale")
        .Property(48, "Files", kBstr, "File names loaded")
        .Property(112, "ContinuousIndicate", kBool, "Continuous indicate: 1 if on, 0 if off")
        .Property(1, "Data", kBstr, "“Table fieldx fieldy” being displayed")
        .Property(57, "ShowUnselected", kBool, "Show unselected as gray; else omit")
        .Property(1004, "ShowGrid", kBool, "Show grid under data")
        .Property(1003, "DisplayMethod", Enum("KvTesseraDisplayEnum"),
                  "Display as bubbles, blocks, sideblocks, 3D surface")
        .Property(1002, "ColumnOrder", Enum("KvBarOrderEnum"),
                  "Sort columns:  Original, label, size, cluster")
        .Property(1001, "RowOrder", Enum("KvBarOrderEnum"),
                  "Order rows:  Original, label, size, cluster")
        .Property(284, "ThreeD", kBool, "Display in 3D; else 2D")
        .Property(7, "WeightBy", kBstr, "“field” to weight by")
        .Property(1006, "CustomRowOrder", kBstr, "persist custom row order")
        .Property(1007, "CustomColumnOrder", kBstr, "persist custom row order")
        .Method(1005, "ColorByWeight", {}, "color by aggregated weighting field")
        .Property(39, "ZoomScale", kDouble, "Zoom scale factor")
        .Property(40, "PanX", kLong, "X offset")
        .Property(41, "PanY", kLong, "Y offset")
        .Done();
}

// A single property of two slots, appended after IKvTessera's members because IKvTessera2 names
// IKvTessera as its base.
std::vector<MemberDesc> KvTessera2Members() {
    return MemberList()
        .Property(306, "PoolWeights", kBool, "Sum negative & positive weights")
        .Done();
}

// Is3D is get-only. RangeX uses Property (get, put), but RangeY through Mouse3D use PutGet (put,
// get), so this list mixes both slot orders. BindMouseReport3D returns its result through an out
// parameter rather than a retval.
std::vector<MemberDesc> Kv3DMembers() {
    return MemberList()
        .Get(148, "Is3D", kBool, "is 3D?")
        .Property(146, "Projection", Enum("Kv3DProjectionEnum"), "3D projection")
        .Property(147, "BackWalls", kBool, "3D: Show back walls")
        .Property(137, "Transparent", kBool, "3D: Draw transparent")
        .Property(138, "ColorUnselected", kBool, "3D: Unselected as color; otherwise gray")
        .Property(139, "Alpha", kDouble, "3D: Default Alpha for transparents")
        .Property(140, "ScaleFactor", kDouble, "3D zoom scale factor")
        .Property(141, "TranslateX", kDouble, "3D X offset")
        .Property(142, "TranslateY", kDouble, "3D Y offset")
        .Property(143, "RotateX", kDouble, "3D rotation X in degrees")
        .Property(144, "RotateY", kDouble, "3D rotation Y in degrees")
        .Property(145, "RotateZ", kDouble, "3D rotation Z in degrees")
        .Property(134, "RangeX", kDouble, "3D Range of X axis")
        .PutGet(135, "RangeY", kDouble, "3D Range of Y axis")
        .PutGet(136, "RangeZ", kDouble, "3D Range of Z axis")
        .PutGet(278, "EasterEgg", kBool, "3D Enable/disable easter egg")
        .PutGet(279, "Precision3D", Enum("Kv3DPrecision"),
                "3D drawing precision:  High, Regular, Low, Lowest")
        .PutGet(280, "Mouse3D", kBstr, "3D: String describing mouse bindings for 3D views")
        .Method(281, "BindMouse3D",
                {In(Enum("KvMouseKey"), "mk"), In(Enum("KvMouseFunction"), "fcn")},
                "3D:  Bind mouse to function")
        .Method(282, "BindMouseReport3D",
                {In(Enum("KvMouseKey"), "mk"), Out(Enum("KvMouseFunction").Pointer(), "fcn")},
                "3D:  Report mouse binding to function")
        .Done();
}

// Three double properties, each a get then a put.
std::vector<MemberDesc> Kv3DLightingMembers() {
    return MemberList()
        .Property(317, "LightAmbient", kDouble, "3D Ambient Lighting")
        .Property(318, "LightDiffuse", kDouble, "3D Diffuse Lighting")
        .Property(319, "LightSpecular", kDouble, "3D Specular Lighting")
        .Done();
}

// Four properties in the order given, each a get then a put.
std::vector<MemberDesc> KvCalculatedMeasureMembers() {
    return MemberList()
        .Property(328, "Average", kBstr,
                  "list of “weight count sumsq” triples for calculating average/stddev")
        .Property(329, "CalcEquation", kBstr, "equation for calculated measure")
        .Property(330, "CalcOption", Enum("KvCalcOption"), "calculated measure option")
        .Property(331, "ModifyWeightName", kBool, "modify weight name")
        .Done();
}

// Every interface built through Dual gets the same three flags: dual, nonextensible and
// oleautomation. Only IKvView, IKvView2 and IKvEventSource are built with their own flags.
InterfaceDesc Dual(std::string name, const IID& iid, std::string base, std::string help,
                   std::vector<MemberDesc> members) {
    return {std::move(name), iid,
            std::move(base), {.dual = true, .nonextensible = true, .oleautomation = true},
            std::move(help), std::move(members)};
}

std::vector<InterfaceDesc> Interfaces() {
    // Used for IKvView and IKvView2, which unlike Dual leaves oleautomation unset.
    const InterfaceFlags vtableDual{.dual = true, .nonextensible = true};
    std::vector<InterfaceDesc> interfaces;
    // IKvView starts directly on IUnknown with the Vu methods numbered from 0x60010000, followed
    // by the 25 view members.
    interfaces.push_back(
        {"IKvView", IID_IKvView, "IUnknown", vtableDual, "IKvView Interface",
         MemberList().Append(VuMembers(0x60010000)).Append(ViewPropertyMembers()).Done()});
    // IKvView2 lists only its own members; those of IKvView come through the base name.
    interfaces.push_back({"IKvView2", IID_IKvView2, "IKvView", vtableDual, "IKvView2 Interface",
                          View2Members(0x60020013)});
    // IKvView3 repeats the members of IKvView and IKvView2 on a dispatch base, so scripts
    // reach them all through one interface.
    interfaces.push_back(Dual("IKvView3", IID_IKvView3, "IDispatch", "IKvView3 Interface",
                              MemberList()
                                  .Append(VuMembers(0x60020000))
                                  .Append(ViewPropertyMembers())
                                  .Append(View2Members(0x60020039))
                                  .Append(View3OwnMembers())
                                  .Done()));
    // IKvView4 derives from IKvView3 and adds only its three properties.
    interfaces.push_back(
        Dual("IKvView4", IID_IKvView4, "IKvView3", "IKvView4 Interface", KvView4Members()));
    // These interfaces each derive directly from IDispatch and hold only their own members.
    interfaces.push_back(Dual("IKvDataItems", IID_IKvDataItems, "IDispatch",
                              "IKvDataItems Interface", KvDataItemsMembers()));
    interfaces.push_back(Dual("IKvPicture", IID_IKvPicture, "IDispatch",
                              "IKvPicture Interface, providing a picture property",
                              KvPictureMembers()));
    interfaces.push_back(
        Dual("IKvDataBrowser", IID_IKvDataBrowser, "IDispatch",
             "IKvDataBrowser Interface: extension for restorable custom database conections",
             KvDataBrowserMembers()));
    // A dispatch-only interface with no members and empty help; the coclasses mark it as their
    // source interface.
    interfaces.push_back(
        {"IKvEventSource", IID_IKvEventSource, "IDispatch", {.dispatchOnly = true}, "", {}});
    interfaces.push_back(Dual("IKvScatterPlot", IID_IKvScatterPlot, "IDispatch",
                              "IKvScatterPlot Interface", KvScatterPlotMembers()));
    // IKvScatterPlot2 names IKvScatterPlot as base, so a flattened view of it is expected to
    // include the base members ahead of its own.
    interfaces.push_back(Dual("IKvScatterPlot2", IID_IKvScatterPlot2, "IKvScatterPlot",
                              "IKvScatterPlot2 Interface", KvScatterPlot2Members()));
    interfaces.push_back(Dual("IKvTimeTable", IID_IKvTimeTable, "IDispatch",
                              "IKvTimeTable Interface", KvTimeTableMembers()));
    interfaces.push_back(Dual("IKvTessera", IID_IKvTessera, "IDispatch", "IKvTessera Interface",
                              KvTesseraMembers()));
    interfaces.push_back(Dual("IKvTessera2", IID_IKvTessera2, "IKvTessera", "IKvTessera2 Interface",
                              KvTessera2Members()));
    interfaces.push_back(Dual("IKv3D", IID_IKv3D, "IDispatch", "IKv3D Interface", Kv3DMembers()));
    interfaces.push_back(Dual("IKv3DLighting", IID_IKv3DLighting, "IDispatch",
                              "IKv3DLighting Interface", Kv3DLightingMembers()));
    interfaces.push_back(Dual("IKvCalculatedMeasure", IID_IKvCalculatedMeasure, "IDispatch",
                              "IKvCalculatedMeasure Interface", KvCalculatedMeasureMembers()));
    // The vector keeps push order, which is the order OrrelDispatchInterface later flattens and
    // searches.
    return interfaces;
}

// Values are given explicitly and may repeat or be listed out of numeric order. In KvBarOrderEnum,
// KvBySize and KvByCount share 1, and KvByReverse and KvByReverseLabel share 128. Each reverse
// entry is its base value plus 128, for example KvByReverseCluster 133 = 128 + 5. In
// KvColorScaleEnum every nonzero value is a distinct power of two, from 1 up to 128.
std::vector<EnumDesc> Enums() {
    return {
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
}

// Default, Also and Source differ only in the two flags after the name: Default sets the first,
// Source sets both, and Also sets neither.
ImplementedInterface Default(std::string name) {
    return {std::move(name), true, false};
}

ImplementedInterface Also(std::string name) {
    return {std::move(name), false, false};
}

ImplementedInterface Source(std::string name) {
    return {std::move(name), true, true};
}

// Each tool class lists one Default interface, then further interfaces through Also, then
// IKvEventSource as its Source. Each property-page class exposes only IUnknown as its default.
// Names here are plain strings that must match interface names built in Interfaces().
std::vector<CoClassDesc> CoClasses() {
    return {
        {"KvScatterPlotTool",
         CLSID_KvScatterPlotTool,
         "ScatterPlot tool",
         {Default("IKvScatterPlot2"), Also("IKvScatterPlot"), Also("IKvView3"), Also("IKvView2"),
          Also("IKvView"), Also("IKvPicture"), Also("IKvDataBrowser"), Source("IKvEventSource")}},
        {"ScatPPg", CLSID_ScatPPg, "ScatterPlot properties page", {Default("IUnknown")}},
        {"KvTimeTableTool",
         CLSID_KvTimeTableTool,
         "Time Table tool",
         {Default("IKvTimeTable"), Also("IKvView4"), Also("IKvView3"), Also("IKvView2"),
          Also("IKvView"), Also("IKvPicture"), Also("IKvDataBrowser"), Source("IKvEventSource")}},
        {"TimeTablePPg", CLSID_TimeTablePPg, "Time Table properties", {Default("IUnknown")}},
        {"KvTesseraTool",
         CLSID_KvTesseraTool,
         "Tessera Tool",
         {Default("IKvTessera2"), Also("IKvTessera"), Also("IKvView3"), Also("IKvView2"),
          Also("IKvView"), Also("IKv3D"), Also("IKvPicture"), Also("IKvDataBrowser"),
          Also("IKv3DLighting"), Also("IKvCalculatedMeasure"), Source("IKvEventSource")}},
        {"TesseraPPg", CLSID_TesseraPPg, "TesseraPPg Class", {Default("IUnknown")}},
    };
}

// Each call builds fresh enum, interface and coclass vectors; OrrelLib is the only caller, so this
// runs at most once.
TypeLibraryDesc Build() {
    return {
        "OrrelLib", LIBID_OrrelLib, 1,          0, 1033, "Orrel 1.0 Type Library", "KvComps.chm",
        Enums(),    Interfaces(),   CoClasses()};
}

} // namespace

// The function-local static is initialised on the first call, and since C++11 that initialisation
// is thread-safe. Later calls return a reference to the same object, which lives until program
// exit.
const TypeLibraryDesc& OrrelLib() {
    static const TypeLibraryDesc library = Build();
    return library;
}

const InterfaceDesc* OrrelDispatchInterface(std::string_view name) {
    // Built once on the first call, after OrrelLib itself, and kept for the life of the program,
    // so returned pointers never dangle.
    static const std::vector<InterfaceDesc> flattened = [] {
        std::vector<InterfaceDesc> all;
        // Flattens each interface in the library's order; the result keeps that order and the same
        // names.
        for (const InterfaceDesc& iface : OrrelLib().interfaces) {
            all.push_back(OrrelLib().Flattened(iface));
        }
        return all;
    }();
    // A linear, case-sensitive match on the whole name; interface names are distinct here, so the
    // first match is the only match.
    const auto it = std::find_if(flattened.begin(), flattened.end(),
                                 [&](const InterfaceDesc& iface) { return iface.name == name; });
    // Returns nullptr for an unknown name; otherwise a pointer into the static vector, which is
    // never modified after it is built.
    return it == flattened.end() ? nullptr : &*it;
}
