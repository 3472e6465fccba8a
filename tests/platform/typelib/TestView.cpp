/*
 * Backs CTestView's automation interfaces with one constant binding table, where each entry ties a
 * DISPID to a get, a put or a method call on CTestView. An entry calls either a hand-written
 * member or a Prop accessor that copies one field. A read-write property is two entries with the
 * same DISPID, one getter and one putter. Members that reject their input go through Fail, which
 * records error information before returning the HRESULT.
 */
#include "tests/platform/typelib/TestView.h"

#include "platform/com/ErrorInfo.h"
#include "platform/com/SafeArray.h"
#include "tests/platform/typelib/TestObject.h"

#include <type_traits>

namespace {

constexpr LONG kItemCount = 5;

// Reads and writes one field as a property; a CComBSTR field travels as a BSTR.
template <auto Field>
struct Prop;

// Deduces the owning class C and the field type T from the member pointer. For a CComBSTR field,
// kText makes the value type BSTR, so Get copies the string out and Put builds a new CComBSTR from
// the caller's BSTR.
template <class C, class T, T C::*F>
struct Prop<F> {
    static constexpr bool kText = std::is_same_v<T, CComBSTR>;
    using Value = std::conditional_t<kText, BSTR, T>;

    static HRESULT Get(C& object, Value* value) {
        if constexpr (kText) {
            return (object.*F).CopyTo(value);
        } else {
            *value = object.*F;
            return S_OK;
        }
    }
    static HRESULT Put(C& object, Value value) {
        if constexpr (kText) {
            object.*F = CComBSTR(BstrView(value));
        } else {
            object.*F = value;
        }
        return S_OK;
    }
};

// Fills an error object with this view's source, the description converted to UTF-16, and a fixed
// help file and context. It installs the object as the thread's error information and returns hr
// unchanged, so a member can end with return Fail(...).
HRESULT Fail(HRESULT hr, const char* description) {
    CComPtr<ICreateErrorInfo> create;
    CreateErrorInfo(&create);
    create->SetSource(u"Orrel.TestView");
    create->SetDescription(Utf8ToUtf16(description).c_str());
    create->SetHelpFile(u"KvComps.chm");
    create->SetHelpContext(42);
    CComPtr<IErrorInfo> info;
    create.QueryInterface(&info.p);
    SetErrorInfo(0, info);
    return hr;
}

using V = CTestView;

// Expands to a getter and a putter for the same DISPID, both through Prop, so one line makes a
// field read-write.
#define ORREL_PROPERTY(id, field)                                                                  \
    BindGet<&Prop<&V::field>::Get>(id), BindPut<&Prop<&V::field>::Put>(id)

// window and is3D bind only a Prop getter, which makes them read-only. pointSize pairs a Prop
// getter with put_PointSize, so writes are checked while reads copy the field.
constexpr DispatchBinding kBindings[] = {
    // IKvDataItems
    BindMethod<&V::TableName>(203),
    BindMethod<&V::FirstIndex>(204),
    BindMethod<&V::GetEnum>(205),
    BindGet<&V::get_Item>(DISPID_VALUE),
    BindGet<&V::get_Count>(206),
    BindGet<+[](V& self, IUnknown** value) { return self.GetEnum(value); }>(DISPID_NEWENUM),
    // IKvScatterPlot
    BindPut<&V::put_Font>(DISPID_FONT),
    BindGet<&V::get_Font>(DISPID_FONT),
    BindGet<&Prop<&V::window>::Get>(DISPID_HWND),
    ORREL_PROPERTY(37, colorBy),
    ORREL_PROPERTY(38, colorScale),
    ORREL_PROPERTY(48, files),
    ORREL_PROPERTY(112, continuousIndicate),
    ORREL_PROPERTY(1, data),
    ORREL_PROPERTY(57, showUnselected),
    ORREL_PROPERTY(76, highlightedSize),
    ORREL_PROPERTY(77, trendLine),
    ORREL_PROPERTY(78, trendSmooth),
    ORREL_PROPERTY(79, xJitters),
    ORREL_PROPERTY(80, yJitters),
    BindGet<&Prop<&V::pointSize>::Get>(82),
    BindPut<&V::put_PointSize>(82),
    ORREL_PROPERTY(83, xTransform),
    ORREL_PROPERTY(84, yTransform),
    BindMethod<&V::Jitter>(81),
    ORREL_PROPERTY(39, zoomScale),
    ORREL_PROPERTY(40, panX),
    ORREL_PROPERTY(41, panY),
    // IKvScatterPlot2
    ORREL_PROPERTY(1008, linkedScaling),
    ORREL_PROPERTY(252, zoomXScale),
    ORREL_PROPERTY(253, zoomYScale),
    ORREL_PROPERTY(1009, xCategoryOrdering),
    ORREL_PROPERTY(1010, yCategoryOrdering),
    ORREL_PROPERTY(1011, glyphSizeField),
    ORREL_PROPERTY(1012, glyphStyleField),
    BindMethod<&V::CategoryNames>(1013),
    BindMethod<&V::CategoryOrdering>(1014),
    // IKv3D
    BindGet<&Prop<&V::is3D>::Get>(148),
    ORREL_PROPERTY(146, projection),
    ORREL_PROPERTY(147, backWalls),
    ORREL_PROPERTY(137, transparent),
    ORREL_PROPERTY(138, colorUnselected),
    ORREL_PROPERTY(139, alpha),
    ORREL_PROPERTY(140, scaleFactor),
    ORREL_PROPERTY(141, translateX),
    ORREL_PROPERTY(142, translateY),
    ORREL_PROPERTY(143, rotateX),
    ORREL_PROPERTY(144, rotateY),
    ORREL_PROPERTY(145, rotateZ),
    ORREL_PROPERTY(134, rangeX),
    ORREL_PROPERTY(135, rangeY),
    ORREL_PROPERTY(136, rangeZ),
    ORREL_PROPERTY(278, easterEgg),
    ORREL_PROPERTY(279, precision3D),
    ORREL_PROPERTY(280, mouse3D),
    BindMethod<&V::BindMouse3D>(281),
    BindMethod<&V::BindMouseReport3D>(282),
};

#undef ORREL_PROPERTY

} // namespace

// The span views a namespace-scope constant array, so it stays valid for the whole program.
std::span<const DispatchBinding> CTestView::Bindings() {
    return kBindings;
}

HRESULT CTestView::TableName(BSTR* name) {
    *name = BstrFromUtf8("Cases");
    return S_OK;
}

HRESULT CTestView::FirstIndex(LONG* index) {
    *index = 3;
    return S_OK;
}

// The object is built non-dispatchable, and its one starting reference passes to the caller.
HRESULT CTestView::GetEnum(IUnknown** enumerator) {
    *enumerator = new TestObject(false);
    return S_OK;
}

// Valid indexes are 0 through 4 because kItemCount is 5. For example, item 3 reads as 30.
HRESULT CTestView::get_Item(LONG index, LONG* value) {
    if (index < 0 || index >= kItemCount) {
        return Fail(E_INVALIDARG, "Index out of range");
    }
    *value = index * 10;
    return S_OK;
}

HRESULT CTestView::get_Count(LONG* count) {
    *count = kItemCount;
    return S_OK;
}

HRESULT CTestView::put_Font(IDispatch* newFont) {
    font = newFont;
    return S_OK;
}

HRESULT CTestView::get_Font(IDispatch** current) {
    return font.CopyTo(current);
}

HRESULT CTestView::put_PointSize(double size) {
    // Written as !(size > 0) so that NaN is refused along with zero and negative sizes.
    if (!(size > 0)) {
        return Fail(E_INVALIDARG, "Point size must be greater than 0");
    }
    pointSize = size;
    return S_OK;
}

HRESULT CTestView::Jitter(LONG which) {
    jitter = which;
    return S_OK;
}

HRESULT CTestView::CategoryNames(LONG axis, VARIANT* names) {
    // Axis 0 yields Ford and Volvo, and any other axis yields Light and Heavy.
    const char* const categories[] = {axis == 0 ? "Ford" : "Light", axis == 0 ? "Volvo" : "Heavy"};
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 2);
    if (array == nullptr) {
        return E_OUTOFMEMORY;
    }
    for (LONG i = 0; i < 2; ++i) {
        CComBSTR name = CComBSTR::FromUtf8(categories[i]);
        SafeArrayPutElement(array, &i, name.m_str);
    }
    // Frees whatever names held before it takes the new two-element array.
    VariantClear(names);
    names->vt = VT_ARRAY | VT_BSTR;
    names->parray = array;
    return S_OK;
}

HRESULT CTestView::CategoryOrdering(LONG axis, VARIANT* ordering) {
    if (ordering->vt != (VT_ARRAY | VT_BSTR)) {
        return Fail(E_INVALIDARG, "The ordering must be an array of strings");
    }
    // last starts at -1, so the loop does not run if no bound is read. For the elements a, b and
    // c, the upper bound is 2 and text becomes "a b c".
    LONG last = -1;
    SafeArrayGetUBound(ordering->parray, 1, &last);
    CComBSTR text;
    for (LONG i = 0; i <= last; ++i) {
        CComBSTR name;
        SafeArrayGetElement(ordering->parray, &i, &name);
        text.Append(i == 0 ? u"" : u" ");
        text.Append(name);
    }
    (axis == 0 ? xCategoryOrdering : yCategoryOrdering) = text;
    return S_OK;
}

HRESULT CTestView::BindMouse3D(MouseKey key, MouseFunction function) {
    // Only MouseKey::Left has a stored binding, so every other key is refused with error
    // information.
    if (key != MouseKey::Left) {
        return Fail(E_INVALIDARG, "Only the left button can be bound");
    }
    leftButton = function;
    return S_OK;
}

HRESULT CTestView::BindMouseReport3D(MouseKey key, MouseFunction* function) {
    *function = key == MouseKey::Left ? leftButton : MouseFunction::None;
    return S_OK;
}
