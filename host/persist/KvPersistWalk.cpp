/*
 * Implements the load, save and size walkers behind the persistence interfaces. A Control wraps
 * the control's property map, its optional extension entries and its dispatch interface. Saves
 * take a Snapshot of every property and write it to a bag or encode it with KvStreamLayout; loads
 * turn a bag or decoded records into Steps, converted to each property's type, which Replay puts
 * in map order inside a LoadSession, putting every property back if a put fails. Each public
 * walker runs its work in Guard, which turns thrown errors into an HRESULT plus error information
 * for the interface it serves.
 */
#include "host/persist/KvPersistWalk.h"

#include "host/persist/KvPersistError.h"
#include "host/persist/KvPersistUtf8.h"
#include "host/persist/KvPropertyBag.h"
#include "host/persist/KvPropertyValue.h"
#include "host/persist/KvStreamLayout.h"
#include "platform/com/ErrorInfo.h"

#include <new>
#include <optional>
#include <string>
#include <utility>

namespace {

constexpr OLECHAR kContents[] = u"Contents";

std::string NameOf(const ATL_PROPMAP_ENTRY& entry) {
    return Utf16ToUtf8(entry.name);
}

// The control as the walkers see it: its map's data members and its dispatch interface.
class Control {
public:
    // Throws E_POINTER for a null control; a control without IDispatch is still accepted, but any
    // entry without a data member then fails with E_NOINTERFACE on get or put. Page-only entries,
    // and extension entries whose name the map already has, are dropped, so an extension entry
    // never shadows a map entry of the same name.
    Control(KvPropertyMap map, void* self, IUnknown* unknown, const IID& iid,
            const KvPersistExtension& extension = {})
        : map_(map), extension_(extension), self_(self), iid_(iid) {
        if (unknown == nullptr) {
            throw KvPersistError(E_POINTER, "no control to persist");
        }
        if (FAILED(unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch_)))) {
            dispatch_ = nullptr;
        }
        // Null when the object's class does not derive from KvPersistLoadParticipant; the load
        // then runs without begin and end notices.
        participant_ = dynamic_cast<KvPersistLoadParticipant*>(unknown);
        for (const ATL_PROPMAP_ENTRY& entry : map_) {
            if (!entry.IsPageOnly()) {
                properties_.push_back(&entry);
            }
        }
        if (!extension_.Empty()) {
            for (const ATL_PROPMAP_ENTRY& entry : extension_.entries) {
                if (!entry.IsPageOnly() && FindIn(properties_, entry.name) == nullptr) {
                    extensionEntries_.push_back(&entry);
                }
            }
        }
        // Extension entries go after the map's, so Values and PutBack can index both lists
        // together in one order.
        properties_.insert(properties_.end(), extensionEntries_.begin(), extensionEntries_.end());
    }

    KvPropertyMap Map() const { return map_; }
    const KvPersistExtension& Extension() const { return extension_; }
    // The map's properties, then the extension's.
    const std::vector<const ATL_PROPMAP_ENTRY*>& Properties() const { return properties_; }
    const std::vector<const ATL_PROPMAP_ENTRY*>& ExtensionEntries() const {
        return extensionEntries_;
    }
    bool HasExtension() const { return !extensionEntries_.empty(); }

    static const ATL_PROPMAP_ENTRY* FindIn(const std::vector<const ATL_PROPMAP_ENTRY*>& entries,
                                           std::u16string_view name) {
        for (const ATL_PROPMAP_ENTRY* entry : entries) {
            if (name == entry->name) {
                return entry;
            }
        }
        return nullptr;
    }
    // The control as a load participant, or null.
    KvPersistLoadParticipant* Participant() const { return participant_; }

    // The current value of `entry`, of the entry's stored type when it names one.
    CComVariant Get(const ATL_PROPMAP_ENTRY& entry) {
        // Clears the thread's error information first, so Failure can tell whether the getter
        // itself set one.
        SetErrorInfo(0, nullptr);
        CComVariant value;
        HRESULT hr = S_OK;
        if (entry.IsData()) {
            hr = entry.getData(self_, &value);
        } else {
            DISPPARAMS none{nullptr, nullptr, 0, 0};
            hr = Invoke(entry, DISPATCH_PROPERTYGET, &none, &value);
        }
        if (FAILED(hr)) {
            throw Failure(hr, "cannot read property " + NameOf(entry));
        }
        // A value of another type is converted to the entry's stored type, for example a VT_I2 for
        // a VT_I4 entry; a failed conversion refuses the property with the conversion's HRESULT.
        if (entry.vt != VT_EMPTY && value.vt != entry.vt) {
            hr = value.ChangeType(entry.vt);
            if (FAILED(hr)) {
                throw KvPersistError(hr,
                                     "property " + NameOf(entry) + " is not of its stored type");
            }
        }
        // Even a converted value must be of a type the stream layout stores; its VARTYPE number
        // appears in the message.
        if (!KvIsStorableType(value.vt)) {
            throw KvPersistError(DISP_E_TYPEMISMATCH,
                                 "property " + NameOf(entry) + " has a value of type " +
                                     std::to_string(value.vt) + " that cannot be stored");
        }
        return value;
    }

    HRESULT Put(const ATL_PROPMAP_ENTRY& entry, const CComVariant& value) {
        // Cleared so that a failing put leaves only what the setter itself reported.
        SetErrorInfo(0, nullptr);
        if (entry.IsData()) {
            return entry.putData(self_, &value);
        }
        CComVariant argument(value);
        // A property put passes its one argument under the named DISPID_PROPERTYPUT, as IDispatch
        // requires for puts.
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params{&argument, &named, 1, 1};
        return Invoke(entry, DISPATCH_PROPERTYPUT, &params, nullptr);
    }

    // A failure the control reported: its error information stays, or ours is set.
    KvPersistError Failure(HRESULT hr, const std::string& what) {
        CComPtr<IErrorInfo> info;
        // GetErrorInfo hands over and clears the thread's error object, so it is set again to stay
        // for the caller; the empty description then tells Guard not to overwrite it.
        if (GetErrorInfo(0, &info) == S_OK) {
            SetErrorInfo(0, info);
            return KvPersistError(hr, std::string());
        }
        return KvPersistError(hr, what);
    }

    const IID& Iid() const { return iid_; }

private:
    HRESULT Invoke(const ATL_PROPMAP_ENTRY& entry, WORD flags, DISPPARAMS* params,
                   VARIANT* result) {
        if (dispatch_ == nullptr) {
            return E_NOINTERFACE;
        }
        EXCEPINFO exception{};
        UINT argError = 0;
        HRESULT hr = dispatch_->Invoke(entry.dispid, IID_NULL, 0, flags, params, result, &exception,
                                       &argError);
        // On DISP_E_EXCEPTION the EXCEPINFO is filled in (deferred when asked), its scode replaces
        // the generic code when it is a failure, and its description, or one naming the property,
        // becomes error information for iid_.
        if (hr == DISP_E_EXCEPTION) {
            if (exception.pfnDeferredFillIn != nullptr) {
                exception.pfnDeferredFillIn(&exception);
            }
            if (FAILED(exception.scode)) {
                hr = exception.scode;
            }
            std::string description = exception.bstrDescription != nullptr
                                          ? BstrToUtf8(exception.bstrDescription)
                                          : "property " + NameOf(entry) + " failed";
            KvSetPersistErrorInfo(hr, description, iid_);
        }
        // Frees the strings held by the EXCEPINFO on every path.
        ClearExcepInfo(&exception);
        return hr;
    }

    KvPropertyMap map_;
    KvPersistExtension extension_;
    std::vector<const ATL_PROPMAP_ENTRY*> properties_;
    std::vector<const ATL_PROPMAP_ENTRY*> extensionEntries_;
    void* self_;
    CComPtr<IDispatch> dispatch_;
    KvPersistLoadParticipant* participant_ = nullptr;
    // A reference: the IID passed must outlive the Control; the walkers here pass the global
    // interface IDs.
    const IID& iid_;
};

// Tells a participating control that the puts of a load begin, and how they ended; a load
// left by an exception ended in failure.
class LoadSession {
public:
    explicit LoadSession(KvPersistLoadParticipant* participant) : participant_(participant) {
        if (participant_ != nullptr) {
            participant_->LoadBegins();
        }
    }
    LoadSession(const LoadSession&) = delete;
    LoadSession& operator=(const LoadSession&) = delete;
    // A session not ended explicitly, as when an exception leaves the load, reports failure; End
    // clears participant_, so the participant hears LoadEnded once.
    ~LoadSession() {
        try {
            End(false);
        } catch (...) {
            // A destructor must not throw; the exception that left the load is reported.
        }
    }

    void End(bool succeeded) {
        if (KvPersistLoadParticipant* participant = std::exchange(participant_, nullptr)) {
            participant->LoadEnded(succeeded);
        }
    }

private:
    KvPersistLoadParticipant* participant_;
};

bool IsProperty(const ATL_PROPMAP_ENTRY& entry) {
    return !entry.IsPageOnly();
}

// Only the map's own properties, in map order; extension entries go through ExtensionSnapshot into
// a record of their own.
KvPropertyValues Snapshot(Control& control) {
    KvPropertyValues values;
    for (const ATL_PROPMAP_ENTRY& entry : control.Map()) {
        if (IsProperty(entry)) {
            values.push_back({entry.name, control.Get(entry)});
        }
    }
    return values;
}

// The extension's version entry, then its settings; nothing for a control without one.
KvPropertyValues ExtensionSnapshot(Control& control) {
    KvPropertyValues values;
    if (!control.HasExtension()) {
        return values;
    }
    // The version goes first as a VT_I4; AppendExtensionSteps refuses a record whose first name is
    // not the version name.
    values.push_back({control.Extension().versionName,
                      CComVariant(static_cast<LONG>(control.Extension().version))});
    for (const ATL_PROPMAP_ENTRY* entry : control.ExtensionEntries()) {
        values.push_back({entry->name, control.Get(*entry)});
    }
    return values;
}

const ATL_PROPMAP_ENTRY* FindEntry(KvPropertyMap map, std::u16string_view name) {
    for (const ATL_PROPMAP_ENTRY& entry : map) {
        // Page-only entries never match, so a stream naming one is refused as unknown.
        if (IsProperty(entry) && name == entry.name) {
            return &entry;
        }
    }
    return nullptr;
}

// One value to put.
struct Step {
    const ATL_PROPMAP_ENTRY* entry;
    CComVariant value;
};

// What every property of the map holds now, in map order; nothing for a property whose get
// fails (it cannot be put back).
std::vector<std::optional<CComVariant>> Values(Control& control) {
    std::vector<std::optional<CComVariant>> values;
    for (const ATL_PROPMAP_ENTRY* entry : control.Properties()) {
        try {
            values.emplace_back(control.Get(*entry));
        } catch (const KvPersistError&) {
            // A failed get clears its error information so it does not leak into what the load
            // reports.
            SetErrorInfo(0, nullptr);
            values.emplace_back();
        }
    }
    return values;
}

// A put can change properties beside its own (a Data put clears the slots bound to fields of
// the table it leaves), and putting one back can change those after it again; a pass that
// puts nothing back ends the repair.
constexpr int kPutBackPasses = 3;

// Puts back, in map order, every property that no longer holds what it held before the load,
// until none differs.
void PutBack(Control& control, const std::vector<std::optional<CComVariant>>& before) {
    for (int pass = 0; pass < kPutBackPasses; ++pass) {
        const std::vector<std::optional<CComVariant>> now = Values(control);
        bool put = false;
        std::size_t i = 0;
        for (const ATL_PROPMAP_ENTRY* entry : control.Properties()) {
            // before and now are indexed like Properties(), since Values walks the same list; a
            // property whose earlier value was unreadable is never put back.
            const std::optional<CComVariant>& was = before[i];
            if (was && (!now[i] || !(*now[i] == *was))) {
                // The result of this put is not checked; a property that did not go back differs
                // again on the next pass and is retried, up to kPutBackPasses passes in all.
                control.Put(*entry, *was);
                put = true;
            }
            ++i;
        }
        if (!put) {
            return;
        }
    }
}

// Puts the values in map order; on a failure puts the whole control back as it was.
void Replay(Control& control, std::vector<Step>& steps) {
    // Taken before the session begins and before any put, so it holds the state to restore.
    const std::vector<std::optional<CComVariant>> before = Values(control);
    LoadSession session(control.Participant());
    SetErrorInfo(0, nullptr);
    for (const Step& step : steps) {
        // hr starts as E_OUTOFMEMORY so a bad_alloc thrown by the put falls through as a failure
        // whose out-of-memory description is already set.
        HRESULT hr = E_OUTOFMEMORY;
        try {
            hr = control.Put(*step.entry, step.value);
        } catch (const std::bad_alloc&) {
            KvSetPersistErrorInfo(
                hr, KvPersistError::OutOfMemory("property " + NameOf(*step.entry)).what(),
                control.Iid());
        }
        if (SUCCEEDED(hr)) {
            continue;
        }
        // Failure is built first to capture the control's own error information; that is then
        // moved into info before PutBack, whose gets and puts clear it, and set again after the
        // session ends, so the caller sees the error of the failing put.
        KvPersistError failure = control.Failure(hr, "cannot set property " + NameOf(*step.entry));
        CComPtr<IErrorInfo> info;
        GetErrorInfo(0, &info);
        PutBack(control, before);
        session.End(false);
        SetErrorInfo(0, info);
        throw failure;
    }
    // Only when every step succeeded does the participant hear success.
    session.End(true);
}

// The type an entry is loaded as: the entry's stored type, else the type the control's
// property has now, so a value of the wrong type is refused before anything is put. A
// property whose get fails takes the value as it comes.
VARTYPE WantedType(Control& control, const ATL_PROPMAP_ENTRY& entry) {
    if (entry.vt != VT_EMPTY) {
        return entry.vt;
    }
    try {
        VARTYPE current = control.Get(entry).vt;
        // A property reading VT_NULL gives no type, so a stored value is taken as it comes; a
        // VT_BSTR property, by contrast, makes a stored VT_I4 42 load as the text 42.
        return current == VT_NULL ? VARTYPE{VT_EMPTY} : current;
    } catch (const KvPersistError&) {
        SetErrorInfo(0, nullptr);
        return VT_EMPTY;
    }
}

// The stored value of `entry` as the type its property takes; a value of the wrong type is
// refused.
Step ConvertedStep(Control& control, const ATL_PROPMAP_ENTRY& entry, CComVariant value) {
    VARTYPE wanted = WantedType(control, entry);
    if (wanted != VT_EMPTY && value.vt != wanted) {
        HRESULT hr = value.ChangeType(wanted);
        // DISP_E_OVERFLOW gets its own wording: a VT_I4 of 70000 for a VT_I2 property is out of
        // range rather than unreadable.
        if (FAILED(hr)) {
            throw KvPersistError(
                hr, "property " + NameOf(entry) + " in the stream: " + KvDescribeType(value.vt) +
                        (hr == DISP_E_OVERFLOW ? " is out of range for " : " cannot be read as ") +
                        KvDescribeType(wanted));
        }
    }
    return {&entry, std::move(value)};
}

// The values of `entries` among `values`, in the entries' order.
void AppendSteps(Control& control, const std::vector<const ATL_PROPMAP_ENTRY*>& entries,
                 KvPropertyValues& values, std::vector<Step>& steps) {
    for (const ATL_PROPMAP_ENTRY* entry : entries) {
        for (KvPropertyValue& value : values) {
            // Steps follow the entries' order, not the record's, and a name held twice yields two
            // steps.
            if (value.name == entry->name) {
                steps.push_back(ConvertedStep(control, *entry, std::move(value.value)));
            }
        }
    }
}

// The entries of a decoded record in map order, each of the type its property takes;
// names the map does not have and values of the wrong type are refused.
std::vector<Step> StepsFromValues(Control& control, KvPropertyValues& values) {
    // Unknown names are refused before any get or conversion, so a foreign record fails as corrupt
    // at once.
    for (const KvPropertyValue& value : values) {
        if (FindEntry(control.Map(), value.name) == nullptr) {
            throw KvPersistError(KV_E_PERSIST_CORRUPT, "the stream holds property " +
                                                           KvPersistUtf8::Encode(value.name) +
                                                           " that this control does not have");
        }
    }
    std::vector<Step> steps;
    std::vector<const ATL_PROPMAP_ENTRY*> entries;
    for (const ATL_PROPMAP_ENTRY& entry : control.Map()) {
        if (IsProperty(entry)) {
            entries.push_back(&entry);
        }
    }
    AppendSteps(control, entries, values, steps);
    return steps;
}

// The settings of an extension record: a newer version's settings this library does not
// know are skipped, as their version promises.
void AppendExtensionSteps(Control& control, KvPropertyValues& values, std::vector<Step>& steps) {
    const std::u16string_view versionName = control.Extension().versionName;
    // The version value matches no extension entry, so it yields no step; names not among the
    // extension entries are passed over, which is how a newer version's settings are skipped.
    if (values.empty() || values.front().name != versionName) {
        throw KvPersistError(KV_E_PERSIST_CORRUPT,
                             "the stream's extension does not begin with its version");
    }
    AppendSteps(control, control.ExtensionEntries(), values, steps);
}

// The version of the extension the bag holds; nothing when it holds none.
std::optional<LONG> BagExtensionVersion(Control& control, IPropertyBag* bag, IErrorLog* log) {
    CComVariant version;
    // Typed VT_I4 beforehand to ask the bag for the version as a 32-bit integer.
    version.vt = VT_I4;
    HRESULT hr = bag->Read(control.Extension().versionName, &version, log);
    // E_INVALIDARG is taken as the bag lacking the name, here meaning no extension.
    if (hr == E_INVALIDARG) {
        return std::nullopt;
    }
    if (FAILED(hr)) {
        throw control.Failure(hr, "cannot read the version of the control's further settings");
    }
    return version.lVal;
}

// A name a bag with an extension of `version` may hold besides the map's: the version, the
// settings, and, from a newer version, settings this library does not know.
bool IsExtensionName(Control& control, LONG version, std::u16string_view name) {
    // Any name passes when the bag's version is newer than the control's: a bag saved with version
    // 3 loads into a version 2 control, its unknown settings ignored.
    return name == control.Extension().versionName ||
           Control::FindIn(control.ExtensionEntries(), name) != nullptr ||
           version > control.Extension().version;
}

std::vector<Step> StepsFromBag(Control& control, IPropertyBag* bag, IErrorLog* log) {
    std::vector<Step> steps;
    for (const ATL_PROPMAP_ENTRY& entry : control.Map()) {
        if (!IsProperty(entry)) {
            continue;
        }
        CComVariant value;
        // The variant carries the wanted type into Read, following the IPropertyBag convention of
        // a typed VARIANT on input.
        value.vt = WantedType(control, entry);
        HRESULT hr = bag->Read(entry.name, &value, log);
        // A property the bag lacks keeps its current value: no step is made for it.
        if (hr == E_INVALIDARG) {
            continue;
        }
        if (FAILED(hr)) {
            throw control.Failure(hr, "cannot read property " + NameOf(entry));
        }
        steps.push_back({&entry, std::move(value)});
    }
    const std::optional<LONG> version =
        control.HasExtension() ? BagExtensionVersion(control, bag, log) : std::nullopt;
    if (version) {
        for (const ATL_PROPMAP_ENTRY* entry : control.ExtensionEntries()) {
            CComVariant value;
            value.vt = WantedType(control, *entry);
            HRESULT hr = bag->Read(entry->name, &value, log);
            if (hr == E_INVALIDARG) {
                continue;
            }
            if (FAILED(hr)) {
                throw control.Failure(hr, "cannot read property " + NameOf(*entry));
            }
            steps.push_back({entry, std::move(value)});
        }
    }
    // Only a KvPropertyBag exposes its lines, so only such a bag gets the check for unknown names,
    // which cites the line number.
    if (KvPropertyBag* ours = KvPropertyBag::FromInterface(bag)) {
        for (const KvPropertyBagText::Line& line : ours->Lines()) {
            if (FindEntry(control.Map(), line.property.name) == nullptr &&
                !(version && IsExtensionName(control, *version, line.property.name))) {
                throw KvPersistError(KV_E_PERSIST_CORRUPT,
                                     "line " + std::to_string(line.line) + ": unknown property " +
                                         KvPersistUtf8::Encode(line.property.name));
            }
        }
    }
    return steps;
}

template <class Work>
HRESULT Guard(const IID& iid, Work work) noexcept {
    try {
        work();
        return S_OK;
    } catch (const KvPersistError& error) {
        // An empty description means Failure kept the control's own error information, so only the
        // code is returned.
        if (*error.what() == '\0') {
            return error.Result();
        }
        return KvSetPersistErrorInfo(error.Result(), error.what(), iid);
    } catch (const std::bad_alloc&) {
        return KvSetPersistErrorInfo(
            E_OUTOFMEMORY, KvPersistError::OutOfMemory("the control's properties").what(), iid);
    } catch (const std::exception& error) {
        return KvSetPersistErrorInfo(E_UNEXPECTED, error.what(), iid);
    }
}

} // namespace

HRESULT KvIPersistPropertyBag_Load(KvPropertyMap map, void* self, IUnknown* unknown,
                                   IPropertyBag* bag, IErrorLog* log,
                                   const KvPersistExtension& extension) {
    return Guard(IID_IPersistPropertyBag, [&] {
        if (bag == nullptr) {
            throw KvPersistError(E_POINTER, "no property bag to load from");
        }
        Control control(map, self, unknown, IID_IPersistPropertyBag, extension);
        // Every value is read before any is put, so a failed read leaves the control untouched.
        std::vector<Step> steps = StepsFromBag(control, bag, log);
        Replay(control, steps);
    });
}

HRESULT KvIPersistPropertyBag_Save(KvPropertyMap map, void* self, IUnknown* unknown,
                                   IPropertyBag* bag, const KvPersistExtension& extension) {
    return Guard(IID_IPersistPropertyBag, [&] {
        if (bag == nullptr) {
            throw KvPersistError(E_POINTER, "no property bag to save to");
        }
        Control control(map, self, unknown, IID_IPersistPropertyBag, extension);
        KvPropertyValues values = Snapshot(control);
        // The extension values follow the map's in the same bag, the version first among them.
        for (KvPropertyValue& value : ExtensionSnapshot(control)) {
            values.push_back(std::move(value));
        }
        for (KvPropertyValue& value : values) {
            // Stops at the first failing write; properties already written stay in the bag.
            HRESULT hr = bag->Write(value.name.c_str(), &value.value);
            if (FAILED(hr)) {
                throw control.Failure(hr,
                                      "cannot write property " + KvPersistUtf8::Encode(value.name));
            }
        }
    });
}

HRESULT KvIPersistStreamInit_Load(KvPropertyMap map, void* self, IUnknown* unknown, IStream* stream,
                                  const KvPersistExtension& extension) {
    return Guard(IID_IPersistStreamInit, [&] {
        Control control(map, self, unknown, IID_IPersistStreamInit, extension);
        // The main record is read and checked for unknown names before the extension record is
        // read; that record is read only for a control with extension entries, and a stream
        // without one loads the map alone.
        KvPropertyValues values = KvStreamLayout::Read(stream);
        std::vector<Step> steps = StepsFromValues(control, values);
        if (control.HasExtension()) {
            if (std::optional<KvPropertyValues> further = KvStreamLayout::ReadExtension(stream)) {
                AppendExtensionSteps(control, *further, steps);
            }
        }
        Replay(control, steps);
    });
}

HRESULT KvIPersistStreamInit_Save(KvPropertyMap map, void* self, IUnknown* unknown, IStream* stream,
                                  const KvPersistExtension& extension) {
    return Guard(IID_IPersistStreamInit, [&] {
        Control control(map, self, unknown, IID_IPersistStreamInit, extension);
        // Both records are encoded before either is written: a property that cannot be read
        // leaves the stream alone.
        const std::vector<BYTE> properties = KvStreamLayout::Encode(Snapshot(control));
        // Empty exactly when the control has no extension entries, so such a control writes only
        // the main record.
        const KvPropertyValues further = ExtensionSnapshot(control);
        const std::vector<BYTE> extensionRecord =
            further.empty() ? std::vector<BYTE>()
                            : KvStreamLayout::Encode(further, KvStreamLayout::Record::Extension);
        KvStreamLayout::WriteBytes(stream, properties);
        KvStreamLayout::WriteBytes(stream, extensionRecord);
    });
}

HRESULT KvIPersistStreamInit_GetSizeMax(KvPropertyMap map, void* self, IUnknown* unknown,
                                        ULARGE_INTEGER* size, const KvPersistExtension& extension) {
    return Guard(IID_IPersistStreamInit, [&] {
        if (size == nullptr) {
            throw KvPersistError(E_POINTER, "no size to fill");
        }
        Control control(map, self, unknown, IID_IPersistStreamInit, extension);
        // The exact encoded length of both records, found by encoding them as Save would.
        size->QuadPart = KvStreamLayout::Encode(Snapshot(control)).size();
        const KvPropertyValues further = ExtensionSnapshot(control);
        if (!further.empty()) {
            size->QuadPart +=
                KvStreamLayout::Encode(further, KvStreamLayout::Record::Extension).size();
        }
    });
}

HRESULT KvIPersistStorage_Load(KvPropertyMap map, void* self, IUnknown* unknown, IStorage* storage,
                               const KvPersistExtension& extension) {
    if (storage == nullptr) {
        return KvSetPersistErrorInfo(E_POINTER, "no storage to load from", IID_IPersistStorage);
    }
    CComPtr<IStream> stream;
    // Streams inside a compound storage are opened with STGM_SHARE_EXCLUSIVE, as structured
    // storage requires.
    HRESULT hr =
        storage->OpenStream(kContents, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
    if (FAILED(hr)) {
        return KvSetPersistErrorInfo(hr,
                                     hr == STG_E_FILENOTFOUND ? "the storage has no stream Contents"
                                                              : "cannot open the stream Contents",
                                     IID_IPersistStorage);
    }
    // Errors from decoding the opened stream are reported by the stream walker under
    // IID_IPersistStreamInit, not IID_IPersistStorage.
    return KvIPersistStreamInit_Load(map, self, unknown, stream, extension);
}

HRESULT KvIPersistStorage_Save(KvPropertyMap map, void* self, IUnknown* unknown, IStorage* storage,
                               const KvPersistExtension& extension) {
    return Guard(IID_IPersistStorage, [&] {
        if (storage == nullptr) {
            throw KvPersistError(E_POINTER, "no storage to save to");
        }
        // The values first: a property that cannot be read leaves the old Contents alone.
        Control control(map, self, unknown, IID_IPersistStorage, extension);
        const std::vector<BYTE> properties = KvStreamLayout::Encode(Snapshot(control));
        const KvPropertyValues further = ExtensionSnapshot(control);
        const std::vector<BYTE> extensionRecord =
            further.empty() ? std::vector<BYTE>()
                            : KvStreamLayout::Encode(further, KvStreamLayout::Record::Extension);
        CComPtr<IStream> stream;
        // STGM_CREATE replaces any existing Contents, so from here on the old data is gone even if
        // a write below fails.
        HRESULT hr = storage->CreateStream(
            kContents, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream);
        if (FAILED(hr)) {
            throw KvPersistError(hr, "cannot create the stream Contents");
        }
        KvStreamLayout::WriteBytes(stream, properties);
        KvStreamLayout::WriteBytes(stream, extensionRecord);
    });
}
