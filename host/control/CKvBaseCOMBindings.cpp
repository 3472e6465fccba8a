// The dispatch binding tables of the control base: every member of IKvView4 (with the
// IKvView3 members it inherits), IKvPicture and IKvDataBrowser, and of the 3D store
// (IKv3D, IKv3DLighting, IKvCalculatedMeasure), each bound once.
#include "host/control/CKvBaseCOM.h"

namespace {

using B = CKvBaseCOM;
using K = KvResource;

// A colour property: get and put of the colour of one resource key.
template <K::ColorKey key>
HRESULT getColor(B& self, BSTR* value) {
    // One function per key is instantiated, which gives every colour property its own function
    // pointer for BindGet and BindPut. The key is fixed at compile time and handed to
    // get_ElemColor or put_ElemColor at run time.
    return self.get_ElemColor(key, value);
}

template <K::ColorKey key>
HRESULT putColor(B& self, BSTR value) {
    return self.put_ElemColor(key, value);
}

// Expands to two entries, a get and a put under the same DISPID; for example, KV_COLOR(85,
// KVCOLOR_FOREGROUND) binds both to key KVCOLOR_FOREGROUND.
#define KV_COLOR(id, key) BindGet<&getColor<K::key>>(id), BindPut<&putColor<K::key>>(id)
// Needs both get_name and put_name on CKvBaseCOM, so a property with only a getter, such as Is3D,
// must be bound with BindGet alone.
#define KV_PROPERTY(id, name) BindGet<&B::get_##name>(id), BindPut<&B::put_##name>(id)

// The ids of the view-framework methods in IKvView3.
constexpr DISPID kVu = 0x60020000;

// The colour DISPIDs must pair with the same keys as ColorDispid's table (85 to 92, then 232, 233
// and 260 to 263, in key order), since put_ElemColor announces a change under ColorDispid(key).
constexpr DispatchBinding kView4[] = {
    // IKvView members, as IKvView3 repeats them
    BindMethod<&B::VuTableCount>(kVu + 0x00),
    BindMethod<&B::VuFieldCount>(kVu + 0x01),
    BindMethod<&B::VuGet_TableName>(kVu + 0x02),
    BindMethod<&B::VuPut_TableName>(kVu + 0x03),
    BindMethod<&B::VuGet_FieldName>(kVu + 0x04),
    BindMethod<&B::VuPut_FieldName>(kVu + 0x05),
    BindMethod<&B::VuManufacture>(kVu + 0x06),
    BindMethod<&B::VuAllowed>(kVu + 0x07),
    BindMethod<&B::VuUse>(kVu + 0x08),
    BindMethod<&B::VuTypes>(kVu + 0x09),
    BindMethod<&B::VuPPgUp>(kVu + 0x0A),
    BindMethod<&B::VuGetFieldXorY>(kVu + 0x0B),
    BindMethod<&B::VuPPgDown>(kVu + 0x0C),
    KV_PROPERTY(37, ColorBy),
    KV_PROPERTY(38, ColorScale),
    KV_PROPERTY(48, Files),
    KV_PROPERTY(112, ContinuousIndicate),
    KV_COLOR(85, KVCOLOR_FOREGROUND),
    KV_COLOR(86, KVCOLOR_BACKGROUND),
    KV_COLOR(87, KVCOLOR_BACKGROUND2),
    KV_COLOR(88, KVCOLOR_SELECTED),
    KV_COLOR(89, KVCOLOR_UNSELECTED),
    KV_COLOR(90, KVCOLOR_OVERLAY),
    KV_COLOR(91, KVCOLOR_SELECTOR),
    KV_COLOR(92, KVCOLOR_LABEL),
    BindMethod<&B::Command>(113),
    // IKvView2 members
    KV_COLOR(232, KVCOLOR_OVERPLOT),
    KV_COLOR(233, KVCOLOR_MISSING),
    KV_COLOR(260, KVCOLOR_SHINE),
    KV_COLOR(261, KVCOLOR_SHADOW),
    KV_COLOR(262, KVCOLOR_COLORCONTRAST),
    KV_COLOR(263, KVCOLOR_GOALLINE),
    BindMethod<&B::ItemsAt>(207),
    KV_PROPERTY(255, SelOpPrimary),
    KV_PROPERTY(256, SelOpSecondary),
    KV_PROPERTY(257, SelectorShape),
    BindMethod<&B::VuPutFieldXorY>(0x60020039),
    // IKvView3's own
    KV_PROPERTY(307, HoverIndicate),
    KV_PROPERTY(308, HoverLocate),
    KV_PROPERTY(309, ContinuousLocate),
    KV_PROPERTY(310, FlickerFreeDrawing),
    BindMethod<&B::SelectAll>(58),
    BindMethod<&B::SelectNone>(59),
    BindMethod<&B::DeleteUnselected>(60),
    BindMethod<&B::RestoreDeleted>(61),
    BindMethod<&B::ToggleSelected>(285),
    KV_PROPERTY(315, HelpFileName),
    KV_PROPERTY(316, TableDeleteUI),
    // IKvView4
    KV_PROPERTY(325, MissingLabel),
    KV_PROPERTY(326, GraphicsStyle),
    KV_PROPERTY(327, ShowMissing),
    // IKvPicture
    KV_PROPERTY(DISPID_PICTURE, Picture),
    // IKvDataBrowser
    KV_PROPERTY(323, BrowserScript),
    KV_PROPERTY(324, BrowserComponent),
};

// Every DISPID here must match the one the corresponding put in the 3D file passes to Changed; for
// example, BindMouse3D at 281 reports its change under Mouse3D's 280.
constexpr DispatchBinding kStore3D[] = {
    // IKv3D
    BindGet<&B::get_Is3D>(148),
    KV_PROPERTY(146, Projection),
    KV_PROPERTY(147, BackWalls),
    KV_PROPERTY(137, Transparent),
    KV_PROPERTY(138, ColorUnselected),
    KV_PROPERTY(139, Alpha),
    KV_PROPERTY(140, ScaleFactor),
    KV_PROPERTY(141, TranslateX),
    KV_PROPERTY(142, TranslateY),
    KV_PROPERTY(143, RotateX),
    KV_PROPERTY(144, RotateY),
    KV_PROPERTY(145, RotateZ),
    KV_PROPERTY(134, RangeX),
    KV_PROPERTY(135, RangeY),
    KV_PROPERTY(136, RangeZ),
    KV_PROPERTY(278, EasterEgg),
    KV_PROPERTY(279, Precision3D),
    KV_PROPERTY(280, Mouse3D),
    BindMethod<&B::BindMouse3D>(281),
    BindMethod<&B::BindMouseReport3D>(282),
    // IKv3DLighting
    KV_PROPERTY(317, LightAmbient),
    KV_PROPERTY(318, LightDiffuse),
    KV_PROPERTY(319, LightSpecular),
    // IKvCalculatedMeasure
    KV_PROPERTY(328, Average),
    KV_PROPERTY(329, Equation),
    KV_PROPERTY(330, CalcOption),
    KV_PROPERTY(331, ModifyWeightName),
};

#undef KV_COLOR
#undef KV_PROPERTY

} // namespace

// The arrays have static storage, so the returned span stays valid for the life of the program.
std::span<const DispatchBinding> CKvBaseCOM::View4Bindings() {
    return kView4;
}

std::span<const DispatchBinding> CKvBaseCOM::Store3DBindings() {
    return kStore3D;
}

namespace {

// Joining text to the empty u"" literal makes the name a UTF-16 string. Only the name, DISPID and
// variant type are filled in; the other three fields are null.
#define KV_SETTING(text, dispid, vartype)                                                          \
    { u"" text, dispid, nullptr, vartype, nullptr, nullptr }

// In the order of their puts on a load; an entry its control's map already has is skipped.
constexpr ATL_PROPMAP_ENTRY kBaseSettings[] = {
    KV_SETTING("SelectorShape", 257, VT_I4),      KV_SETTING("SelOpPrimary", 255, VT_I4),
    KV_SETTING("SelOpSecondary", 256, VT_I4),     KV_SETTING("ForegroundColor", 85, VT_BSTR),
    KV_SETTING("BackgroundColor", 86, VT_BSTR),   KV_SETTING("Background2Color", 87, VT_BSTR),
    KV_SETTING("SelectedColor", 88, VT_BSTR),     KV_SETTING("UnselectedColor", 89, VT_BSTR),
    KV_SETTING("OverlayColor", 90, VT_BSTR),      KV_SETTING("SelectorColor", 91, VT_BSTR),
    KV_SETTING("LabelColor", 92, VT_BSTR),        KV_SETTING("OverplotColor", 232, VT_BSTR),
    KV_SETTING("MissingColor", 233, VT_BSTR),     KV_SETTING("ShineColor", 260, VT_BSTR),
    KV_SETTING("ShadowColor", 261, VT_BSTR),      KV_SETTING("BorderColor", 262, VT_BSTR),
    KV_SETTING("GoalLineColor", 263, VT_BSTR),    KV_SETTING("MissingLabel", 325, VT_BSTR),
    KV_SETTING("ShowMissing", 327, VT_BOOL),      KV_SETTING("HoverIndicate", 307, VT_BOOL),
    KV_SETTING("HoverLocate", 308, VT_BOOL),      KV_SETTING("ContinuousIndicate", 112, VT_BOOL),
    KV_SETTING("ContinuousLocate", 309, VT_BOOL), KV_SETTING("FlickerFreeDrawing", 310, VT_BOOL),
    KV_SETTING("TableDeleteUI", 316, VT_BOOL),    KV_SETTING("GraphicsStyle", 326, VT_I4),
    KV_SETTING("HelpFileName", 315, VT_BSTR),
};

#undef KV_SETTING

} // namespace

// BorderColor is saved under 262, the DISPID bound to KVCOLOR_COLORCONTRAST, so a setting name
// need not match its property name.
KvPersistExtension CKvBaseCOM::GetPersistExtension() {
    return {u"BaseSettingsVersion", 1, kBaseSettings};
}
