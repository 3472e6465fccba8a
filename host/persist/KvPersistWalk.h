// The walkers that save and load a control through its persistent property map: into and
// out of a property bag, a stream, and a storage (whose stream "Contents" holds the stream
// form). Each is given the map, the control object the map belongs to (`self`, for the
// map's data entries: the extent `_cx`/`_cy` and any member stored directly) and the
// control's IUnknown, through which every other entry is read and written by its DISPID on
// the control's IDispatch: a property get on save, a property put on load.
//
// Loading reads and checks everything first (the whole stream, every bag entry with the
// type the control's property has), so a truncated, corrupted or foreign input changes
// nothing. Then it replays the puts in map order, so a later entry sees the effects of the
// earlier ones. A property the input lacks is skipped and keeps its value. When a put fails
// the load stops with that HRESULT and the control's error information, and every property
// of the map that no longer holds the value it had before the load is put back, in map
// order, the ones the input did not name included (a put may change others: moving Data to
// another table clears the slots bound to the old one); a participating control is told
// (KvPersistLoadParticipant).
//
// Settings added to a control after its map was fixed travel in an extension, beside the
// map's entries and after them: in a bag as entries of their own names after a version entry,
// in a stream (and a storage's Contents) as a second record (KvStreamLayout). An input without
// the extension leaves those settings as they are; an extension of a newer version gives
// the settings this library knows and skips the rest. Its puts follow the map's, and a
// failed load puts them back too.
//
// Every walker answers an HRESULT and sets error information on failure; none throws.
#pragma once

#include "platform/atl/PropertyMap.h"
#include "platform/com/Persist.h"

#include <cstdint>
#include <span>

using KvPropertyMap = std::span<const ATL_PROPMAP_ENTRY>;

// The extension of a control class: the name its version is stored under, the version, and
// its entries (read and written like the map's). An entry the map has already is skipped.
struct KvPersistExtension {
    const OLECHAR* versionName = nullptr;
    std::int32_t version = 0;
    KvPropertyMap entries;

    bool Empty() const noexcept { return versionName == nullptr || entries.empty(); }
};

// The extension of control class T: its static GetPersistExtension(), else none.
template <class T>
KvPersistExtension KvPersistExtensionOf() {
    if constexpr (requires { T::GetPersistExtension(); }) {
        return T::GetPersistExtension();
    } else {
        return {};
    }
}

// A control whose state a put of the earlier value cannot always take back (a put of Files
// loads files and only adds names) takes part in loads: the walkers tell it, through the
// object behind the IUnknown they are given, when the puts of a load begin and whether they
// all succeeded, so that it can take back what a failed load changed.
class KvPersistLoadParticipant {
public:
    virtual void LoadBegins() = 0;
    // Called after a failed load has put the earlier values back.
    virtual void LoadEnded(bool succeeded) = 0;

protected:
    ~KvPersistLoadParticipant() = default;
};

HRESULT KvIPersistPropertyBag_Load(KvPropertyMap map, void* self, IUnknown* unknown,
                                   IPropertyBag* bag, IErrorLog* log,
                                   const KvPersistExtension& extension = {});
HRESULT KvIPersistPropertyBag_Save(KvPropertyMap map, void* self, IUnknown* unknown,
                                   IPropertyBag* bag, const KvPersistExtension& extension = {});
HRESULT KvIPersistStreamInit_Load(KvPropertyMap map, void* self, IUnknown* unknown, IStream* stream,
                                  const KvPersistExtension& extension = {});
HRESULT KvIPersistStreamInit_Save(KvPropertyMap map, void* self, IUnknown* unknown, IStream* stream,
                                  const KvPersistExtension& extension = {});
// The stream "Contents" of `storage`: created (or replaced) on save, opened on load.
HRESULT KvIPersistStorage_Load(KvPropertyMap map, void* self, IUnknown* unknown, IStorage* storage,
                               const KvPersistExtension& extension = {});
HRESULT KvIPersistStorage_Save(KvPropertyMap map, void* self, IUnknown* unknown, IStorage* storage,
                               const KvPersistExtension& extension = {});
// The size of the stream KvIPersistStreamInit_Save would write now.
HRESULT KvIPersistStreamInit_GetSizeMax(KvPropertyMap map, void* self, IUnknown* unknown,
                                        ULARGE_INTEGER* size,
                                        const KvPersistExtension& extension = {});
