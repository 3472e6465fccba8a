/*
 * Provides the COM control that the script host tests create by name, in two forms: the full one
 * and a plain one with no type information, persistence interfaces or draw function. Make builds
 * the object with its window and hands the host its dispatch pointer, window, draw and close
 * callbacks. Scripts reach it through GetIDsOfNames, which matches names without regard to ASCII
 * case, and through Invoke. Invoke sends ids below kAdd to Get and Put and ids from kAdd on to
 * Call, whose argument table relies on the method ids kAdd to kSquare being consecutive in the
 * listed order. Window messages are logged into events_, which scripts read through Events and
 * empty through ClearEvents.
 */
#include "tests/apps/orrel/ScriptTestControl.h"

#include "apps/orrel/ControlFactory.h"
#include "host/draw/KvWindow.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/SafeArray.h"
#include "platform/typelib/ModelTypeLib.h"
#include "platform/typelib/StdOleLib.h"
#include "platform/win/InputState.h"
#include "platform/win/Menu.h"
#include "platform/win/Paint.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"

#include <cairo.h>
#include <cstring>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace {

// One entry of the name table GetIDsOfNames searches in order; the first name that matches gives
// the DISPID.
struct Member {
    const char16_t* name;
    DISPID id;
};

constexpr Member kMembers[] = {
    {u"Text", ScriptTestControl::kText},     {u"Count", ScriptTestControl::kCount},
    {u"Real", ScriptTestControl::kReal},     {u"Flag", ScriptTestControl::kFlag},
    {u"Color", ScriptTestControl::kColor},   {u"Name", ScriptTestControl::kName},
    {u"Events", ScriptTestControl::kEvents}, {u"Self", ScriptTestControl::kSelf},
    {u"Alive", ScriptTestControl::kAlive},   {u"Add", ScriptTestControl::kAdd},
    {u"Echo", ScriptTestControl::kEcho},     {u"Fail", ScriptTestControl::kFail},
    {u"Sum", ScriptTestControl::kSum},       {u"ClearEvents", ScriptTestControl::kClearEvents},
    {u"Same", ScriptTestControl::kSame},     {u"Range", ScriptTestControl::kRange},
    {u"Square", ScriptTestControl::kSquare},
};

// The interface id under which the type library publishes DScriptTest; GetTypeInfo looks the type
// up by it.
constexpr IID IID_DScriptTest{
    0x6f72b0f1u, 0x5c21u, 0x4e11u, {0x9a, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08}};

// Every parameter is named "p". An indirection of 1 makes it a pointer, which out and retval
// parameters need.
ParamDesc Param(TypeKind kind, unsigned indirection, std::uint8_t flags) {
    return {"p", TypeDesc{kind, "", indirection}, flags};
}

// The members of the control as its type information describes them.
TypeLibraryDesc ScriptTestLibrary() {
    const ParamDesc variantIn = Param(TypeKind::Variant, 0, kParamIn);
    const ParamDesc variantResult = Param(TypeKind::Variant, 1, kParamOut | kParamRetval);
    // A read-write property is two members under one DISPID: a getter that returns through a
    // pointer, and a setter that takes the value.
    const auto property = [](std::string name, DISPID id, TypeKind kind) {
        return std::vector<MemberDesc>{
            {name, id, MemberKind::PropGet, {Param(kind, 1, kParamOut | kParamRetval)}, ""},
            {name, id, MemberKind::PropPut, {Param(kind, 0, kParamIn)}, ""}};
    };
    InterfaceDesc face{"DScriptTest", IID_DScriptTest, "IDispatch", {}, "", {}};
    // The interface is described as dispatch-only, so callers reach every member through Invoke.
    face.flags.dispatchOnly = true;
    for (auto [name, id, kind] : {std::tuple{"Text", ScriptTestControl::kText, TypeKind::Bstr},
                                  {"Count", ScriptTestControl::kCount, TypeKind::Long},
                                  {"Real", ScriptTestControl::kReal, TypeKind::Double},
                                  {"Flag", ScriptTestControl::kFlag, TypeKind::Bool},
                                  {"Color", ScriptTestControl::kColor, TypeKind::Long}}) {
        for (MemberDesc& member : property(name, id, kind)) {
            face.members.push_back(std::move(member));
        }
    }
    // Name and Events have getters only. Self and Alive appear in kMembers but not in this
    // description, so only the names and not the type information know them.
    face.members.insert(
        face.members.end(),
        {
            {"Name",
             ScriptTestControl::kName,
             MemberKind::PropGet,
             {Param(TypeKind::Bstr, 1, kParamOut | kParamRetval)},
             ""},
            {"Events",
             ScriptTestControl::kEvents,
             MemberKind::PropGet,
             {Param(TypeKind::Bstr, 1, kParamOut | kParamRetval)},
             ""},
            {"Add",
             ScriptTestControl::kAdd,
             MemberKind::Method,
             {variantIn, variantIn, variantResult},
             ""},
            {"Echo", ScriptTestControl::kEcho, MemberKind::Method, {variantIn, variantResult}, ""},
            {"Fail", ScriptTestControl::kFail, MemberKind::Method, {}, ""},
            {"Sum", ScriptTestControl::kSum, MemberKind::Method, {variantIn, variantResult}, ""},
            {"ClearEvents", ScriptTestControl::kClearEvents, MemberKind::Method, {}, ""},
            {"Same",
             ScriptTestControl::kSame,
             MemberKind::Method,
             {variantIn, variantIn, variantResult},
             ""},
            {"Range",
             ScriptTestControl::kRange,
             MemberKind::Method,
             {Param(TypeKind::Long, 0, kParamIn), Param(TypeKind::Variant, 1, kParamIn)},
             ""},
            {"Square",
             ScriptTestControl::kSquare,
             MemberKind::Method,
             {Param(TypeKind::Long, 0, kParamIn), Param(TypeKind::Long, 1, kParamOut)},
             ""},
        });
    TypeLibraryDesc library;
    library.name = "ScriptTestLib";
    // The library's own id, distinct from the interface id above.
    library.libid = GUID{0x6f72b0f2u, 0x5c21u, 0x4e11u, {0x9a, 0x10, 0, 0, 0, 0, 0, 0x09}};
    library.interfaces.push_back(std::move(face));
    return library;
}

// Only A to Z are folded, so "count" matches "Count" while letters outside ASCII must match
// exactly.
bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Stores description as the thread's error information and returns hr unchanged. A caller that
// reads the error information gets the text, as with "Count must not be negative" in the tests.
HRESULT Refuse(HRESULT hr, const OLECHAR* description) {
    CComPtr<ICreateErrorInfo> create;
    CreateErrorInfo(&create);
    create->SetDescription(description);
    CComPtr<IErrorInfo> info;
    create.QueryInterface(&info);
    SetErrorInfo(0, info);
    return hr;
}

std::string Mouse(const char* what, WPARAM keys, LPARAM lParam) {
    // GET_X_LPARAM and GET_Y_LPARAM keep the sign. For example, a left press at (10, 20) with
    // Shift and Ctrl held logs "down 10 20 shift ctrl".
    std::string text = std::string(what) + " " + std::to_string(GET_X_LPARAM(lParam)) + " " +
                       std::to_string(GET_Y_LPARAM(lParam));
    if ((keys & MK_SHIFT) != 0) {
        text += " shift";
    }
    if ((keys & MK_CONTROL) != 0) {
        text += " ctrl";
    }
    return text;
}

} // namespace

// Both names build through Make; only the plain flag differs.
void ScriptTestControl::Register() {
    ControlFactory::Instance().Register(
        "Orrel.ScriptTest", [](int width, int height) { return Make(width, height, false); });
    ControlFactory::Instance().Register(
        "Orrel.ScriptTest.Plain", [](int width, int height) { return Make(width, height, true); });
}

ScriptControl ScriptTestControl::Make(int width, int height, bool plain) {
    CComPtr<ScriptTestControl> control;
    // Attach adopts the new object's reference without adding one. If a throw follows, control
    // releases it.
    control.Attach(new ScriptTestControl(plain));
    // The window is created with the control, so its messages reach this control's WindowProc.
    control->window_ = CreateWindow(control, "script test", WS_VISIBLE, 0, 0, width, height);
    if (control->window_ == nullptr) {
        throw std::runtime_error("the test control got no window");
    }
    // m_sizeExtent records the size the factory asked for.
    control->m_sizeExtent = {width, height};
    ScriptControl made;
    made.dispatch = static_cast<IDispatch*>(control);
    made.window = control->window_;
    if (!plain) {
        // The draw callback holds a reference to the control, so the control lives at least as
        // long as the callback. It fills the whole picture with the current color.
        made.draw = [control](KvWindow& window) {
            window.ForeColor(KvColor::FromRgb(static_cast<std::uint32_t>(control->color_)));
            window.FillRect(0, 0, window.Width(), window.Height());
        };
    }
    // The handle is cleared after DestroyWindow, so the destructor does not destroy the window a
    // second time.
    made.close = [control] {
        if (control->window_ != nullptr) {
            DestroyWindow(control->window_);
            control->window_ = nullptr;
        }
    };
    return made;
}

ScriptTestControl::~ScriptTestControl() {
    // Lowers the count that the Alive property reports.
    --alive_;
    if (window_ != nullptr) {
        DestroyWindow(window_);
    }
}

HRESULT ScriptTestControl::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    // The plain form answers only IUnknown and IDispatch. Each interface handed out carries a
    // reference added below.
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
        *object = static_cast<IDispatch*>(this);
    } else if (!plain_ && iid == IID_IPersistPropertyBag) {
        *object = static_cast<IPersistPropertyBag*>(this);
    } else if (!plain_ && iid == IID_IPersistStreamInit) {
        *object = static_cast<IPersistStreamInit*>(this);
    } else if (!plain_ && iid == IID_IPersistStorage) {
        *object = static_cast<IPersistStorage*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG ScriptTestControl::Release() {
    // left is read before the delete, so the return never touches a freed member.
    const ULONG left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT ScriptTestControl::GetTypeInfoCount(UINT* count) {
    *count = plain_ ? 0 : 1;
    return S_OK;
}

HRESULT ScriptTestControl::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
    if (info == nullptr) {
        return E_POINTER;
    }
    *info = nullptr;
    if (plain_ || index != 0) {
        return DISP_E_BADINDEX;
    }
    // Built on the first call and shared by every control in the process. If Create fails, made
    // stays null, and every later call returns E_UNEXPECTED without trying again.
    static ITypeLib* const library = [] {
        CComPtr<ITypeLib> standard;
        StdOleTypeLib(&standard);
        ITypeLib* made = nullptr;
        ModelTypeLib::Create(ScriptTestLibrary(), standard, &made);
        return made;
    }();
    return library == nullptr ? E_UNEXPECTED : library->GetTypeInfoOfGuid(IID_DScriptTest, info);
}

HRESULT ScriptTestControl::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    // Only one name per call is served. Named arguments are refused because only the member name
    // is looked up.
    if (count != 1) {
        return DISP_E_UNKNOWNNAME;
    }
    for (const Member& member : kMembers) {
        if (SameName(member.name, names[0])) {
            ids[0] = member.id;
            return S_OK;
        }
    }
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

// A put is checked first, so the put flag wins over get. A put must carry one argument named
// DISPID_PROPERTYPUT. A get must carry no arguments and needs somewhere to put the result.
HRESULT ScriptTestControl::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                  VARIANT* result, EXCEPINFO* exception, UINT* argError) {
    if (params == nullptr) {
        return E_INVALIDARG;
    }
    if (result != nullptr) {
        VariantInit(result);
    }
    // Ids from kAdd on are methods only; reading or writing them as properties is refused.
    if (id >= kAdd) {
        return (flags & DISPATCH_METHOD) != 0 ? Call(id, *params, result, exception, argError)
                                              : DISP_E_MEMBERNOTFOUND;
    }
    if ((flags & DISPATCH_PROPERTYPUT) != 0) {
        if (params->cArgs != 1 || params->cNamedArgs != 1 ||
            params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
            return DISP_E_BADPARAMCOUNT;
        }
        return Put(id, params->rgvarg[0]);
    }
    if (params->cArgs != 0) {
        return DISP_E_BADPARAMCOUNT;
    }
    return result == nullptr ? E_POINTER : Get(id, result);
}

// Reached only for ids below kAdd. Detach moves the value into result without a copy. Self hands
// out this same object, which the host must map back to the script's existing wrapper.
HRESULT ScriptTestControl::Get(DISPID id, VARIANT* result) {
    CComVariant value;
    switch (id) {
    case kText:
        value = CComVariant(text_);
        break;
    case kCount:
        value = CComVariant(count_);
        break;
    case kReal:
        value = CComVariant(real_);
        break;
    case kFlag:
        value = CComVariant(flag_);
        break;
    case kColor:
        value = CComVariant(color_);
        break;
    case kName:
        value = CComVariant(u"script test control");
        break;
    case kEvents:
        value = CComVariant::FromUtf8(events_);
        break;
    case kSelf:
        value = CComVariant(static_cast<IDispatch*>(this));
        break;
    case kAlive:
        value = CComVariant(static_cast<LONG>(alive_.load()));
        break;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
    return value.Detach(result);
}

// ChangeType coerces the script's value, so '12' sets Count to 12. A failed coercion's HRESULT
// goes back to the caller unchanged, and the member keeps its old value.
HRESULT ScriptTestControl::Put(DISPID id, const VARIANT& in) {
    CComVariant value;
    HRESULT hr = S_OK;
    switch (id) {
    case kText:
        if (SUCCEEDED(hr = value.ChangeType(VT_BSTR, &in))) {
            text_ = CComBSTR(BstrView(value.bstrVal));
        }
        break;
    case kCount:
        if (SUCCEEDED(hr = value.ChangeType(VT_I4, &in))) {
            // A negative Count is refused with a description and leaves count_ as it was.
            if (value.lVal < 0) {
                return Refuse(E_INVALIDARG, u"Count must not be negative");
            }
            count_ = value.lVal;
        }
        break;
    case kReal:
        if (SUCCEEDED(hr = value.ChangeType(VT_R8, &in))) {
            real_ = value.dblVal;
        }
        break;
    case kFlag:
        if (SUCCEEDED(hr = value.ChangeType(VT_BOOL, &in))) {
            flag_ = value.boolVal != VARIANT_FALSE;
        }
        break;
    case kColor:
        if (SUCCEEDED(hr = value.ChangeType(VT_I4, &in))) {
            // Only the low 24 bits are kept, so 0x1FF0000 becomes 0xFF0000. The window is
            // invalidated so the next WM_PAINT shows the new color.
            color_ = value.lVal & 0xFFFFFF;
            InvalidateRect(window_, nullptr, TRUE);
        }
        break;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
    // Only a successful put marks the control as needing a save.
    if (SUCCEEDED(hr)) {
        m_bRequiresSave = true;
    }
    return hr;
}

HRESULT ScriptTestControl::Call(DISPID id, DISPPARAMS& params, VARIANT* result,
                                EXCEPINFO* exception, UINT* argError) {
    // Add, Echo, Fail, Sum, ClearEvents, Same, Range, Square
    static constexpr UINT kArgs[] = {2, 1, 0, 1, 0, 2, 2, 2};
    // The bound check must come before indexing kArgs with id - kAdd.
    if (id > kSquare) {
        return DISP_E_MEMBERNOTFOUND;
    }
    if (params.cArgs != kArgs[id - kAdd]) {
        return DISP_E_BADPARAMCOUNT;
    }
    CComVariant value;
    switch (id) {
    case kAdd: {
        // Arguments come last first.
        CComVariant a;
        CComVariant b;
        // rgvarg[1] is the first argument, and argError reports the index within rgvarg, not the
        // script's position.
        if (FAILED(a.ChangeType(VT_R8, &params.rgvarg[1]))) {
            if (argError != nullptr) {
                *argError = 1;
            }
            return DISP_E_TYPEMISMATCH;
        }
        if (FAILED(b.ChangeType(VT_R8, &params.rgvarg[0]))) {
            if (argError != nullptr) {
                *argError = 0;
            }
            return DISP_E_TYPEMISMATCH;
        }
        // Two integer arguments give an integer result, so 2 + 3 yields 5 and not 5.0; any other
        // pair gives a double.
        const bool integers = params.rgvarg[0].vt == VT_I4 && params.rgvarg[1].vt == VT_I4;
        value = integers ? CComVariant(static_cast<LONG>(a.dblVal + b.dblVal))
                         : CComVariant(a.dblVal + b.dblVal);
        break;
    }
    case kEcho:
        value = CComVariant(params.rgvarg[0]);
        break;
    // The description and kFailCode travel in EXCEPINFO, and DISP_E_EXCEPTION tells the caller to
    // read them.
    case kFail:
        if (exception != nullptr) {
            *exception = EXCEPINFO{};
            exception->bstrSource = SysAllocString(u"Orrel.ScriptTest");
            exception->bstrDescription = SysAllocString(u"the test control failed on purpose");
            exception->scode = kFailCode;
        }
        return DISP_E_EXCEPTION;
    // Only a one-dimensional array of VARIANTs is accepted. The bounds start at 0 and -1, so an
    // empty array sums to 0. One element that does not convert to a number refuses the whole call.
    case kSum: {
        const VARIANT& in = params.rgvarg[0];
        if (in.vt != (VT_ARRAY | VT_VARIANT)) {
            if (argError != nullptr) {
                *argError = 0;
            }
            return DISP_E_TYPEMISMATCH;
        }
        LONG lower = 0;
        LONG upper = -1;
        SafeArrayGetLBound(in.parray, 1, &lower);
        SafeArrayGetUBound(in.parray, 1, &upper);
        double sum = 0;
        for (LONG i = lower; i <= upper; ++i) {
            CComVariant element;
            SafeArrayGetElement(in.parray, &i, &element);
            if (FAILED(element.ChangeType(VT_R8))) {
                return Refuse(DISP_E_TYPEMISMATCH, u"Sum adds numbers only");
            }
            sum += element.dblVal;
        }
        value = CComVariant(sum);
        break;
    }
    // Leaves result empty, so the script sees undefined.
    case kClearEvents:
        events_.clear();
        break;
    // Identity is pointer equality of two dispatch values; anything that is not an object compares
    // false.
    case kSame: {
        const VARIANT& a = params.rgvarg[1];
        const VARIANT& b = params.rgvarg[0];
        value = CComVariant(a.vt == VT_DISPATCH && b.vt == VT_DISPATCH && a.pdispVal == b.pdispVal);
        break;
    }
    // Range(3, v) with v passed by reference replaces v with the array [0, 1, 2]. A by-value
    // second argument makes the call succeed without changing anything.
    case kRange: {
        CComVariant count;
        if (FAILED(count.ChangeType(VT_I4, &params.rgvarg[1]))) {
            return DISP_E_TYPEMISMATCH;
        }
        // A value passed by value is the caller's copy: nothing reaches the caller.
        if (params.rgvarg[0].vt != (VT_BYREF | VT_VARIANT)) {
            break;
        }
        SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(count.lVal));
        for (LONG i = 0; i < count.lVal; ++i) {
            SafeArrayPutElement(array, &i, &i);
        }
        VARIANT* values = params.rgvarg[0].pvarVal;
        // The caller's old value is cleared first, so whatever it held is freed before the array
        // takes its place.
        VariantClear(values);
        values->vt = VT_ARRAY | VT_I4;
        values->parray = array;
        break;
    }
    // The out argument may come as a reference to a long or to a VARIANT; for 4 either one
    // receives 16. Any other type is a type mismatch.
    case kSquare: {
        CComVariant n;
        if (FAILED(n.ChangeType(VT_I4, &params.rgvarg[1]))) {
            return DISP_E_TYPEMISMATCH;
        }
        VARIANT& out = params.rgvarg[0];
        if (out.vt == (VT_BYREF | VT_I4)) {
            *out.plVal = n.lVal * n.lVal;
        } else if (out.vt == (VT_BYREF | VT_VARIANT)) {
            VariantClear(out.pvarVal);
            out.pvarVal->vt = VT_I4;
            out.pvarVal->lVal = n.lVal * n.lVal;
        } else {
            return DISP_E_TYPEMISMATCH;
        }
        break;
    }
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
    // Methods called without a result slot still succeed; value then goes out of scope unused.
    return result == nullptr ? S_OK : value.Detach(result);
}

// Events are joined by semicolons, for example "down 1 2;up 1 2", with no separator before the
// first.
void ScriptTestControl::Log(const std::string& event) {
    if (!events_.empty()) {
        events_ += ';';
    }
    events_ += event;
}

void ScriptTestControl::ShowMenu(int x, int y) {
    HMENU menu = CreatePopupMenu();
    // The check mark shows which of the two colors is current. The grayed Locked item cannot be
    // chosen.
    AppendMenu(menu, MF_STRING | (color_ == kRed ? MF_CHECKED : 0), kMenuRed, "Red");
    AppendMenu(menu, MF_STRING | (color_ == kBlue ? MF_CHECKED : 0), kMenuBlue, "Blue");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING | MF_GRAYED, kMenuLocked, "Locked");
    POINT point{x, y};
    // TrackPopupMenu takes screen coordinates, while the mouse message gave client ones.
    ClientToScreen(window_, &point);
    // TPM_RETURNCMD makes the call return the chosen id instead of posting WM_COMMAND. A return of
    // 0 means the menu was dismissed.
    const auto chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON,
                                                         point.x, point.y, 0, window_, nullptr));
    DestroyMenu(menu);
    if (chosen == 0) {
        return;
    }
    Log("menu " + std::to_string(chosen));
    // Only Red and Blue can be chosen, so any id other than kMenuRed means Blue.
    color_ = chosen == kMenuRed ? kRed : kBlue;
    InvalidateRect(window_, nullptr, TRUE);
}

LRESULT ScriptTestControl::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(hwnd, &paint);
        // The paint fills the whole window with color_, the same value the draw callback uses, so
        // both pictures show one color.
        cairo_t* cr = DcCairo(dc);
        cairo_set_source_rgb(cr, ((color_ >> 16) & 0xFF) / 255.0, ((color_ >> 8) & 0xFF) / 255.0,
                             (color_ & 0xFF) / 255.0);
        cairo_paint(cr);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_MOUSEMOVE:
        Log(Mouse("move", wParam, lParam));
        return 0;
    case WM_LBUTTONDOWN:
        Log(Mouse("down", wParam, lParam));
        return 0;
    case WM_LBUTTONUP:
        Log(Mouse("up", wParam, lParam));
        return 0;
    case WM_LBUTTONDBLCLK:
        Log(Mouse("dblclick", wParam, lParam));
        return 0;
    case WM_RBUTTONDOWN:
        Log(Mouse("rdown", wParam, lParam));
        return 0;
    case WM_RBUTTONUP:
        Log(Mouse("rup", wParam, lParam));
        // The menu opens after "rup" is logged, so a choice appears in Events after the button
        // release.
        ShowMenu(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_KEYDOWN:
        // Shift and Ctrl pressed alone are not logged; a negative GetKeyState means the key is
        // down and adds its word to the logged key.
        if (wParam != VK_SHIFT && wParam != VK_CONTROL) {
            std::string key = "key " + std::to_string(wParam);
            key += GetKeyState(VK_SHIFT) < 0 ? " shift" : "";
            key += GetKeyState(VK_CONTROL) < 0 ? " ctrl" : "";
            Log(key);
        }
        return 0;
    case WM_CHAR:
        Log(std::string("char ") + static_cast<char>(wParam));
        return 0;
    default:
        // Every message not handled above gets the default handling.
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
