// Methods that hand a value back through their last argument. A script passes arguments by
// value, so what a method writes through a pointer it is given (an [out] value, or a
// VARIANT* it fills, as the scatter plot's CategoryNames does) would be lost. When the
// object's type information says a method has no result of its own and ends in such a
// pointer, a call that leaves that last argument out gets, as its result, the value the
// method wrote there.
#pragma once

#include "platform/com/Dispatch.h"

class JsOutArgument {
public:
    // How many arguments a script gives method `id` of `object` when the method takes one
    // more at the end whose value the call hands back; -1 for a method without such an
    // argument, or an object that gives no type information.
    static int GivenBefore(IDispatch& object, DISPID id);
};
