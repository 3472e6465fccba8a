/*
 * Builds an ITypeLib over a TypeLibraryDesc and answers its queries from the types made then.
 * Create allocates the library, and build() runs two passes over the description. The first pass
 * numbers every declared name and resolves each undeclared name it uses through the imported
 * library. The second pass makes one ModelTypeInfo per enumeration, interface and class, plus an
 * entry-point half for each dual interface. A reference packs a list index with a half bit or an
 * import bit: RefOf hands references out by name, and RefTypeInfo decodes them back to a type.
 * TLIBATTR blocks handed out are kept in lent_ under lentMutex_ until ReleaseTLibAttr frees them.
 */
#include "platform/typelib/ModelTypeLib.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

namespace {

// A reference names a listed type by its index, the entry-point half of the dual interface
// listed at that index, or the type at that position of the imports.
constexpr HREFTYPE kHalfRef = 0x40000000;
// Import references set the top bit, half references the next one down. For example, the first
// import is 0x80000000, and the half of the interface listed at index 5 is 0x40000005.
constexpr HREFTYPE kImportRef = 0x80000000;
// Masks the low 28 bits, the list index or import position, so a reference with both flag bits set
// decodes to no kind at all.
constexpr HREFTYPE kRefIndex = 0x0FFFFFFF;

// The platform's IUnknown and IDispatch, whose members no description lists.
constexpr unsigned kUnknownSlots = 3;
// IUnknown's three slots plus IDispatch's four; a dual interface's own functions therefore start
// at slot 7.
constexpr unsigned kDispatchSlots = 7;

// Writes the library's spelling over `name` (which matched it without regard to case).
void Respell(LPOLESTR name, const std::string& spelling) {
    // The text is overwritten only when the spelling has the same number of UTF-16 units as the
    // caller's string, so the buffer is never written past its terminator. A spelling of another
    // length leaves the name as the caller passed it.
    const std::u16string text = Utf8ToUtf16(spelling);
    if (text.size() == std::char_traits<char16_t>::length(name)) {
        std::copy(text.begin(), text.end(), name);
    }
}

} // namespace

ModelTypeLib::ModelTypeLib(TypeLibraryDesc library) : desc_(std::move(library)) {}

ModelTypeLib::~ModelTypeLib() = default;

// A null out pointer is refused before anything is built; on every other failure *out stays null.
HRESULT ModelTypeLib::Create(TypeLibraryDesc library, ITypeLib* imported, ITypeLib** out) noexcept {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    try {
        // The library starts with one reference (refs_ is 1), which becomes the caller's on
        // success.
        auto* made = new ModelTypeLib(std::move(library));
        try {
            made->build(imported);
        } catch (...) {
            // A library whose build failed has been handed to nobody, so it is deleted here rather
            // than released.
            delete made;
            throw;
        }
        *out = made;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::invalid_argument&) {
        return E_INVALIDARG;
    }
}

void ModelTypeLib::build(ITypeLib* imported) {
    // Indexes run over enumerations, then interfaces, then classes. With 2 enumerations and 3
    // interfaces, the interfaces get 2 to 4 and the first class gets 5. The second pass must count
    // in this same order.
    UINT index = 0;
    for (const EnumDesc& enumeration : desc_.enums) {
        // emplace keeps the first entry, so a later type with a duplicate name gets no reference
        // of its own.
        refsByName_.emplace(enumeration.name, index++);
    }
    for (const InterfaceDesc& iface : desc_.interfaces) {
        refsByName_.emplace(iface.name, index++);
    }
    for (const CoClassDesc& coclass : desc_.coclasses) {
        refsByName_.emplace(coclass.name, index++);
    }

    // An empty name means "no base". A declared name already has a reference, and import adds the
    // name it resolves, so each undeclared name is imported once.
    const auto use = [&](const std::string& name) {
        if (!name.empty() && !refsByName_.contains(name)) {
            import(name, imported);
        }
    };
    for (const InterfaceDesc& iface : desc_.interfaces) {
        // A cycle of bases counts as endless; the table's size must fit cbSizeVft.
        if (slotsOf(iface.name) > 0xFFFF / sizeof(void*)) {
            throw std::invalid_argument(iface.name + " derives from itself or is too large");
        }
        use(iface.base);
        if (iface.flags.dispatchOnly || hasHalves(iface)) {
            // Dispatch types name IDispatch as their implemented type (see interfaceShape), so its
            // reference must exist even when the base is something else.
            use("IDispatch");
        }
        for (const MemberDesc& member : iface.members) {
            for (const ParamDesc& param : member.params) {
                // Only parameters of interface or enumeration kind name a type, so only those need
                // a reference.
                if (param.type.kind == TypeKind::Interface || param.type.kind == TypeKind::Enum) {
                    use(param.type.name);
                }
            }
        }
    }
    for (const CoClassDesc& coclass : desc_.coclasses) {
        for (const ImplementedInterface& implemented : coclass.interfaces) {
            use(implemented.name);
        }
    }

    // Restarts the numbering so each ModelTypeInfo gets the index the first pass gave its name.
    index = 0;
    for (const EnumDesc& enumeration : desc_.enums) {
        types_.push_back(std::make_unique<ModelTypeInfo>(*this, index++, enumShape(enumeration)));
    }
    for (const InterfaceDesc& iface : desc_.interfaces) {
        types_.push_back(
            std::make_unique<ModelTypeInfo>(*this, index, interfaceShape(iface, index)));
        if (hasHalves(iface)) {
            halves_.emplace(index,
                            std::make_unique<ModelTypeInfo>(*this, index, halfShape(iface, index)));
        }
        ++index;
    }
    for (const CoClassDesc& coclass : desc_.coclasses) {
        types_.push_back(std::make_unique<ModelTypeInfo>(*this, index++, coclassShape(coclass)));
    }
}

// Finds the type `name` in the imported library, as a compiled library finds the types of
// the libraries it imports.
void ModelTypeLib::import(const std::string& name, ITypeLib* imported) {
    if (imported == nullptr) {
        throw std::invalid_argument(name + " is not declared");
    }
    std::u16string text = Utf8ToUtf16(name);
    ITypeInfo* found[8] = {};
    MEMBERID ids[8] = {};
    USHORT count = 8;
    // A failed search is treated like a search with no matches, so it ends in the same "not
    // declared" error.
    if (FAILED(imported->FindName(text.data(), 0, found, ids, &count))) {
        count = 0;
    }
    CComPtr<ITypeInfo> type;
    for (USHORT i = 0; i < count; ++i) {
        // MEMBERID_NIL marks a match on a type's own name rather than on a member; the first such
        // match wins. Every returned type info is released, because the CComPtr took its own
        // reference.
        if (ids[i] == MEMBERID_NIL && !type) {
            type = found[i];
        }
        found[i]->Release();
    }
    if (!type) {
        throw std::invalid_argument(name + " is not declared");
    }
    // The reference is the position the type is about to take in imports_, so the first import
    // becomes 0x80000000.
    refsByName_.emplace(name, kImportRef | static_cast<HREFTYPE>(imports_.size()));
    imports_.push_back(std::move(type));
}

ModelTypeInfo::Shape ModelTypeLib::enumShape(const EnumDesc& enumeration) const {
    ModelTypeInfo::Shape shape;
    shape.kind = TKIND_ENUM;
    shape.name = enumeration.name;
    shape.help = enumeration.help;
    // The null GUID keeps enumerations out of GetTypeInfoOfGuid, which refuses it.
    shape.guid = GUID_NULL;
    shape.enumeration = enumeration;
    return shape;
}

ModelTypeInfo::Shape ModelTypeLib::interfaceShape(const InterfaceDesc& iface, UINT index) const {
    ModelTypeInfo::Shape shape;
    shape.name = iface.name;
    shape.help = iface.help;
    shape.guid = iface.iid;
    shape.callable = desc_.Flattened(iface);
    const bool dispatchable = iface.flags.dispatchOnly || derivesFromDispatch(iface);
    const bool dual = iface.flags.dual && hasHalves(iface);
    shape.typeFlags = static_cast<WORD>((dual ? TYPEFLAG_FDUAL : 0) |
                                        (iface.flags.nonextensible ? TYPEFLAG_FNONEXTENSIBLE : 0) |
                                        (iface.flags.oleautomation ? TYPEFLAG_FOLEAUTOMATION : 0) |
                                        (dispatchable ? TYPEFLAG_FDISPATCHABLE : 0));
    shape.dispatchable = dispatchable;
    // A dispinterface, or a dual interface with halves, is listed as its dispatch type. It lists
    // the flattened members and starts at slot 7, or at -1 when it has no entry points.
    if (iface.flags.dispatchOnly || dual) {
        shape.kind = TKIND_DISPATCH;
        shape.functions = shape.callable.members;
        shape.dispatchView = true;
        shape.firstSlot = iface.flags.dispatchOnly ? -1 : static_cast<int>(kDispatchSlots);
        shape.vtableSlots = kDispatchSlots;
        shape.implTypes = {{RefOf("IDispatch"), 0}};
        if (dual) {
            // The half reference points at the entry-point half made in build under this same
            // index.
            shape.otherHalf = kHalfRef | index;
        }
        return shape;
    }
    shape.kind = TKIND_INTERFACE;
    shape.functions = iface.members;
    // The function slots start after the base's table. For an interface with 2 members deriving
    // from IUnknown, firstSlot is 3 and vtableSlots is 5.
    shape.firstSlot = static_cast<int>(slotsOf(iface.base));
    shape.vtableSlots = slotsOf(iface.name);
    if (!iface.base.empty()) {
        shape.implTypes = {{RefOf(iface.base), 0}};
    }
    return shape;
}

// The entry-point half of a dual interface: its own members as the table of entry points
// holds them, derived from the entry-point half of its base.
ModelTypeInfo::Shape ModelTypeLib::halfShape(const InterfaceDesc& iface, UINT index) const {
    // Starts from the dispatch shape to keep the name, help, GUID, type flags and callable
    // members, then replaces the parts that differ for entry points.
    ModelTypeInfo::Shape shape = interfaceShape(iface, index);
    shape.kind = TKIND_INTERFACE;
    shape.functions = iface.members;
    shape.dispatchView = false;
    shape.firstSlot = static_cast<int>(slotsOf(iface.base));
    shape.vtableSlots = slotsOf(iface.name);
    const InterfaceDesc* base = desc_.FindInterface(iface.base);
    const HREFTYPE baseRef = RefOf(iface.base);
    // A base that has halves is referenced through its own half, so the chain of entry-point
    // halves never passes through a dispatch type. Any other base is referenced plainly.
    shape.implTypes = {{base != nullptr && hasHalves(*base) ? (kHalfRef | baseRef) : baseRef, 0}};
    // The plain index reference leads back to the dispatch type, which is the one listed.
    shape.otherHalf = index;
    return shape;
}

ModelTypeInfo::Shape ModelTypeLib::coclassShape(const CoClassDesc& coclass) const {
    ModelTypeInfo::Shape shape;
    shape.kind = TKIND_COCLASS;
    shape.name = coclass.name;
    shape.help = coclass.help;
    shape.guid = coclass.clsid;
    shape.typeFlags = TYPEFLAG_FCANCREATE;
    for (const ImplementedInterface& implemented : coclass.interfaces) {
        shape.implTypes.push_back(
            {RefOf(implemented.name), (implemented.isDefault ? IMPLTYPEFLAG_FDEFAULT : 0) |
                                          (implemented.isSource ? IMPLTYPEFLAG_FSOURCE : 0)});
    }
    return shape;
}

bool ModelTypeLib::hasHalves(const InterfaceDesc& iface) const {
    // The dual flag alone is not enough: a dispinterface never gets halves, and neither does a
    // dual interface that does not reach IDispatch.
    return iface.flags.dual && !iface.flags.dispatchOnly && derivesFromDispatch(iface);
}

bool ModelTypeLib::derivesFromDispatch(const InterfaceDesc& iface) const {
    std::string_view base = iface.base;
    // At most interfaces.size() + 1 steps are taken, so a cycle of bases ends in false. A base
    // neither declared nor IDispatch also gives false, whatever that imported type derives from.
    for (std::size_t step = 0; step <= desc_.interfaces.size(); ++step) {
        if (base == "IDispatch") {
            return true;
        }
        const InterfaceDesc* next = desc_.FindInterface(base);
        if (next == nullptr) {
            return false;
        }
        base = next->base;
    }
    return false;
}

// Adds each declared interface's own members down the chain. For IFoo with 2 members deriving from
// IBar with 3, which derives from IDispatch, the result is 2 + 3 + 7 = 12. An empty or undeclared
// name adds nothing.
unsigned ModelTypeLib::slotsOf(std::string_view name) const {
    unsigned slots = 0;
    for (std::size_t step = 0; step <= desc_.interfaces.size(); ++step) {
        if (name == "IUnknown") {
            return slots + kUnknownSlots;
        }
        if (name == "IDispatch") {
            return slots + kDispatchSlots;
        }
        const InterfaceDesc* iface = desc_.FindInterface(name);
        if (iface == nullptr) {
            return slots;
        }
        slots += static_cast<unsigned>(iface->members.size());
        name = iface->base;
    }
    // Only a cycle of bases walks further than there are interfaces.
    return ~0u;
}

HREFTYPE ModelTypeLib::RefOf(std::string_view name) const {
    const auto it = refsByName_.find(name);
    if (it == refsByName_.end()) {
        // Reached when a shape asks for a name that build() never registered.
        throw std::logic_error("the library has no reference for " + std::string(name));
    }
    return it->second;
}

HRESULT ModelTypeLib::RefTypeInfo(HREFTYPE ref, ITypeInfo** info) {
    if (info == nullptr) {
        return E_INVALIDARG;
    }
    *info = nullptr;
    const HREFTYPE index = ref & kRefIndex;
    ITypeInfo* type = nullptr;
    // Each branch rebuilds the whole reference from its index, so any stray bits make the
    // reference match no branch.
    if (ref == (kImportRef | index)) {
        type = index < imports_.size() ? imports_[index].p : nullptr;
    } else if (ref == (kHalfRef | index)) {
        const auto it = halves_.find(index);
        type = it == halves_.end() ? nullptr : it->second.get();
    } else if (ref == index && index < types_.size()) {
        type = types_[index].get();
    }
    if (type == nullptr) {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    // The reference taken here is counted on the library, because type infos share its count.
    type->AddRef();
    *info = type;
    return S_OK;
}

HRESULT ModelTypeLib::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (iid == IID_IUnknown || iid == IID_ITypeLib) {
        *object = static_cast<ITypeLib*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG ModelTypeLib::AddRef() {
    return ++refs_;
}

ULONG ModelTypeLib::Release() {
    // Dropping the last reference deletes the library and, with it, every listed type, half and
    // import reference.
    const ULONG left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

UINT ModelTypeLib::GetTypeInfoCount() {
    // Entry-point halves are not counted; they are reached only through references.
    return static_cast<UINT>(types_.size());
}

HRESULT ModelTypeLib::GetTypeInfo(UINT index, ITypeInfo** info) {
    if (info == nullptr) {
        return E_INVALIDARG;
    }
    *info = nullptr;
    if (index >= types_.size()) {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    *info = types_[index].get();
    (*info)->AddRef();
    return S_OK;
}

HRESULT ModelTypeLib::GetTypeInfoType(UINT index, TYPEKIND* kind) {
    if (kind == nullptr) {
        return E_INVALIDARG;
    }
    if (index >= types_.size()) {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    *kind = types_[index]->Description().kind;
    return S_OK;
}

HRESULT ModelTypeLib::GetTypeInfoOfGuid(REFIID guid, ITypeInfo** info) {
    if (info == nullptr) {
        return E_INVALIDARG;
    }
    *info = nullptr;
    // Enumerations have no GUID of their own, so the null GUID names nothing.
    if (guid == GUID_NULL) {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    // The first match in list order is returned. Halves share their dispatch type's GUID but are
    // not searched, so a dual interface's IID yields its dispatch type.
    for (const auto& type : types_) {
        if (type->Description().guid == guid) {
            *info = type.get();
            type->AddRef();
            return S_OK;
        }
    }
    return TYPE_E_ELEMENTNOTFOUND;
}

HRESULT ModelTypeLib::GetLibAttr(TLIBATTR** attr) {
    if (attr == nullptr) {
        return E_INVALIDARG;
    }
    *attr = nullptr;
    try {
        // The system kind follows the pointer size of the build; the library flags are 0.
        auto made = std::make_unique<TLIBATTR>(TLIBATTR{desc_.libid, desc_.lcid,
                                                        sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32,
                                                        desc_.majorVersion, desc_.minorVersion, 0});
        TLIBATTR* handedOut = made.get();
        std::lock_guard lock(lentMutex_);
        // The map owns the block until ReleaseTLibAttr gives it back.
        lent_.emplace(handedOut, std::move(made));
        *attr = handedOut;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// Names are bound through GetIDsOfNames; nothing in this code base binds through ITypeComp.
HRESULT ModelTypeLib::GetTypeComp(ITypeComp** comp) {
    if (comp == nullptr) {
        return E_INVALIDARG;
    }
    *comp = nullptr;
    return E_NOTIMPL;
}

HRESULT ModelTypeLib::GetDocumentation(INT index, BSTR* name, BSTR* docString, DWORD* helpContext,
                                       BSTR* helpFile) {
    // An index of -1 asks for the library's own documentation.
    if (index == -1) {
        return ModelTypeInfo::Document(desc_.name, desc_.help, desc_.helpFile, name, docString,
                                       helpContext, helpFile);
    }
    if (index < 0 || static_cast<std::size_t>(index) >= types_.size()) {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    // MEMBERID_NIL asks a type for its own documentation rather than a member's.
    return types_[static_cast<std::size_t>(index)]->GetDocumentation(MEMBERID_NIL, name, docString,
                                                                     helpContext, helpFile);
}

// Names compare without regard to case, in one pass over a small library, so the caller's
// hash of the name is not needed.
HRESULT ModelTypeLib::IsName(LPOLESTR name, ULONG, BOOL* found) {
    if (name == nullptr || found == nullptr) {
        return E_INVALIDARG;
    }
    *found = FALSE;
    try {
        const std::string text = Utf16ToUtf8(name);
        for (const auto& type : types_) {
            // Stops at the first type that knows the name and writes that type's spelling back
            // into the caller's buffer.
            if (const auto spelling = type->SpellingOf(text)) {
                Respell(name, *spelling);
                *found = TRUE;
                break;
            }
        }
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT ModelTypeLib::FindName(LPOLESTR name, ULONG, ITypeInfo** infos, MEMBERID* ids,
                               USHORT* found) {
    if (name == nullptr || infos == nullptr || ids == nullptr || found == nullptr) {
        return E_INVALIDARG;
    }
    // On entry *found holds the capacity of infos and ids, and on return the number filled in.
    const USHORT room = *found;
    *found = 0;
    try {
        const std::string text = Utf16ToUtf8(name);
        std::string spelling;
        for (const auto& type : types_) {
            if (*found == room) {
                break;
            }
            MEMBERID id = MEMBERID_NIL;
            // A match on a type's own name is reported with MEMBERID_NIL, and each type is
            // reported at most once.
            if (SameName(type->Description().name, text)) {
                spelling = type->Description().name;
            } else if (const auto member = type->MemberNamed(text)) {
                id = *member;
                spelling = type->SpellingOf(text).value_or(text);
            } else {
                continue;
            }
            type->AddRef();
            infos[*found] = type.get();
            ids[*found] = id;
            ++*found;
        }
        if (*found > 0) {
            // The caller's buffer gets the spelling of the last type matched.
            Respell(name, spelling);
        }
        return S_OK;
    } catch (const std::bad_alloc&) {
        // The references already placed in infos are dropped so the caller is left holding none.
        for (USHORT i = 0; i < *found; ++i) {
            infos[i]->Release();
            infos[i] = nullptr;
        }
        *found = 0;
        return E_OUTOFMEMORY;
    }
}

void ModelTypeLib::ReleaseTLibAttr(TLIBATTR* attr) {
    // freed is declared before the lock, so the block is destroyed after the mutex is unlocked. A
    // pointer that was never handed out is simply not found.
    std::unique_ptr<TLIBATTR> freed;
    std::lock_guard lock(lentMutex_);
    const auto it = lent_.find(attr);
    if (it != lent_.end()) {
        freed = std::move(it->second);
        lent_.erase(it);
    }
}
