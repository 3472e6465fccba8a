// Native functions of the script host, safe from the engine's non-local exits.
//
// The engine raises a script error by jumping (longjmp) out of the native function, past
// any C++ frame on the way: a frame holding an object with a destructor must never be
// jumped over. So a native function is written as plain C++ that reports failure by
// throwing (JsError, or any std::exception), and registered as JsNative<F>: it runs F,
// turns a C++ exception into a pending error once every C++ object of F is gone, and only
// then raises the script error from a frame that owns nothing. Inside F, use only engine
// calls that cannot raise (duk_get_*, duk_is_*, duk_safe_to_lstring, pushes, property
// access on objects the host made); anything that may run script code goes through
// duk_safe_call.
#pragma once

#include <duktape.h>
#include <string>

using JsFunction = duk_ret_t (*)(duk_context* ctx);

namespace js_native_detail {

inline constexpr duk_ret_t kRaise = -1000;

// Runs `f`; a C++ exception becomes the pending error and the answer kRaise.
duk_ret_t Run(duk_context* ctx, JsFunction f) noexcept;
// Pushes the pending error as a script error object and raises it.
duk_ret_t Raise(duk_context* ctx);

} // namespace js_native_detail

template <JsFunction F>
duk_ret_t JsNative(duk_context* ctx) {
    const duk_ret_t result = js_native_detail::Run(ctx, F);
    if (result != js_native_detail::kRaise) {
        return result;
    }
    return js_native_detail::Raise(ctx);
}

// Arguments, checked; `what` names the argument in the error ("Orrel.load: path").
std::string JsArgString(duk_context* ctx, duk_idx_t index, const char* what);
int JsArgInt(duk_context* ctx, duk_idx_t index, const char* what);
bool JsHasArg(duk_context* ctx, duk_idx_t index);
// Pushes UTF-8 text as a script string.
void JsPushText(duk_context* ctx, const std::string& text);
// The script value at `index` as UTF-8 text (ToString; a failing conversion gives the
// failure's text).
std::string JsValueText(duk_context* ctx, duk_idx_t index);
