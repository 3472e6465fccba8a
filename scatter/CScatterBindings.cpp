// The dispatch binding table of IKvScatterPlot2: its own members and those of IKvScatterPlot
// it inherits, each bound once. Generic members go to the control base's accessors.
#include "scatter/CScatter.h"

namespace {

using S = CScatter;

// Binds a member the control declares itself, taking its get_ and put_ members by pointer.
#define KV_PROPERTY(id, name) BindGet<&S::get_##name>(id), BindPut<&S::put_##name>(id)
// For accessors inherited from the base, the unary plus turns each captureless lambda into a plain
// function pointer that can serve as a template argument.
#define KV_BASE_PROPERTY(id, name, Type)                                                           \
    BindGet<+[](S& self, Type* value) { return self.get_##name(value); }>(id),                     \
        BindPut<+[](S& self, Type value) { return self.put_##name(value); }>(id)
// Binds a view parameter straight to GetProp and PutProp under the same id, with no checks in the
// control.
#define KV_PARAM(id, Type)                                                                         \
    BindGet<+[](S& self, Type* value) { return self.GetProp(id, value); }>(id),                    \
        BindPut<+[](S& self, Type value) { return self.PutProp(id, value); }>(id)

// Widens the stored SHORT to a LONG for the caller; *value is written only when the read succeeds.
HRESULT getEnum(S& self, DISPID id, LONG* value) {
    SHORT held = 0;
    const HRESULT hr = self.GetProp(id, &held);
    if (SUCCEEDED(hr)) {
        *value = held;
    }
    return hr;
}

// A value outside SHORT's range gets DISP_E_OVERFLOW instead of being truncated when stored.
HRESULT putEnum(S& self, DISPID id, LONG value) {
    if (value < -32768 || value > 32767) {
        return DISP_E_OVERFLOW;
    }
    return self.PutProp(id, static_cast<SHORT>(value));
}

// Enumerations are exposed as LONG but stored as SHORT, going through getEnum and putEnum.
#define KV_ENUM_PARAM(id)                                                                          \
    BindGet<+[](S& self, LONG* value) { return getEnum(self, id, value); }>(id),                   \
        BindPut<+[](S& self, LONG value) { return putEnum(self, id, value); }>(id)

// The ids are the decimal forms of the property map's DISPIDs, e.g. 76 is 0x4C and 1008 is 0x3F0.
// The window binding at -515 is get-only.
constexpr DispatchBinding kPlot2[] = {
    // IKvScatterPlot
    KV_BASE_PROPERTY(-512, Font, IDispatch*),
    BindGet<+[](S& self, LONG* window) { return self.get_Window(window); }>(-515),
    KV_BASE_PROPERTY(37, ColorBy, BSTR),
    KV_BASE_PROPERTY(38, ColorScale, LONG),
    KV_BASE_PROPERTY(48, Files, BSTR),
    KV_BASE_PROPERTY(112, ContinuousIndicate, VARIANT_BOOL),
    KV_PROPERTY(1, Data),
    KV_PROPERTY(57, ShowUnselected),
    KV_PARAM(76, SHORT),
    KV_ENUM_PARAM(77),
    KV_PARAM(78, double),
    KV_PROPERTY(79, XJitters),
    KV_PROPERTY(80, YJitters),
    KV_PARAM(82, double),
    KV_ENUM_PARAM(83),
    KV_ENUM_PARAM(84),
    BindMethod<&S::Jitter>(81),
    KV_BASE_PROPERTY(39, ZoomScale, double),
    KV_BASE_PROPERTY(40, PanX, LONG),
    KV_BASE_PROPERTY(41, PanY, LONG),
    // IKvScatterPlot2's own
    KV_PROPERTY(1008, LinkedScaling),
    KV_BASE_PROPERTY(252, ZoomXScale, double),
    KV_BASE_PROPERTY(253, ZoomYScale, double),
    KV_PROPERTY(1009, XCategoryOrdering),
    KV_PROPERTY(1010, YCategoryOrdering),
    KV_PROPERTY(1011, GlyphSizeField),
    KV_PROPERTY(1012, GlyphStyleField),
    BindMethod<&S::CategoryNames>(1013),
    BindMethod<&S::CategoryOrdering>(1014),
};

#undef KV_ENUM_PARAM
#undef KV_PARAM
#undef KV_BASE_PROPERTY
#undef KV_PROPERTY

} // namespace

std::span<const DispatchBinding> CScatter::PlotBindings() {
    return kPlot2;
}
