// Automation objects as script objects. Each object a script holds (a control made by
// Orrel.create, or an object a call handed back) is a Proxy whose property reads, writes
// and calls become IDispatch calls by name:
//   ctl.Name          GetIDsOfNames, then Invoke(DISPATCH_PROPERTYGET); when the member is
//                     no property without arguments, a function that calls it
//   ctl.Name = v      Invoke(DISPATCH_PROPERTYPUT) with the named argument DISPID_PROPERTYPUT
//   ctl.Name(a, b)    Invoke(DISPATCH_METHOD | DISPATCH_PROPERTYGET); a method without a
//                     result of its own whose last parameter is a pointer it writes
//                     (JsOutArgument), called without that argument, gives what it wrote
//   'Name' in ctl     whether GetIDsOfNames knows the name
// A failed call raises an Error whose message is the object's description of the failure
// (else the HRESULT in hex) and whose `hresult` is the HRESULT; for DISP_E_EXCEPTION it is
// the member's own code from the exception record.
//
// Values: a number becomes VT_I4 when it is a 32-bit integer and VT_R8 otherwise, a boolean
// VT_BOOL, a string VT_BSTR, null and undefined VT_EMPTY, a wrapped object VT_DISPATCH and an
// array a SAFEARRAY of VARIANT; results come back the other way, objects wrapped (the same
// object always as the same wrapper) and arrays as arrays.
#pragma once

#include "apps/orrel/ScriptControl.h"

#include <duktape.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

class JsBridge {
public:
    // Installs the bridge on the engine (one per engine; it must outlive the engine's use).
    explicit JsBridge(duk_context* ctx);
    ~JsBridge();
    JsBridge(const JsBridge&) = delete;
    JsBridge& operator=(const JsBridge&) = delete;

    // The engine's bridge; JsError once the bridge has closed.
    static JsBridge& Of(duk_context* ctx);

    // Pushes the wrapper of a new control, which the bridge keeps until Close.
    void PushControl(ScriptControl control, const std::string& progId);
    // Pushes the wrapper of `object` (null: null).
    void PushObject(IDispatch* object);
    // The control wrapped by the value at `index`; TypeError naming `what` otherwise.
    ScriptControl& ControlAt(duk_idx_t index, const char* what);
    // The class name of the control wrapped at `index`, for messages.
    const std::string& NameAt(duk_idx_t index);

    // Pushes a value handed back by a call.
    void PushVariant(const VARIANT& value);
    // Converts `count` values from `first` on into `out` (count variants, already
    // initialised), last first as DISPPARAMS keeps arguments. TypeError for a value that
    // has no automation form (a function, a plain object, an array nested too deep).
    void ToVariants(duk_idx_t first, duk_idx_t count, VARIANT* out);

    // Releases every object and closes the controls, newest first; once only, and before
    // the engine goes.
    void Close() noexcept;

private:
    struct Entry {
        ScriptControl control;
        CComPtr<IUnknown> identity;
        std::string name;
        bool isControl = false;
        void* wrapper = nullptr;
        // Per method, how many arguments leave out the one it hands back (JsOutArgument).
        std::map<DISPID, int> givenBeforeOut;
    };

    // The engine's bridge, or null once it has closed.
    static JsBridge* Find(duk_context* ctx);
    static void Release(std::unique_ptr<Entry> entry) noexcept;
    // The finalizer of a wrapper's target: the script reaches the object no more.
    static duk_ret_t Finalize(duk_context* ctx);
    static duk_ret_t GetTrap(duk_context* ctx);
    static duk_ret_t SetTrap(duk_context* ctx);
    static duk_ret_t HasTrap(duk_context* ctx);
    // The member id of `name` on entry `index`; DISPID_UNKNOWN in *id and the failure
    // returned when the object has no such member.
    HRESULT FindMember(std::size_t index, const std::string& name, DISPID* id);
    static duk_ret_t CallMember(duk_context* ctx);
    static duk_ret_t ObjectToString(duk_context* ctx);
    static duk_ret_t ConvertValues(duk_context* ctx, void* job);
    static void ConvertValue(duk_context* ctx, duk_idx_t index, VARIANT* out, JsBridge& bridge,
                             int depth);

    // Pushes a new wrapper for entry `index`.
    void PushWrapper(std::size_t index);
    // The entry of the wrapper (or Proxy target) at `index` of the value stack, or -1.
    long EntryAt(duk_idx_t index) const;
    // The entry an object's wrapper was made for, from a trap's target or a call's function.
    static std::size_t EntryOf(duk_context* ctx, duk_idx_t holder);
    // Calls member `id` of entry `entry` with the `count` values from `first` on, pushes
    // the result; throws JsError on failure. With `handBack` one more argument is passed, a
    // reference to a variant, and what the member wrote there is the result.
    void Invoke(std::size_t entry, DISPID id, const std::string& member, WORD flags,
                duk_idx_t first, duk_idx_t count, bool handBack = false);
    void PushVariant(const VARIANT& value, int depth);

    duk_context* ctx_;
    bool closed_ = false;
    // Entries stay at their addresses while new ones are added; a released one is null and
    // its place is never used again.
    std::vector<std::unique_ptr<Entry>> entries_;
    // Engine objects (wrappers and their targets) to their entries, while the script can
    // reach them; the finalizer drops them before their addresses can be reused.
    std::map<void*, std::size_t> byHeapPtr_;
};
