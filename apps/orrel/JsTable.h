// Orrel.table(name): a script's view of one table of the data pool.
//   length            the number of cases
//   fields            the field names, in order
//   type(field)       1 real, 2 integer, 4 string, 8 date
//   value(field, i)   the case's value: a number, a string, a date as "yyyy-mm-dd", null
//                     when missing
//   state(i)          0 deleted, 1 shown, 2 shown and selected
//   selected()        the selected cases, ascending
//   select(cases)     makes exactly these cases selected (deleted ones stay unselected), one
//                     change for every view
//   color(i)          "0xRRGGBB", or null when the case has no colour of its own
//   focus             the focus case or -1; assigning moves it
// The table is looked up by name on every use, so the object never outlives its table.
#pragma once

#include <duktape.h>
#include <string>

class KvTable;

class JsTable {
public:
    // Pushes the object for the pool's table `name`; JsError when there is none.
    static void Push(duk_context* ctx, const std::string& name);

private:
    static KvTable& This(duk_context* ctx);
    static int CaseArg(duk_context* ctx, duk_idx_t index, const KvTable& table, const char* what);
    static duk_ret_t Type(duk_context* ctx);
    static duk_ret_t Value(duk_context* ctx);
    static duk_ret_t State(duk_context* ctx);
    static duk_ret_t Selected(duk_context* ctx);
    static duk_ret_t Select(duk_context* ctx);
    static duk_ret_t Color(duk_context* ctx);
    static duk_ret_t GetFocus(duk_context* ctx);
    static duk_ret_t SetFocus(duk_context* ctx);
};
