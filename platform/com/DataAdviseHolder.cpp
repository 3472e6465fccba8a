// The advise holder of IDataObject: the sinks that asked to hear of changes to the data of
// a format, each told with the new data unless it asked for none.
#include "platform/com/AdviseConnection.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

namespace {

class DataAdviseHolder final : public IDataAdviseHolder {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (iid == IID_IUnknown || iid == IID_IDataAdviseHolder) {
            *object = static_cast<IDataAdviseHolder*>(this);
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

    HRESULT Advise(IDataObject* data, FORMATETC* format, DWORD advf, IAdviseSink* sink,
                   DWORD* connection) override {
        if (connection == nullptr) {
            return E_POINTER;
        }
        *connection = 0;
        if (format == nullptr || sink == nullptr) {
            return E_INVALIDARG;
        }
        try {
            AdviseConnection kept;
            HRESULT hr = kept.SetFormat(*format);
            if (FAILED(hr)) {
                return hr;
            }
            kept.advf = advf;
            kept.sink = sink;
            if ((advf & ADVF_PRIMEFIRST) != 0) {
                tell(kept, data, 0);
                if ((advf & ADVF_ONLYONCE) != 0) {
                    return S_OK;
                }
            }
            kept.cookie = nextCookie_++;
            connections_.push_back(std::move(kept));
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        *connection = connections_.back().cookie;
        return S_OK;
    }
    HRESULT Unadvise(DWORD connection) override {
        const auto found = find(connection);
        if (found == connections_.end()) {
            return OLE_E_NOCONNECTION;
        }
        connections_.erase(found);
        return S_OK;
    }
    HRESULT EnumAdvise(IEnumSTATDATA** out) override {
        return EnumAdviseConnections(connections_, out);
    }
    HRESULT SendOnDataChange(IDataObject* data, DWORD, DWORD advf) override {
        if (data == nullptr) {
            return E_INVALIDARG;
        }
        // Walks a copy, so a sink may unadvise (or advise) while it is told.
        std::vector<AdviseConnection> sinks;
        try {
            sinks = connections_;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        for (const AdviseConnection& c : sinks) {
            tell(c, data, advf);
            if ((c.advf & ADVF_ONLYONCE) != 0) {
                Unadvise(c.cookie);
            }
        }
        return S_OK;
    }

private:
    ~DataAdviseHolder() = default;

    std::vector<AdviseConnection>::iterator find(DWORD cookie) {
        return std::find_if(connections_.begin(), connections_.end(),
                            [&](const AdviseConnection& c) { return c.cookie == cookie; });
    }

    // Tells one sink, with the data of its format unless it (or `advf`) asks for none. A
    // data object that cannot give the data leaves the sink untold: it asked for data.
    static void tell(const AdviseConnection& c, IDataObject* data, DWORD advf) {
        FORMATETC format = c.Format();
        STGMEDIUM medium{};
        medium.tymed = TYMED_NULL;
        if (((c.advf | advf) & ADVF_NODATA) == 0) {
            if (data == nullptr || FAILED(data->GetData(&format, &medium))) {
                return;
            }
        }
        c.sink->OnDataChange(&format, &medium);
        ReleaseStgMedium(&medium);
    }

    std::atomic<ULONG> refs_{1};
    std::vector<AdviseConnection> connections_;
    DWORD nextCookie_ = 1;
};

} // namespace

HRESULT CreateDataAdviseHolder(IDataAdviseHolder** out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = new (std::nothrow) DataAdviseHolder();
    return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}
