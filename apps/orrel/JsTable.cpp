/*
 * Builds the script object for one data-pool table and implements its methods. Push stores the
 * table's name under a hidden key and fills name, length and fields once. Each method then calls
 * This, which reads that key back and looks the table up by name again, so a call sees the pool's
 * current table or throws. Case numbers are checked against the current length by CaseArg. Select
 * and the focus setter change the table through KvModifyTable and a single Commit.
 */
#include "apps/orrel/JsTable.h"

#include "apps/orrel/JsError.h"
#include "apps/orrel/JsNative.h"
#include "host/pool/CKvDataPoolClient.h"
#include "host/pool/KvModifyTable.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

namespace {

// A hidden symbol key cannot be reached from script code, so a script cannot change the name a
// method looks up.
constexpr const char* kNameKey = DUK_HIDDEN_SYMBOL("table");

KvTable& FindTable(const std::string& name) {
    KvTable* table = CKvDataPoolClient::Default().FindTable(name);
    if (table == nullptr) {
        throw JsError("the data pool has no table '" + name + "'", E_INVALIDARG);
    }
    return *table;
}

// Reads argument `index` as a field name and resolves it in `table`; an unknown name throws
// E_INVALIDARG naming both the table and the field.
KvVariable& FieldArg(duk_context* ctx, duk_idx_t index, const KvTable& table) {
    const std::string name = JsArgString(ctx, index, "field");
    KvVariable* field = table.FindField(name);
    if (field == nullptr) {
        throw JsError("table '" + table.Name() + "' has no field '" + name + "'", E_INVALIDARG);
    }
    return *field;
}

// Carried through duk_safe_call's void pointer to ReadCaseNumbers; `out` points at `count` ints
// the caller has already sized.
struct ReadJob {
    int* out;
    std::size_t count;
};

// Reads the array of case numbers on top of the stack. Its elements may be getters that run script
// code and raise, so it runs protected and its frame holds plain data only.
duk_ret_t ReadCaseNumbers(duk_context* ctx, void* data) {
    auto* job = static_cast<ReadJob*>(data);
    const duk_idx_t array = duk_get_top_index(ctx);
    for (std::size_t i = 0; i < job->count; ++i) {
        duk_get_prop_index(ctx, array, static_cast<duk_uarridx_t>(i));
        // A non-number reads as NaN and fails the checks below; for a number, 2.5 truncates to 2,
        // differs from itself and raises, while 3 passes.
        const double value = duk_get_number_default(ctx, -1, std::nan(""));
        if (!duk_is_number(ctx, -1) || std::trunc(value) != value || value < INT_MIN ||
            value > INT_MAX) {
            // duk_error unwinds to the duk_safe_call in Select, which turns the message into a
            // JsError; nothing in this frame has a destructor for that unwinding to skip.
            duk_error(ctx, DUK_ERR_TYPE_ERROR, "cases are integers");
        }
        job->out[i] = static_cast<int>(value);
        duk_pop(ctx);
    }
    return 0;
}

// Adds native `f`, taking `args` arguments, as property `name` of the object on top of the stack.
void Method(duk_context* ctx, const char* name, duk_c_function f, duk_idx_t args) {
    duk_push_c_function(ctx, f, args);
    duk_put_prop_string(ctx, -2, name);
}

} // namespace

void JsTable::Push(duk_context* ctx, const std::string& name) {
    const KvTable& table = FindTable(name);
    duk_push_object(ctx);
    JsPushText(ctx, table.Name());
    duk_put_prop_string(ctx, -2, kNameKey);
    JsPushText(ctx, table.Name());
    duk_put_prop_string(ctx, -2, "name");
    // length and fields are fixed when the object is pushed; the methods, by contrast, look the
    // table up on each call.
    duk_push_int(ctx, table.Length());
    duk_put_prop_string(ctx, -2, "length");
    duk_push_array(ctx);
    for (int i = 0; i < table.FieldCount(); ++i) {
        JsPushText(ctx, table.Field(i)->Name());
        duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
    }
    duk_put_prop_string(ctx, -2, "fields");
    Method(ctx, "type", JsNative<&JsTable::Type>, 1);
    Method(ctx, "value", JsNative<&JsTable::Value>, 2);
    Method(ctx, "state", JsNative<&JsTable::State>, 1);
    Method(ctx, "selected", JsNative<&JsTable::Selected>, 0);
    Method(ctx, "select", JsNative<&JsTable::Select>, 1);
    Method(ctx, "color", JsNative<&JsTable::Color>, 1);
    // The key, getter and setter sit above the object on the stack, so the object is at -4 for
    // duk_def_prop.
    duk_push_string(ctx, "focus");
    duk_push_c_function(ctx, JsNative<&JsTable::GetFocus>, 0);
    duk_push_c_function(ctx, JsNative<&JsTable::SetFocus>, 1);
    duk_def_prop(ctx, -4,
                 DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_SET_ENUMERABLE);
}

KvTable& JsTable::This(duk_context* ctx) {
    duk_push_this(ctx);
    // Refuses a method that was detached and called on some other object, which would lack the
    // hidden name.
    if (!duk_is_object(ctx, -1) || !duk_has_prop_string(ctx, -1, kNameKey)) {
        duk_pop(ctx);
        throw JsError(JsError::Kind::Type, "call this on an object made by Orrel.table");
    }
    duk_get_prop_string(ctx, -1, kNameKey);
    const std::string name = JsArgString(ctx, -1, "table");
    duk_pop_2(ctx);
    return FindTable(name);
}

int JsTable::CaseArg(duk_context* ctx, duk_idx_t index, const KvTable& table, const char* what) {
    const int row = JsArgInt(ctx, index, what);
    // Accepts 0 to Length() - 1; with 5 cases, 5 throws and the message gives the range 0 to 4. A
    // table of 0 cases rejects every number.
    if (row < 0 || row >= table.Length()) {
        throw JsError(JsError::Kind::Range,
                      std::string(what) + " " + std::to_string(row) + " is not a case of table '" +
                          table.Name() + "' (0 to " + std::to_string(table.Length() - 1) + ")");
    }
    return row;
}

duk_ret_t JsTable::Type(duk_context* ctx) {
    const KvTable& table = This(ctx);
    duk_push_int(ctx, FieldArg(ctx, 0, table).Type());
    return 1;
}

duk_ret_t JsTable::Value(duk_context* ctx) {
    const KvTable& table = This(ctx);
    const KvVariable& field = FieldArg(ctx, 0, table);
    const int row = CaseArg(ctx, 1, table, "case");
    switch (field.Type()) {
    case KvDatatypeReal: {
        const double value = field.FData()[row];
        // -DBL_MAX marks a missing real and reaches the script as null; INT_MIN plays the same
        // part for integers below.
        value == -DBL_MAX ? duk_push_null(ctx) : duk_push_number(ctx, value);
        break;
    }
    case KvDatatypeInteger: {
        const int value = field.IData()[row];
        value == INT_MIN ? duk_push_null(ctx) : duk_push_int(ctx, value);
        break;
    }
    case KvDatatypeString: {
        const KvCharStar text = field.SData()[row];
        text.IsNull() ? duk_push_null(ctx) : JsPushText(ctx, std::string(text.View()));
        break;
    }
    case KvDatatypeDate: {
        const KvDate date = field.DData()[row];
        // A present date is written by the field's own Text, not from the raw KvDate.
        date.IsMissing() ? duk_push_null(ctx) : JsPushText(ctx, field.Text(row));
        break;
    }
    // A field of any other type gives undefined rather than an error.
    default:
        duk_push_undefined(ctx);
        break;
    }
    return 1;
}

duk_ret_t JsTable::State(duk_context* ctx) {
    const KvTable& table = This(ctx);
    // The case number is checked by CaseArg before High() is indexed with it.
    duk_push_int(ctx, table.High()[CaseArg(ctx, 0, table, "case")]);
    return 1;
}

duk_ret_t JsTable::Selected(duk_context* ctx) {
    const KvTable& table = This(ctx);
    duk_push_array(ctx);
    duk_uarridx_t next = 0;
    // Rows are visited in order, so the array comes out ascending.
    for (int row = 0; row < table.Length(); ++row) {
        if (table.IsSelected(row)) {
            duk_push_int(ctx, row);
            duk_put_prop_index(ctx, -2, next++);
        }
    }
    return 1;
}

duk_ret_t JsTable::Select(duk_context* ctx) {
    KvTable& table = This(ctx);
    if (!duk_is_array(ctx, 0)) {
        throw JsError(JsError::Kind::Type, "select: cases must be an array of case numbers");
    }
    // Checked before anything is set aside for them: a sparse array may claim any length.
    const duk_size_t given = duk_get_length(ctx, 0);
    // Each case may be named once, so more numbers than cases is refused; [0, 0] on a table of 1
    // case has length 2 and throws here.
    if (given > static_cast<duk_size_t>(table.Length())) {
        throw JsError(JsError::Kind::Range, "select: " + std::to_string(given) +
                                                " case numbers for table '" + table.Name() +
                                                "' of " + std::to_string(table.Length()) +
                                                " cases (name each case once)");
    }
    std::vector<int> rows(given);
    ReadJob job{rows.data(), rows.size()};
    // ReadCaseNumbers expects the array on top; duk_safe_call takes that one copy and leaves one
    // value, a result or the error, which both paths pop.
    duk_dup(ctx, 0);
    if (duk_safe_call(ctx, ReadCaseNumbers, &job, 1, 1) != DUK_EXEC_SUCCESS) {
        const std::string message = JsValueText(ctx, -1);
        duk_pop(ctx);
        throw JsError(JsError::Kind::Type, "select: " + message);
    }
    duk_pop(ctx);
    // Ranges are checked only after every number is read, so a bad array changes nothing;
    // duplicates within range are passed on to SelectOnly.
    for (int row : rows) {
        if (row < 0 || row >= table.Length()) {
            throw JsError(JsError::Kind::Range, "select: " + std::to_string(row) +
                                                    " is not a case of table '" + table.Name() +
                                                    "'");
        }
    }
    KvModifyTable modify(table);
    modify.SelectOnly(rows);
    modify.Commit();
    return 0;
}

duk_ret_t JsTable::Color(duk_context* ctx) {
    const KvTable& table = This(ctx);
    const KvColor color = table.Color()[CaseArg(ctx, 0, table, "case")];
    color.IsNoColor() ? duk_push_null(ctx) : JsPushText(ctx, color.ToString());
    return 1;
}

duk_ret_t JsTable::GetFocus(duk_context* ctx) {
    duk_push_int(ctx, This(ctx).Focus());
    return 1;
}

duk_ret_t JsTable::SetFocus(duk_context* ctx) {
    KvTable& table = This(ctx);
    const int row = JsArgInt(ctx, 0, "focus");
    // -1 clears the focus and is the only value let through without the range check; CaseArg reads
    // argument 0 again only to validate it.
    if (row != -1) {
        CaseArg(ctx, 0, table, "focus");
    }
    KvModifyTable modify(table);
    modify.Focus(row);
    modify.Commit();
    return 0;
}
