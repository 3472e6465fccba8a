/*
 * Exposes COM IDispatch objects to a Duktape script as Proxy objects. Each object gets an Entry in
 * entries_, and its wrapper is a proxy over a plain target that stores the entry index under a
 * hidden key. The proxy uses one shared handler, kept in the global stash, whose get, set and has
 * traps call GetIDsOfNames and Invoke. byHeapPtr_ maps the heap pointers of both target and proxy
 * back to the index. Arguments become VARIANTs in a protected call, and results come back through
 * PushVariant, which reuses one wrapper per COM identity. A finalizer releases an entry when its
 * target is collected. Close releases every entry and clears the stash pointer, so later
 * finalizers and traps find no bridge.
 */
#include "apps/orrel/JsBridge.h"

#include "apps/orrel/JsError.h"
#include "apps/orrel/JsNative.h"
#include "apps/orrel/JsOutArgument.h"
#include "apps/orrel/JsText.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/SafeArray.h"
#include "platform/win/Window.h"

#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

namespace {

// Stash keys for the bridge pointer and for the shared proxy handler.
constexpr const char* kStashBridge = "orrelBridge";
constexpr const char* kStashHandler = "orrelHandler";
// Hidden-symbol keys, which script code cannot reach by ordinary property access, so a script
// cannot forge an entry index or member id.
constexpr const char* kEntryKey = DUK_HIDDEN_SYMBOL("entry");
constexpr const char* kDispIdKey = DUK_HIDDEN_SYMBOL("dispid");
constexpr const char* kMemberKey = DUK_HIDDEN_SYMBOL("member");
// A function handed out for a member keeps the wrapper of its object alive.
constexpr const char* kOwnerKey = DUK_HIDDEN_SYMBOL("owner");

// Arrays inside arrays deeper than this are refused (and a self-containing array ends).
constexpr int kMaxDepth = 32;

// Names the engine and libraries ask any object for; an object without such a member
// answers undefined rather than failing.
constexpr std::array<std::string_view, 6> kProbes{"toString",    "valueOf", "toJSON",
                                                  "constructor", "then",    "inspect"};

// True only for an exact, case-sensitive match with one of the six names.
bool IsProbe(std::string_view name) {
    for (std::string_view probe : kProbes) {
        if (probe == name) {
            return true;
        }
    }
    return false;
}

// The variants of one call's arguments, freed however the call ends.
class VariantList {
public:
    // Every slot is initialized, so VariantClear is valid even for slots a failed conversion never
    // filled. Clearing releases the strings, arrays and object references the arguments own.
    explicit VariantList(std::size_t count) : values_(count) {
        for (VARIANT& v : values_) {
            VariantInit(&v);
        }
    }
    ~VariantList() {
        for (VARIANT& v : values_) {
            VariantClear(&v);
        }
    }
    VariantList(const VariantList&) = delete;
    VariantList& operator=(const VariantList&) = delete;
    VARIANT* Data() noexcept { return values_.data(); }

private:
    std::vector<VARIANT> values_;
};

// Plain data handed through duk_safe_call to ConvertValues.
struct ConvertJob {
    JsBridge* bridge;
    VARIANT* out;
    duk_idx_t count;
};

// A new BSTR of the engine string at `index`; null when memory runs out. Its C++ objects
// are gone when it returns, so the engine may raise after it.
BSTR NewBstr(duk_context* ctx, duk_idx_t index) noexcept {
    try {
        duk_size_t length = 0;
        const char* text = duk_get_lstring(ctx, index, &length);
        // The explicit length keeps any NUL inside the string.
        const std::u16string units = JsToUtf16(std::string_view(text, length));
        return SysAllocStringLen(units.data(), static_cast<UINT>(units.size()));
    } catch (...) {
        return nullptr;
    }
}

// Only a whole number within LONG that is not negative zero counts. So 3.0 goes to a control as
// VT_I4, while 2.5, 2147483648 and -0 go as VT_R8, which keeps their value and sign.
bool IsInt32(double value) {
    return std::trunc(value) == value && value >= std::numeric_limits<LONG>::min() &&
           value <= std::numeric_limits<LONG>::max() && !(value == 0 && std::signbit(value));
}

// Strips the "TypeError: " an error's text starts with.
std::string MessageOf(const std::string& text) {
    // Only the first matching prefix is removed: "Error: bad value" becomes "bad value", and any
    // other text is left as it is.
    for (std::string_view prefix : {"TypeError: ", "RangeError: ", "Error: "}) {
        if (text.starts_with(prefix)) {
            return text.substr(prefix.size());
        }
    }
    return text;
}

std::string NameOfKey(duk_context* ctx, duk_idx_t index) {
    duk_size_t length = 0;
    const char* text = duk_get_lstring(ctx, index, &length);
    return JsToUtf8(std::string_view(text, length));
}

} // namespace

// Stores this bridge in the global stash and builds the handler the wrappers share. The traps are
// declared with three, four and two arguments: (target, key, receiver) for get, (target, key,
// value, receiver) for set and (target, key) for has. The stash is popped at the end, so the value
// stack is as it was.
JsBridge::JsBridge(duk_context* ctx) : ctx_(ctx) {
    duk_push_global_stash(ctx);
    duk_push_pointer(ctx, this);
    duk_put_prop_string(ctx, -2, kStashBridge);
    duk_push_object(ctx);
    duk_push_c_function(ctx, JsNative<&JsBridge::GetTrap>, 3);
    duk_put_prop_string(ctx, -2, "get");
    duk_push_c_function(ctx, JsNative<&JsBridge::SetTrap>, 4);
    duk_put_prop_string(ctx, -2, "set");
    duk_push_c_function(ctx, JsNative<&JsBridge::HasTrap>, 2);
    duk_put_prop_string(ctx, -2, "has");
    duk_put_prop_string(ctx, -2, kStashHandler);
    duk_pop(ctx);
}

JsBridge::~JsBridge() {
    Close();
}

// Returns null before construction has stored a bridge and after Close has replaced it with null.
JsBridge* JsBridge::Find(duk_context* ctx) {
    duk_push_global_stash(ctx);
    duk_get_prop_string(ctx, -1, kStashBridge);
    auto* bridge = static_cast<JsBridge*>(duk_get_pointer(ctx, -1));
    duk_pop_2(ctx);
    return bridge;
}

JsBridge& JsBridge::Of(duk_context* ctx) {
    JsBridge* bridge = Find(ctx);
    if (bridge == nullptr) {
        throw JsError("the object was released when its script ended", E_UNEXPECTED);
    }
    return *bridge;
}

// std::exchange makes a second Close do nothing, including the one the destructor makes.
void JsBridge::Close() noexcept {
    if (std::exchange(closed_, true)) {
        return;
    }
    // Finalizers that run after this (the engine's own end) find no bridge and do nothing.
    duk_push_global_stash(ctx_);
    duk_push_pointer(ctx_, nullptr);
    duk_put_prop_string(ctx_, -2, kStashBridge);
    duk_pop(ctx_);
    // Entries are released from the last to the first. Slots a finalizer has already emptied hold
    // null, and Release ignores them.
    while (!entries_.empty()) {
        std::unique_ptr<Entry> entry = std::move(entries_.back());
        entries_.pop_back();
        Release(std::move(entry));
    }
    byHeapPtr_.clear();
}

// The dispatch and identity references are dropped first, then a control's close function runs.
// Any exception from close is swallowed, because this method is noexcept.
void JsBridge::Release(std::unique_ptr<Entry> entry) noexcept {
    if (!entry) {
        return;
    }
    entry->control.dispatch = nullptr;
    entry->identity = nullptr;
    if (entry->control.close) {
        try {
            entry->control.close();
        } catch (...) {
            // A control that fails to close still goes: nothing refers to it any more.
        }
    }
}

// Argument 0 is the target being collected. A slot that is already empty, or an index past the
// end, is skipped. The slot stays in entries_ as null rather than being erased, so the indices
// held by other wrappers stay valid.
duk_ret_t JsBridge::Finalize(duk_context* ctx) {
    JsBridge* bridge = Find(ctx);
    if (bridge == nullptr) {
        return 0;
    }
    duk_get_prop_string(ctx, 0, kEntryKey);
    const auto index = static_cast<std::size_t>(duk_get_uint(ctx, -1));
    duk_pop(ctx);
    if (index >= bridge->entries_.size() || !bridge->entries_[index]) {
        return 0;
    }
    std::unique_ptr<Entry> entry = std::move(bridge->entries_[index]);
    // Both heap pointers of this entry, the target's and the proxy's, map to the index, so both
    // are removed.
    std::erase_if(bridge->byHeapPtr_, [index](const auto& item) { return item.second == index; });
    Release(std::move(entry));
    return 0;
}

// ---- Wrappers ----

void JsBridge::PushWrapper(std::size_t index) {
    // Room for the stash, the target, the handler and the finalizer function.
    if (!duk_check_stack(ctx_, 4)) {
        throw JsError(JsError::Kind::Range, "too many nested calls");
    }
    duk_push_global_stash(ctx_);
    duk_push_object(ctx_);
    duk_push_uint(ctx_, static_cast<duk_uint_t>(index));
    duk_put_prop_string(ctx_, -2, kEntryKey);
    // When the script no longer reaches the wrapper, its target goes too, and the object
    // with it: a script that makes many objects holds only those it keeps.
    duk_push_c_function(ctx_, &JsBridge::Finalize, 2);
    duk_set_finalizer(ctx_, -2);
    // The target's pointer is taken before duk_push_proxy consumes the target. After the proxy is
    // pushed, the stash sits just below it and is removed, so only the proxy is left.
    void* target = duk_get_heapptr(ctx_, -1);
    duk_get_prop_string(ctx_, -2, kStashHandler);
    duk_push_proxy(ctx_, 0);
    void* wrapper = duk_get_heapptr(ctx_, -1);
    duk_remove(ctx_, -2);
    // The traps find an entry through the target's hidden key, while an argument a script passes
    // is the proxy. Both pointers are mapped so that EntryAt recognizes either one.
    byHeapPtr_[target] = index;
    byHeapPtr_[wrapper] = index;
    // Kept so that PushObject can push this same proxy again when the object comes back.
    entries_[index]->wrapper = wrapper;
}

// A control always gets a new entry, even if its identity matches an existing one. isControl marks
// it as accepted by ControlAt. A failed IUnknown query leaves the identity null.
void JsBridge::PushControl(ScriptControl control, const std::string& progId) {
    auto entry = std::make_unique<Entry>();
    if (control.dispatch) {
        control.dispatch->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&entry->identity));
    }
    entry->control = std::move(control);
    entry->name = progId;
    entry->isControl = true;
    entries_.push_back(std::move(entry));
    PushWrapper(entries_.size() - 1);
}

// Objects are compared by their IUnknown identity, so an object handed back twice reaches the
// script as the same proxy. An object whose IUnknown query fails has a null identity, never
// matches, and gets a new entry each time.
void JsBridge::PushObject(IDispatch* object) {
    if (object == nullptr) {
        duk_push_null(ctx_);
        return;
    }
    CComPtr<IUnknown> identity;
    object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    for (const auto& entry : entries_) {
        if (entry && identity && entry->identity == identity) {
            duk_push_heapptr(ctx_, entry->wrapper);
            return;
        }
    }
    auto entry = std::make_unique<Entry>();
    entry->control.dispatch = object;
    entry->identity = identity;
    entry->name = "object";
    entries_.push_back(std::move(entry));
    PushWrapper(entries_.size() - 1);
}

// Returns -1 for a non-object or for an object that is neither a target nor a proxy of a live
// entry.
long JsBridge::EntryAt(duk_idx_t index) const {
    if (!duk_is_object(ctx_, index)) {
        return -1;
    }
    auto found = byHeapPtr_.find(duk_get_heapptr(ctx_, index));
    return found == byHeapPtr_.end() ? -1 : static_cast<long>(found->second);
}

// Rejects a plain object handed back by a call, and a control whose window has been destroyed,
// even though its entry still lives.
ScriptControl& JsBridge::ControlAt(duk_idx_t index, const char* what) {
    const long entry = EntryAt(index);
    if (entry < 0 || !entries_[static_cast<std::size_t>(entry)]->isControl) {
        throw JsError(JsError::Kind::Type,
                      std::string(what) + " must be a control made by Orrel.create");
    }
    ScriptControl& control = entries_[static_cast<std::size_t>(entry)]->control;
    if (control.window == nullptr || !IsWindow(control.window)) {
        throw JsError(std::string(what) + ": the control's window is gone", E_UNEXPECTED);
    }
    return control;
}

// An unknown value is named "object", through a static string, so the returned reference stays
// valid.
const std::string& JsBridge::NameAt(duk_idx_t index) {
    const long entry = EntryAt(index);
    static const std::string unknown = "object";
    return entry < 0 ? unknown : entries_[static_cast<std::size_t>(entry)]->name;
}

// Reads the index from the hidden key of `holder`, which is a target or a function made by
// GetTrap. It throws when that entry has already been released, or when the bridge is closed.
std::size_t JsBridge::EntryOf(duk_context* ctx, duk_idx_t holder) {
    duk_get_prop_string(ctx, holder, kEntryKey);
    const auto index = static_cast<std::size_t>(duk_get_uint(ctx, -1));
    duk_pop(ctx);
    const JsBridge& bridge = Of(ctx);
    if (index >= bridge.entries_.size() || !bridge.entries_[index]) {
        throw JsError("the object was released when its script ended", E_UNEXPECTED);
    }
    return index;
}

// ---- Traps ----

duk_ret_t JsBridge::GetTrap(duk_context* ctx) {
    JsBridge& bridge = Of(ctx);
    const std::size_t index = EntryOf(ctx, 0);
    if (!duk_is_string(ctx, 1) || duk_is_symbol(ctx, 1)) {
        duk_push_undefined(ctx);
        return 1;
    }
    const std::string name = NameOfKey(ctx, 1);
    const Entry& entry = *bridge.entries_[index];
    DISPID id = DISPID_UNKNOWN;
    const HRESULT found = bridge.FindMember(index, name, &id);
    if (FAILED(found)) {
        if (name == "toString") {
            duk_push_c_function(ctx, JsNative<&JsBridge::ObjectToString>, 0);
            duk_push_uint(ctx, static_cast<duk_uint_t>(index));
            duk_put_prop_string(ctx, -2, kEntryKey);
            // The function keeps the proxy alive through kOwnerKey, as the member functions below
            // do.
            duk_dup(ctx, 2);
            duk_put_prop_string(ctx, -2, kOwnerKey);
            return 1;
        }
        if (IsProbe(name)) {
            duk_push_undefined(ctx);
            return 1;
        }
        throw JsError("'" + name + "' is not a member of " + entry.name, found);
    }
    try {
        bridge.Invoke(index, id, name, DISPATCH_PROPERTYGET, 0, 0);
        return 1;
    } catch (const JsError& e) {
        // An error with no HRESULT counts as S_OK here, so it is rethrown, like every code other
        // than the three that mean the member needs arguments.
        const HRESULT hr = e.HResult().value_or(S_OK);
        if (hr != DISP_E_MEMBERNOTFOUND && hr != DISP_E_BADPARAMCOUNT &&
            hr != DISP_E_PARAMNOTOPTIONAL) {
            throw;
        }
    }
    // No property to read without arguments: the member is called.
    duk_push_c_function(ctx, JsNative<&JsBridge::CallMember>, DUK_VARARGS);
    duk_push_uint(ctx, static_cast<duk_uint_t>(index));
    duk_put_prop_string(ctx, -2, kEntryKey);
    duk_push_int(ctx, id);
    duk_put_prop_string(ctx, -2, kDispIdKey);
    duk_dup(ctx, 1);
    duk_put_prop_string(ctx, -2, kMemberKey);
    duk_dup(ctx, 2);
    duk_put_prop_string(ctx, -2, kOwnerKey);
    return 1;
}

duk_ret_t JsBridge::SetTrap(duk_context* ctx) {
    JsBridge& bridge = Of(ctx);
    const std::size_t index = EntryOf(ctx, 0);
    // Arguments are 0 target, 1 key, 2 value and 3 receiver; the value at index 2 is the one put.
    // Invoke's pushed result is discarded, and true tells the engine the assignment took.
    if (!duk_is_string(ctx, 1) || duk_is_symbol(ctx, 1)) {
        throw JsError(JsError::Kind::Type, "properties of controls are named by strings");
    }
    const std::string name = NameOfKey(ctx, 1);
    const Entry& entry = *bridge.entries_[index];
    DISPID id = DISPID_UNKNOWN;
    const HRESULT found = bridge.FindMember(index, name, &id);
    if (FAILED(found)) {
        throw JsError("'" + name + "' is not a member of " + entry.name, found);
    }
    bridge.Invoke(index, id, name, DISPATCH_PROPERTYPUT, 2, 1);
    duk_pop(ctx);
    duk_push_true(ctx);
    return 1;
}

// Answers the `in` operator. Any name GetIDsOfNames rejects, and any key that is not a string,
// gives false rather than an error.
duk_ret_t JsBridge::HasTrap(duk_context* ctx) {
    JsBridge& bridge = Of(ctx);
    const std::size_t index = EntryOf(ctx, 0);
    DISPID id = DISPID_UNKNOWN;
    const bool known = duk_is_string(ctx, 1) && !duk_is_symbol(ctx, 1) &&
                       SUCCEEDED(bridge.FindMember(index, NameOfKey(ctx, 1), &id));
    duk_push_boolean(ctx, known);
    return 1;
}

// Asks for one name only. The id is set to DISPID_UNKNOWN first, so a failed lookup leaves it
// defined.
HRESULT JsBridge::FindMember(std::size_t index, const std::string& name, DISPID* id) {
    std::u16string wide = Utf8ToUtf16(name);
    LPOLESTR names[] = {wide.data()};
    *id = DISPID_UNKNOWN;
    return entries_[index]->control.dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT,
                                                            id);
}

// All the arguments the script passed are sent. The count from JsOutArgument::GivenBefore is
// cached per DISPID in the entry, so it is computed once. When it equals the script's argument
// count, one extra by-reference argument is appended, and the value the member writes there is
// returned instead of the call's result.
duk_ret_t JsBridge::CallMember(duk_context* ctx) {
    const duk_idx_t count = duk_get_top(ctx);
    duk_push_current_function(ctx);
    const std::size_t index = EntryOf(ctx, -1);
    duk_get_prop_string(ctx, -1, kDispIdKey);
    const DISPID id = duk_get_int(ctx, -1);
    duk_get_prop_string(ctx, -2, kMemberKey);
    const std::string name = NameOfKey(ctx, -1);
    duk_pop_3(ctx);
    JsBridge& bridge = Of(ctx);
    Entry& entry = *bridge.entries_[index];
    auto known = entry.givenBeforeOut.find(id);
    if (known == entry.givenBeforeOut.end()) {
        known = entry.givenBeforeOut
                    .emplace(id, JsOutArgument::GivenBefore(*entry.control.dispatch, id))
                    .first;
    }
    const bool handBack = known->second == count;
    // Both flags let one call reach either a method or a property that takes arguments.
    bridge.Invoke(index, id, name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, 0, count, handBack);
    return 1;
}

// A control answers with its ProgID, for example "[object KvLibrary.KvScatterPlot]". Any other
// object gives "[object object]".
duk_ret_t JsBridge::ObjectToString(duk_context* ctx) {
    duk_push_current_function(ctx);
    const std::size_t index = EntryOf(ctx, -1);
    duk_pop(ctx);
    JsPushText(ctx, "[object " + Of(ctx).entries_[index]->name + "]");
    return 1;
}

// ---- Calls ----

void JsBridge::Invoke(std::size_t index, DISPID id, const std::string& member, WORD flags,
                      duk_idx_t first, duk_idx_t count, bool handBack) {
    // Slots run from the last argument to the first, as IDispatch expects. For f(a, b) with
    // hand-back, rgvarg[2] is a, rgvarg[1] is b, and rgvarg[0] refers to `written`.
    const std::size_t extra = handBack ? 1 : 0;
    VariantList args(static_cast<std::size_t>(count) + extra);
    // Arguments go last first: the appended one is rgvarg[0], a reference to `written`.
    ToVariants(first, count, args.Data() + extra);
    CComVariant written;
    if (handBack) {
        // VariantClear on a by-reference slot leaves its target alone, so `written` is freed only
        // by its own destructor.
        args.Data()[0].vt = VT_BYREF | VT_VARIANT;
        args.Data()[0].pvarVal = &written;
    }
    // A property put must name its value argument DISPID_PROPERTYPUT, or IDispatch refuses it.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{args.Data(), nullptr,
                      static_cast<UINT>(static_cast<std::size_t>(count) + extra), 0};
    if ((flags & DISPATCH_PROPERTYPUT) != 0) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    CComVariant result;
    EXCEPINFO exception{};
    UINT argError = 0;
    SetErrorInfo(0, nullptr);
    // The object may hand out the last reference to itself through the call; hold one.
    CComPtr<IDispatch> object = entries_[index]->control.dispatch;
    const HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &result,
                                      &exception, &argError);
    if (SUCCEEDED(hr)) {
        // On success the result, or the written out value, is pushed for the trap to return.
        PushVariant(handBack ? written : result);
        return;
    }
    // The deferred fill-in runs before the fields are read. A nonzero scode is preferred over the
    // general DISP_E_EXCEPTION, and a non-empty description becomes the message unchanged.
    if (hr == DISP_E_EXCEPTION) {
        if (exception.pfnDeferredFillIn != nullptr) {
            exception.pfnDeferredFillIn(&exception);
        }
        const HRESULT code = exception.scode != 0 ? exception.scode : hr;
        std::string description = BstrToUtf8(exception.bstrDescription);
        ClearExcepInfo(&exception);
        if (!description.empty()) {
            throw JsError(description, code);
        }
        throw JsError::FromHResult(code, member);
    }
    ClearExcepInfo(&exception);
    // argError counts from the last argument, so the script's position is cArgs minus argError.
    // With three arguments, argError 2 names argument 1 and argError 0 names argument 3.
    if ((hr == DISP_E_TYPEMISMATCH || hr == DISP_E_OVERFLOW) && argError < params.cArgs) {
        SetErrorInfo(0, nullptr);
        throw JsError(member + ": argument " + std::to_string(params.cArgs - argError) + ": " +
                          JsError::HexText(hr),
                      hr);
    }
    throw JsError::FromHResult(hr, member);
}

// Copies the arguments to the top of the stack, and the safe call consumes them, leaving one value
// either way, which is popped. Any error raised during conversion becomes a TypeError with its
// prefix stripped, RangeErrors included. Variants already filled are freed by the caller's
// VariantList.
void JsBridge::ToVariants(duk_idx_t first, duk_idx_t count, VARIANT* out) {
    if (count == 0) {
        return;
    }
    // Room for the copies plus a few slots of working space.
    if (!duk_check_stack(ctx_, count + 4)) {
        throw JsError(JsError::Kind::Range, "too many arguments");
    }
    for (duk_idx_t i = 0; i < count; ++i) {
        duk_dup(ctx_, first + i);
    }
    ConvertJob job{this, out, count};
    if (duk_safe_call(ctx_, &JsBridge::ConvertValues, &job, count, 1) != DUK_EXEC_SUCCESS) {
        std::string message = MessageOf(JsValueText(ctx_, -1));
        duk_pop(ctx_);
        throw JsError(JsError::Kind::Type, message);
    }
    duk_pop(ctx_);
}

// Runs protected (duk_safe_call): it may raise, so its frames hold plain data only.
duk_ret_t JsBridge::ConvertValues(duk_context* ctx, void* data) {
    auto* job = static_cast<ConvertJob*>(data);
    // A safe call keeps the caller's frame: the values are the topmost `count` ones.
    const duk_idx_t first = duk_get_top(ctx) - job->count;
    for (duk_idx_t i = 0; i < job->count; ++i) {
        // Values are converted in order into reversed slots: the last value lands in out[0].
        ConvertValue(ctx, first + i, &job->out[job->count - 1 - i], *job->bridge, 0);
    }
    return 0;
}

// undefined and null become VT_EMPTY, booleans become VT_BOOL, numbers become VT_I4 or VT_R8, and
// strings become BSTRs. A wrapper becomes its dispatch pointer, and an array becomes a SAFEARRAY
// of VARIANTs, converted recursively. Everything else raises an engine error.
void JsBridge::ConvertValue(duk_context* ctx, duk_idx_t index, VARIANT* out, JsBridge& bridge,
                            int depth) {
    switch (duk_get_type(ctx, index)) {
    case DUK_TYPE_UNDEFINED:
    case DUK_TYPE_NULL:
        out->vt = VT_EMPTY;
        return;
    case DUK_TYPE_BOOLEAN:
        out->vt = VT_BOOL;
        out->boolVal = duk_get_boolean(ctx, index) ? VARIANT_TRUE : VARIANT_FALSE;
        return;
    case DUK_TYPE_NUMBER: {
        const double value = duk_get_number(ctx, index);
        if (IsInt32(value)) {
            out->vt = VT_I4;
            out->lVal = static_cast<LONG>(value);
        } else {
            out->vt = VT_R8;
            out->dblVal = value;
        }
        return;
    }
    case DUK_TYPE_STRING:
        if (duk_is_symbol(ctx, index)) {
            duk_error(ctx, DUK_ERR_TYPE_ERROR, "a symbol cannot be passed to a control");
        }
        // vt is set only once the BSTR exists, so a failure leaves VT_EMPTY, which VariantClear
        // ignores.
        out->bstrVal = NewBstr(ctx, index);
        if (out->bstrVal == nullptr) {
            duk_error(ctx, DUK_ERR_RANGE_ERROR, "out of memory");
        }
        out->vt = VT_BSTR;
        return;
    case DUK_TYPE_OBJECT:
        break;
    default:
        duk_error(ctx, DUK_ERR_TYPE_ERROR, "this value cannot be passed to a control");
    }
    const long entry = bridge.EntryAt(index);
    if (entry >= 0) {
        out->pdispVal = bridge.entries_[static_cast<std::size_t>(entry)]->control.dispatch.p;
        // The variant owns the reference it holds, and VariantList releases it after the call.
        out->pdispVal->AddRef();
        out->vt = VT_DISPATCH;
        return;
    }
    if (!duk_is_array(ctx, index)) {
        duk_error(ctx, DUK_ERR_TYPE_ERROR,
                  "%s cannot be passed to a control: only numbers, "
                  "booleans, strings, arrays and objects made by Orrel.create can",
                  duk_is_function(ctx, index) ? "a function" : "this object");
    }
    // Top-level values are at depth 0, so 32 levels of nested arrays are accepted and a 33rd
    // raises.
    if (depth >= kMaxDepth) {
        duk_error(ctx, DUK_ERR_RANGE_ERROR, "arrays nested deeper than %d", kMaxDepth);
    }
    const duk_size_t length = duk_get_length(ctx, index);
    if (length > static_cast<duk_size_t>(std::numeric_limits<LONG>::max())) {
        duk_error(ctx, DUK_ERR_RANGE_ERROR, "array too long");
    }
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(length));
    if (array == nullptr) {
        duk_error(ctx, DUK_ERR_RANGE_ERROR, "out of memory");
    }
    // Owned by `out` from here on: whatever raises below, the caller frees it.
    out->vt = VT_ARRAY | VT_VARIANT;
    out->parray = array;
    auto* elements = static_cast<VARIANT*>(array->pvData);
    duk_require_stack(ctx, 2);
    for (duk_size_t i = 0; i < length; ++i) {
        duk_get_prop_index(ctx, index, static_cast<duk_uarridx_t>(i));
        ConvertValue(ctx, duk_get_top_index(ctx), &elements[i], bridge, depth + 1);
        duk_pop(ctx);
    }
}

// ---- Results ----

void JsBridge::PushVariant(const VARIANT& value) {
    PushVariant(value, 0);
}

// Depth counts array levels from 0, and a level deeper than kMaxDepth throws. A by-reference value
// is dereferenced by VariantCopyInd and pushed at the same depth.
void JsBridge::PushVariant(const VARIANT& value, int depth) {
    if (depth > kMaxDepth || !duk_check_stack(ctx_, 3)) {
        throw JsError(JsError::Kind::Range, "a call handed back arrays nested too deep");
    }
    if ((value.vt & VT_BYREF) != 0) {
        CComVariant plain;
        const HRESULT hr = VariantCopyInd(&plain, &value);
        if (FAILED(hr)) {
            throw JsError("a call handed back a reference that cannot be read", hr);
        }
        PushVariant(plain, depth);
        return;
    }
    if ((value.vt & VT_ARRAY) != 0) {
        // A null array becomes null. Only the first dimension's bounds are read, and indices are
        // rebased to 0, so bounds 1 to 3 give a script array with indices 0 to 2. An upper bound
        // below the lower bound gives an empty array.
        SAFEARRAY* array = value.parray;
        if (array == nullptr) {
            duk_push_null(ctx_);
            return;
        }
        VARTYPE type = VT_EMPTY;
        LONG lower = 0;
        LONG upper = -1;
        SafeArrayGetVartype(array, &type);
        SafeArrayGetLBound(array, 1, &lower);
        SafeArrayGetUBound(array, 1, &upper);
        duk_push_array(ctx_);
        for (LONG i = lower; i <= upper; ++i) {
            CComVariant element;
            HRESULT hr = S_OK;
            if (type == VT_VARIANT) {
                hr = SafeArrayGetElement(array, &i, &element);
            } else {
                // An element that is not a VARIANT is read into the value union and then tagged
                // with the array's element type.
                hr = SafeArrayGetElement(array, &i, &element.llVal);
                element.vt = SUCCEEDED(hr) ? type : VARTYPE{VT_EMPTY};
            }
            if (FAILED(hr)) {
                throw JsError("a call handed back an array that cannot be read", hr);
            }
            PushVariant(element, depth + 1);
            duk_put_prop_index(ctx_, -2, static_cast<duk_uarridx_t>(i - lower));
        }
        return;
    }
    switch (value.vt) {
    case VT_EMPTY:
        duk_push_undefined(ctx_);
        return;
    case VT_NULL:
        duk_push_null(ctx_);
        return;
    case VT_BOOL:
        duk_push_boolean(ctx_, value.boolVal != VARIANT_FALSE);
        return;
    case VT_BSTR: {
        const std::string text = Utf16ToJs(BstrView(value.bstrVal));
        duk_push_lstring(ctx_, text.data(), text.size());
        return;
    }
    case VT_DISPATCH:
        PushObject(value.pdispVal);
        return;
    // A null IUnknown skips the query, and PushObject then pushes null. A non-null IUnknown that
    // has no IDispatch throws.
    case VT_UNKNOWN: {
        CComPtr<IDispatch> object;
        if (value.punkVal != nullptr && FAILED(value.punkVal->QueryInterface(
                                            IID_IDispatch, reinterpret_cast<void**>(&object)))) {
            throw JsError("a call handed back an object that scripts cannot drive", E_NOINTERFACE);
        }
        PushObject(object);
        return;
    }
    default:
        break;
    }
    // Every other type is converted to a double: a VT_I2 of -3 becomes -3. A type that cannot be
    // converted throws a TypeError that names the numeric vt.
    CComVariant number;
    if (FAILED(VariantChangeType(&number, &value, 0, VT_R8))) {
        throw JsError(JsError::Kind::Type, "a call handed back a value of type " +
                                               std::to_string(value.vt) +
                                               ", which scripts cannot hold");
    }
    duk_push_number(ctx_, number.dblVal);
}
