// IEnumVARIANT, the enumerator that a collection hands out through its _NewEnum member
// (DISPID_NEWENUM) so scripts can walk it with "for each", and EnumVariant, an enumerator
// over a fixed list of values.
#pragma once

#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

#include <atomic>
#include <memory>
#include <vector>

struct IEnumVARIANT : IUnknown {
    static constexpr const IID& kIid = IID_IEnumVARIANT;

    // Copies up to `count` values into `items` (which are taken as uninitialised) and
    // advances; S_OK when all `count` were there, S_FALSE when fewer. `fetched` may be null
    // only when `count` is 1.
    virtual HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) = 0;
    // Advances; S_FALSE when fewer than `count` values were left.
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    // A new enumerator over the same values at the same place.
    virtual HRESULT Clone(IEnumVARIANT** out) = 0;

protected:
    ~IEnumVARIANT() = default;
};

// Enumerates a snapshot of values, taken when it is made; clones share the snapshot.
class EnumVariant final : public IEnumVARIANT {
public:
    // A new enumerator (one reference) over `items`.
    static HRESULT Create(std::vector<CComVariant> items, IEnumVARIANT** out) noexcept;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumVARIANT** out) override;

private:
    using Items = std::vector<CComVariant>;

    EnumVariant(std::shared_ptr<const Items> items, std::size_t position) noexcept;
    ~EnumVariant() = default;

    std::atomic<ULONG> refs_{1};
    std::shared_ptr<const Items> items_;
    std::size_t position_;
};
