// SharedTypeLib: one type library for the whole process, built on first use and then handed
// out by reference to every caller. A build that fails is tried again on the next request.
#pragma once

#include "platform/com/TypeLib.h"

#include <mutex>

class SharedTypeLib {
public:
    using Builder = HRESULT (*)(ITypeLib** library);

    explicit SharedTypeLib(Builder build) noexcept : build_(build) {}

    // The library, with one reference for the caller.
    HRESULT Get(ITypeLib** library);

private:
    Builder build_;
    std::mutex mutex_;
    CComPtr<ITypeLib> library_;
};
