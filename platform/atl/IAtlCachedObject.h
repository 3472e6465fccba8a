// IAtlCachedObject: the module cache's hold on a class object. The module keeps its one
// reference to a cached class object through this interface and gives it back with
// ReleaseFromCache instead of Release, so the object can tell the cache's reference from its
// clients' (CComObjectCached).
#pragma once

#include "platform/com/Unknown.h"

// {5E0F6A3C-8D7B-4C1A-9A52-3B7E2D9C4F01}
inline constexpr IID IID_IAtlCachedObject{
    0x5E0F6A3Cu, 0x8D7Bu, 0x4C1Au, {0x9Au, 0x52u, 0x3Bu, 0x7Eu, 0x2Du, 0x9Cu, 0x4Fu, 0x01u}};

struct IAtlCachedObject : IUnknown {
    static constexpr const IID& kIid = IID_IAtlCachedObject;

    virtual void ReleaseFromCache() = 0;

protected:
    ~IAtlCachedObject() = default;
};
