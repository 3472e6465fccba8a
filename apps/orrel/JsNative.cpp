/*
 * Carries a C++ failure of a native function over into a script error. Run calls the function
 * inside a try block, records the caught exception's kind, message and HRESULT in a thread-local
 * pending record, and returns kRaise. JsNative then calls Raise from a frame that owns no C++
 * objects, and Raise builds the error object from that record and throws it. The argument helpers
 * report bad input by throwing JsError TypeErrors for Run to catch.
 */
#include "apps/orrel/JsNative.h"

#include "apps/orrel/JsError.h"
#include "apps/orrel/JsText.h"
#include "host/base/KvError.h"
#include "host/text/KvReportException.h"

#include <cmath>
#include <limits>
#include <new>

namespace {

struct PendingError {
    duk_errcode_t code = DUK_ERR_ERROR;
    std::string message;
    bool hasHResult = false;
    HRESULT hresult = 0;
};

// One engine runs on a thread at a time; the pending error only lives from a failed native
// function to its raise.
thread_local PendingError pending;

void SetPending(duk_errcode_t code, const std::string& message, const std::optional<HRESULT>& hr) {
    pending.code = code;
    // The message is converted to the engine's string form here, so Raise only has to pass the
    // stored bytes along.
    pending.message = Utf8ToJs(message);
    pending.hasHResult = hr.has_value();
    pending.hresult = hr.value_or(0);
}

duk_errcode_t CodeOf(JsError::Kind kind) {
    switch (kind) {
    case JsError::Kind::Type:
        return DUK_ERR_TYPE_ERROR;
    case JsError::Kind::Range:
        return DUK_ERR_RANGE_ERROR;
    case JsError::Kind::Error:
        break;
    }
    return DUK_ERR_ERROR;
}

} // namespace

namespace js_native_detail {

duk_ret_t Run(duk_context* ctx, JsFunction f) noexcept {
    try {
        return f(ctx);
    } catch (const JsError& e) {
        SetPending(CodeOf(e.ErrorKind()), e.what(), e.HResult());
    } catch (const KvError& e) {
        // A failure of the host library itself (a file that cannot be loaded): its code, as
        // a control reports it.
        SetPending(DUK_ERR_ERROR, e.what(), KvErrorResult(e));
    } catch (const std::bad_alloc&) {
        SetPending(DUK_ERR_ERROR, "out of memory", E_OUTOFMEMORY);
    } catch (const std::exception& e) {
        SetPending(DUK_ERR_ERROR, e.what(), std::nullopt);
    }
    // Only reached after a catch, when the exception object has already been destroyed.
    return kRaise;
}

duk_ret_t Raise(duk_context* ctx) {
    // Without a C file and line the error names the script line that called.
    duk_push_error_object_raw(ctx, pending.code, nullptr, 0, "%s", pending.message.c_str());
    if (pending.hasHResult) {
        // Failure codes have the top bit set, so the script reads hresult as a negative integer.
        duk_push_int(ctx, pending.hresult);
        duk_put_prop_string(ctx, -2, "hresult");
    }
    return duk_throw(ctx);
}

} // namespace js_native_detail

bool JsHasArg(duk_context* ctx, duk_idx_t index) {
    // An index past the top of the stack counts as absent, the same as an explicit undefined.
    return index < duk_get_top(ctx) && !duk_is_undefined(ctx, index);
}

std::string JsArgString(duk_context* ctx, duk_idx_t index, const char* what) {
    if (!duk_is_string(ctx, index)) {
        throw JsError(JsError::Kind::Type, std::string(what) + " must be a string");
    }
    duk_size_t length = 0;
    const char* text = duk_get_lstring(ctx, index, &length);
    return JsToUtf8(std::string_view(text, length));
}

int JsArgInt(duk_context* ctx, duk_idx_t index, const char* what) {
    const double value = duk_get_number_default(ctx, index, std::nan(""));
    // A non-number yields NaN, which also fails the trunc test. Examples: 2.5 fails the trunc test
    // and 3e9 fails the range test.
    if (!duk_is_number(ctx, index) || std::trunc(value) != value ||
        value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        throw JsError(JsError::Kind::Type, std::string(what) + " must be an integer");
    }
    return static_cast<int>(value);
}

void JsPushText(duk_context* ctx, const std::string& text) {
    const std::string js = Utf8ToJs(text);
    duk_push_lstring(ctx, js.data(), js.size());
}

std::string JsValueText(duk_context* ctx, duk_idx_t index) {
    // duk_safe_to_lstring converts in place, so a copy is converted and the caller's value at
    // `index` is left unchanged.
    duk_dup(ctx, index);
    duk_size_t length = 0;
    const char* text = duk_safe_to_lstring(ctx, -1, &length);
    std::string utf8 = JsToUtf8(std::string_view(text, length));
    duk_pop(ctx);
    return utf8;
}
