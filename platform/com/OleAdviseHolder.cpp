// The advise holder of IOleObject: a list of sinks told of saves, closes and renames.
#include "platform/com/AdviseConnection.h"
#include "platform/com/OleObject.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

namespace {

// Only the reference count is atomic. The connection list and the cookie counter have no lock, so
// Advise, Unadvise and the Send methods must not run at the same time.
class OleAdviseHolder final : public IOleAdviseHolder {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (iid == IID_IUnknown || iid == IID_IOleAdviseHolder) {
            *object = static_cast<IOleAdviseHolder*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG left = --refs_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    HRESULT Advise(IAdviseSink* sink, DWORD* connection) override {
        if (connection == nullptr) {
            return E_POINTER;
        }
        *connection = 0;
        if (sink == nullptr) {
            return E_INVALIDARG;
        }
        try {
            AdviseConnection kept;
            kept.sink = sink;
            // Cookies start at 1 and increase, so 0, which is written on failure, never names a
            // connection. If push_back throws, the cookie already taken is skipped.
            kept.cookie = nextCookie_++;
            connections_.push_back(std::move(kept));
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        *connection = connections_.back().cookie;
        return S_OK;
    }
    HRESULT Unadvise(DWORD connection) override {
        // An unknown cookie, including one already unadvised, gives OLE_E_NOCONNECTION.
        const auto found =
            std::find_if(connections_.begin(), connections_.end(),
                         [&](const AdviseConnection& c) { return c.cookie == connection; });
        if (found == connections_.end()) {
            return OLE_E_NOCONNECTION;
        }
        connections_.erase(found);
        return S_OK;
    }
    HRESULT EnumAdvise(IEnumSTATDATA** out) override {
        return EnumAdviseConnections(connections_, out);
    }
    HRESULT SendOnRename(IMoniker* moniker) override {
        return tellAll([&](IAdviseSink& sink) { sink.OnRename(moniker); });
    }
    HRESULT SendOnSave() override {
        return tellAll([](IAdviseSink& sink) { sink.OnSave(); });
    }
    HRESULT SendOnClose() override {
        return tellAll([](IAdviseSink& sink) { sink.OnClose(); });
    }

private:
    ~OleAdviseHolder() = default;

    // The sinks are taken before the first call, so one may unadvise while it is told.
    template <class Tell>
    HRESULT tellAll(Tell tell) {
        // Each copied pointer keeps its sink alive for the whole loop, even if that sink unadvises
        // itself while it is being told.
        std::vector<CComPtr<IAdviseSink>> sinks;
        try {
            for (const AdviseConnection& c : connections_) {
                sinks.push_back(c.sink);
            }
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        for (const CComPtr<IAdviseSink>& sink : sinks) {
            // The sinks' calls return nothing here, so tellAll returns S_OK whatever they do.
            tell(*sink);
        }
        return S_OK;
    }

    std::atomic<ULONG> refs_{1};
    std::vector<AdviseConnection> connections_;
    DWORD nextCookie_ = 1;
};

} // namespace

// The new holder starts with the one reference that *out receives.
HRESULT CreateOleAdviseHolder(IOleAdviseHolder** out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = new (std::nothrow) OleAdviseHolder();
    return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}
