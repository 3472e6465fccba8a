/*
 * Presents one type of a model library, such as an interface, a dispatch view of it, an
 * enumeration or a class, through ITypeInfo. The type's fixed Shape drives every query. Reference
 * counting is forwarded to the owning ModelTypeLib, which also resolves cross-type references and
 * supplies the library-wide version, locale and help file. Every descriptor handed out (TYPEATTR,
 * FUNCDESC, VARDESC) points into a heap Lent block. That block is recorded in a map guarded by a
 * mutex and keyed by the handed-out pointer, and it is freed when the matching Release call comes
 * back. Enumeration constants are numbered from kFirstConstantId by their position, and each
 * lookup uses that same numbering.
 */
#include "platform/typelib/ModelTypeInfo.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/TypeLib.h"
#include "platform/typelib/Dispatcher.h"
#include "platform/typelib/ModelTypeLib.h"

#include <algorithm>
#include <deque>
#include <new>

// Owns all storage a handed-out descriptor points into, so that storage lives until the matching
// Release call. A single block serves all three descriptor kinds, and each call uses only the
// parts it needs.
struct ModelTypeInfo::Lent {
    TYPEATTR attr{};
    FUNCDESC func{};
    VARDESC var{};
    VARIANT value{};
    // Backs lprgelemdescParam. The vector is filled completely before its data pointer is taken,
    // and it is never changed after that.
    std::vector<ELEMDESC> params;
    // The types the top-level TYPEDESCs point to; a deque keeps their addresses.
    std::deque<TYPEDESC> types;
};

namespace {

TYPEDESC PointerTo(TYPEDESC* pointee) {
    TYPEDESC desc{};
    desc.lptdesc = pointee;
    desc.vt = VT_PTR;
    return desc;
}

TYPEDESC UserDefined(HREFTYPE ref) {
    TYPEDESC desc{};
    desc.hreftype = ref;
    desc.vt = VT_USERDEFINED;
    return desc;
}

TYPEDESC Plain(VARTYPE vt) {
    TYPEDESC desc{};
    desc.vt = vt;
    return desc;
}

// Method, and any value not listed, falls through to INVOKE_FUNC.
INVOKEKIND InvokeKindOf(MemberKind kind) {
    switch (kind) {
    case MemberKind::PropGet:
        return INVOKE_PROPERTYGET;
    case MemberKind::PropPut:
        return INVOKE_PROPERTYPUT;
    case MemberKind::Method:
        break;
    }
    return INVOKE_FUNC;
}

// The flags combine. For example, an [in, out] parameter gives PARAMFLAG_FIN | PARAMFLAG_FOUT, and
// an [out, retval] one gives FOUT | FRETVAL when IsOut is also true.
USHORT ParamFlagsOf(const ParamDesc& param) {
    USHORT flags = PARAMFLAG_NONE;
    if (param.IsIn()) {
        flags |= PARAMFLAG_FIN;
    }
    if (param.IsOut()) {
        flags |= PARAMFLAG_FOUT;
    }
    if (param.IsRetval()) {
        flags |= PARAMFLAG_FRETVAL;
    }
    return flags;
}

bool IsInterfaceKind(TYPEKIND kind) {
    return kind == TKIND_INTERFACE || kind == TKIND_DISPATCH;
}

// Sets *out (when given) to a new string of `text`; false when memory runs out.
bool GiveText(BSTR* out, const std::string& text) {
    // A null pointer means the caller does not want this string, which counts as success.
    if (out == nullptr) {
        return true;
    }
    *out = BstrFromUtf8(text);
    return *out != nullptr;
}

} // namespace

ModelTypeInfo::ModelTypeInfo(ModelTypeLib& library, UINT index, Shape shape)
    : library_(library), index_(index), shape_(std::move(shape)) {}

ModelTypeInfo::~ModelTypeInfo() = default;

HRESULT ModelTypeInfo::Document(const std::string& name, const std::string& help,
                                const std::string& helpFile, BSTR* nameOut, BSTR* helpOut,
                                DWORD* helpContext, BSTR* helpFileOut) noexcept {
    // The model keeps no help contexts, so the context is always reported as 0.
    if (helpContext != nullptr) {
        *helpContext = 0;
    }
    BSTR* outs[] = {nameOut, helpOut, helpFileOut};
    const std::string* texts[] = {&name, &help, &helpFile};
    for (std::size_t i = 0; i < 3; ++i) {
        if (!GiveText(outs[i], *texts[i])) {
            // On failure, the strings already given are freed and nulled, so the caller owns none
            // of them.
            for (std::size_t j = 0; j < i; ++j) {
                if (outs[j] != nullptr) {
                    SysFreeString(*outs[j]);
                    *outs[j] = nullptr;
                }
            }
            return E_OUTOFMEMORY;
        }
    }
    return S_OK;
}

// Members are searched before constants. The third constant answers kFirstConstantId + 2, the same
// id that GetVarDesc reports for index 2.
std::optional<MEMBERID> ModelTypeInfo::MemberNamed(std::string_view name) const {
    for (const MemberDesc& member : shape_.callable.members) {
        if (SameName(member.name, name)) {
            return member.id;
        }
    }
    const std::vector<EnumValueDesc>& values = shape_.enumeration.values;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (SameName(values[i].name, name)) {
            return kFirstConstantId + static_cast<MEMBERID>(i);
        }
    }
    return std::nullopt;
}

// Search order is the type's name, then its members, its constants and finally its parameters. The
// first name that SameName matches is returned in the model's own spelling.
std::optional<std::string> ModelTypeInfo::SpellingOf(std::string_view name) const {
    if (SameName(shape_.name, name)) {
        return shape_.name;
    }
    for (const MemberDesc& member : shape_.callable.members) {
        if (SameName(member.name, name)) {
            return member.name;
        }
    }
    for (const EnumValueDesc& value : shape_.enumeration.values) {
        if (SameName(value.name, name)) {
            return value.name;
        }
    }
    for (const MemberDesc& member : shape_.callable.members) {
        for (const ParamDesc& param : member.params) {
            if (SameName(param.name, name)) {
                return param.name;
            }
        }
    }
    return std::nullopt;
}

HRESULT ModelTypeInfo::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    // Only IUnknown and ITypeInfo are answered, and both map to the same ITypeInfo pointer.
    if (iid == IID_IUnknown || iid == IID_ITypeInfo) {
        *object = static_cast<ITypeInfo*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// No count is kept here. The library's count keeps this object alive, so handing out a type info
// keeps its library alive.
ULONG ModelTypeInfo::AddRef() {
    return library_.AddRef();
}

ULONG ModelTypeInfo::Release() {
    return library_.Release();
}

HRESULT ModelTypeInfo::GetTypeAttr(TYPEATTR** attr) {
    if (attr == nullptr) {
        return E_INVALIDARG;
    }
    *attr = nullptr;
    try {
        auto lent = std::make_unique<Lent>();
        TYPEATTR& a = lent->attr;
        const TypeLibraryDesc& library = library_.Description();
        a.guid = shape_.guid;
        a.lcid = library.lcid;
        a.memidConstructor = MEMBERID_NIL;
        a.memidDestructor = MEMBERID_NIL;
        // Enumerations are sized as 4-byte integers and every other kind as one pointer. cbSizeVft
        // is the slot count times the pointer size, so 7 slots give 56 bytes with 8-byte pointers.
        a.cbSizeInstance = shape_.kind == TKIND_ENUM ? 4u : sizeof(void*);
        a.typekind = shape_.kind;
        a.cFuncs = static_cast<WORD>(shape_.functions.size());
        a.cVars = static_cast<WORD>(shape_.enumeration.values.size());
        a.cImplTypes = static_cast<WORD>(shape_.implTypes.size());
        a.cbSizeVft = static_cast<WORD>(shape_.vtableSlots * sizeof(void*));
        a.cbAlignment = static_cast<WORD>(shape_.kind == TKIND_ENUM ? 4u : alignof(void*));
        a.wTypeFlags = shape_.typeFlags;
        a.wMajorVerNum = library.majorVersion;
        a.wMinorVerNum = library.minorVersion;
        // VT_EMPTY marks that this type aliases no other type.
        a.tdescAlias.vt = VT_EMPTY;
        // The Lent is recorded under the address of its own attr, the pointer that ReleaseTypeAttr
        // later passes back.
        lend(&a, std::move(lent));
        *attr = &a;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// Names are bound through GetIDsOfNames; nothing in this code base binds through ITypeComp.
HRESULT ModelTypeInfo::GetTypeComp(ITypeComp** comp) {
    if (comp == nullptr) {
        return E_INVALIDARG;
    }
    *comp = nullptr;
    return E_NOTIMPL;
}

HRESULT ModelTypeInfo::GetFuncDesc(UINT index, FUNCDESC** desc) {
    if (desc == nullptr) {
        return E_INVALIDARG;
    }
    *desc = nullptr;
    // The index is a position in shape_.functions, not a member id.
    if (index >= shape_.functions.size()) {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    try {
        auto lent = std::make_unique<Lent>();
        describeFunction(shape_.functions[index], index, *lent);
        FUNCDESC* func = &lent->func;
        lend(func, std::move(lent));
        *desc = func;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT ModelTypeInfo::GetVarDesc(UINT index, VARDESC** desc) {
    if (desc == nullptr) {
        return E_INVALIDARG;
    }
    *desc = nullptr;
    if (index >= shape_.enumeration.values.size()) {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    try {
        auto lent = std::make_unique<Lent>();
        VARDESC& var = lent->var;
        var.memid = kFirstConstantId + static_cast<MEMBERID>(index);
        var.varkind = VAR_CONST;
        lent->value.vt = VT_I4;
        lent->value.lVal = shape_.enumeration.values[index].value;
        var.lpvarValue = &lent->value;
        var.elemdescVar.tdesc.vt = VT_I4;
        lend(&var, std::move(lent));
        *desc = &var;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// Member ids are searched before constant ids. In the dispatch view the [out, retval] parameter is
// left out, matching the parameter list that describeFunction gives that view.
HRESULT ModelTypeInfo::GetNames(MEMBERID id, BSTR* names, UINT maxNames, UINT* count) {
    if (names == nullptr || count == nullptr) {
        return E_INVALIDARG;
    }
    *count = 0;
    try {
        std::vector<std::string> all;
        if (const MemberDesc* member = memberWithId(id)) {
            all.push_back(member->name);
            for (const ParamDesc& param : member->params) {
                if (!(shape_.dispatchView && param.IsRetval())) {
                    all.push_back(param.name);
                }
            }
        } else if (const EnumValueDesc* constant = constantWithId(id)) {
            all.push_back(constant->name);
        } else {
            return TYPE_E_ELEMENTNOTFOUND;
        }
        // At most maxNames names are given. For example, a member with parameters a and b and
        // maxNames 2 gives the member name and a, with *count set to 2.
        const UINT n = std::min<UINT>(maxNames, static_cast<UINT>(all.size()));
        for (UINT i = 0; i < n; ++i) {
            names[i] = BstrFromUtf8(all[i]);
            if (names[i] == nullptr) {
                // Strings already given are freed so that a failed call leaves the caller owning
                // nothing.
                for (UINT j = 0; j < i; ++j) {
                    SysFreeString(names[j]);
                    names[j] = nullptr;
                }
                return E_OUTOFMEMORY;
            }
        }
        *count = n;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT ModelTypeInfo::GetRefTypeOfImplType(UINT index, HREFTYPE* ref) {
    if (ref == nullptr) {
        return E_INVALIDARG;
    }
    // Index -1 asks a dual interface for its other half.
    if (index == static_cast<UINT>(-1)) {
        if (!shape_.otherHalf) {
            return TYPE_E_ELEMENTNOTFOUND;
        }
        *ref = *shape_.otherHalf;
        return S_OK;
    }
    if (index >= shape_.implTypes.size()) {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    *ref = shape_.implTypes[index].ref;
    return S_OK;
}

HRESULT ModelTypeInfo::GetImplTypeFlags(UINT index, INT* flags) {
    if (flags == nullptr) {
        return E_INVALIDARG;
    }
    if (index >= shape_.implTypes.size()) {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    *flags = shape_.implTypes[index].flags;
    return S_OK;
}

HRESULT ModelTypeInfo::GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) {
    // Building the Dispatcher with no bindings meets its rule about binding functions of T,
    // because there are none to check.
    if (IsInterfaceKind(shape_.kind)) {
        // Names resolve exactly as the dispatcher of the interface resolves them. The
        // dispatcher is only asked for names, so it is given no bindings to call.
        return Dispatcher(shape_.callable, {}, *this).GetIDsOfNames(names, count, ids);
    }
    if (count == 0) {
        return S_OK;
    }
    // Null arrays are rejected only here, so a count of 0 succeeds even with null pointers.
    if (names == nullptr || ids == nullptr) {
        return E_INVALIDARG;
    }
    try {
        // Every id starts as DISPID_UNKNOWN, so names after the first are always reported as
        // unknown.
        std::fill(ids, ids + count, DISPID_UNKNOWN);
        if (names[0] != nullptr) {
            if (const auto id = MemberNamed(Utf16ToUtf8(names[0]))) {
                ids[0] = *id;
            }
        }
        // A constant has no parameters to name.
        return ids[0] != DISPID_UNKNOWN && count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// Type information cannot call through an object's table of entry points here, so the call
// goes through the instance's own IDispatch: the interface of this type when the instance
// answers it with a dispatch interface, else the instance's IDispatch. An IDispatch must
// therefore never implement its Invoke by calling this one, or the call would come back to
// it for ever.
HRESULT ModelTypeInfo::Invoke(void* instance, MEMBERID id, WORD flags, DISPPARAMS* params,
                              VARIANT* result, EXCEPINFO* exception, UINT* argError) {
    if (instance == nullptr) {
        return E_INVALIDARG;
    }
    // The member and call kind are checked here first, so an unknown id never reaches the object.
    if (!canInvoke(id, flags)) {
        return DISP_E_MEMBERNOTFOUND;
    }
    // `instance` is any interface pointer of the object, so it is an IUnknown.
    auto* object = static_cast<IUnknown*>(instance);
    CComPtr<IDispatch> dispatch;
    HRESULT hr = E_NOINTERFACE;
    // The type's own guid is tried first only when the shape is marked dispatchable. Any failure
    // falls back to the object's plain IDispatch.
    if (shape_.dispatchable) {
        hr = object->QueryInterface(shape_.guid, reinterpret_cast<void**>(&dispatch));
    }
    if (FAILED(hr)) {
        hr = object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    }
    if (FAILED(hr)) {
        return hr;
    }
    return dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, params, result, exception,
                            argError);
}

HRESULT ModelTypeInfo::GetDocumentation(MEMBERID id, BSTR* name, BSTR* docString,
                                        DWORD* helpContext, BSTR* helpFile) {
    const std::string& file = library_.Description().helpFile;
    try {
        // MEMBERID_NIL documents the type itself. Members are checked before constants, and every
        // answer carries the library's help file.
        if (id == MEMBERID_NIL) {
            return Document(shape_.name, shape_.help, file, name, docString, helpContext, helpFile);
        }
        if (const MemberDesc* member = memberWithId(id)) {
            return Document(member->name, member->help, file, name, docString, helpContext,
                            helpFile);
        }
        if (const EnumValueDesc* constant = constantWithId(id)) {
            return Document(constant->name, constant->help, file, name, docString, helpContext,
                            helpFile);
        }
        return TYPE_E_ELEMENTNOTFOUND;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// Only a module (TKIND_MODULE) has entry points in a library file; these types have none.
HRESULT ModelTypeInfo::GetDllEntry(MEMBERID, INVOKEKIND, BSTR* dllName, BSTR* name, WORD* ordinal) {
    // The outputs are cleared even though the call always fails, so the caller never reads stale
    // pointers.
    for (BSTR* out : {dllName, name}) {
        if (out != nullptr) {
            *out = nullptr;
        }
    }
    if (ordinal != nullptr) {
        *ordinal = 0;
    }
    return TYPE_E_BADMODULEKIND;
}

HRESULT ModelTypeInfo::GetRefTypeInfo(HREFTYPE ref, ITypeInfo** info) {
    if (info == nullptr) {
        return E_INVALIDARG;
    }
    *info = nullptr;
    // The owning library resolves every reference, so types of one library can refer to one
    // another.
    return library_.RefTypeInfo(ref, info);
}

// Only a module's members have addresses; these types have none.
HRESULT ModelTypeInfo::AddressOfMember(MEMBERID, INVOKEKIND, void** address) {
    if (address == nullptr) {
        return E_INVALIDARG;
    }
    *address = nullptr;
    return TYPE_E_BADMODULEKIND;
}

// A class is made by the class object registered for it; other kinds cannot be made.
HRESULT ModelTypeInfo::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
    if (object == nullptr) {
        return E_INVALIDARG;
    }
    *object = nullptr;
    if (shape_.kind != TKIND_COCLASS) {
        return TYPE_E_WRONGTYPEKIND;
    }
    // The class object registered under this class's guid makes the instance, as the comment above
    // says.
    return CoCreateInstance(shape_.guid, outer, iid, object);
}

// The library keeps no marshalling opcodes: an empty string, as for any member without them.
HRESULT ModelTypeInfo::GetMops(MEMBERID, BSTR* mops) {
    if (mops == nullptr) {
        return E_INVALIDARG;
    }
    *mops = nullptr;
    return S_OK;
}

HRESULT ModelTypeInfo::GetContainingTypeLib(ITypeLib** library, UINT* index) {
    // Either output may be null on its own. Only asking for neither is rejected.
    if (library == nullptr && index == nullptr) {
        return E_INVALIDARG;
    }
    if (library != nullptr) {
        *library = &library_;
        // The caller receives its own reference to the library.
        library_.AddRef();
    }
    if (index != nullptr) {
        *index = index_;
    }
    return S_OK;
}

// The pointer is matched against the lent map, and the block behind it is freed.
void ModelTypeInfo::ReleaseTypeAttr(TYPEATTR* attr) {
    takeBack(attr);
}

void ModelTypeInfo::ReleaseFuncDesc(FUNCDESC* desc) {
    takeBack(desc);
}

void ModelTypeInfo::ReleaseVarDesc(VARDESC* desc) {
    takeBack(desc);
}

// A property's get and put share an id, so the first of them in declaration order answers.
const MemberDesc* ModelTypeInfo::memberWithId(MEMBERID id) const noexcept {
    const auto& members = shape_.callable.members;
    const auto it = std::find_if(members.begin(), members.end(),
                                 [&](const MemberDesc& member) { return member.id == id; });
    return it == members.end() ? nullptr : &*it;
}

const EnumValueDesc* ModelTypeInfo::constantWithId(MEMBERID id) const noexcept {
    const auto& values = shape_.enumeration.values;
    // The lower bound is checked first, so the subtraction that follows cannot be negative. For
    // example, with 3 values only kFirstConstantId to kFirstConstantId + 2 resolve.
    if (id < kFirstConstantId || static_cast<std::size_t>(id - kFirstConstantId) >= values.size()) {
        return nullptr;
    }
    return &values[static_cast<std::size_t>(id - kFirstConstantId)];
}

// The same call kinds the dispatcher accepts: a method call finds a method, a get finds a
// get, and a put or put-by-reference finds a put; the object checks the rest itself.
bool ModelTypeInfo::canInvoke(MEMBERID id, WORD flags) const noexcept {
    // Only interface and dispatch types have callable members. Enumerations and classes answer
    // false for every id.
    if (!IsInterfaceKind(shape_.kind)) {
        return false;
    }
    return std::any_of(shape_.callable.members.begin(), shape_.callable.members.end(),
                       [&](const MemberDesc& member) {
                           if (member.id != id) {
                               return false;
                           }
                           switch (member.kind) {
                           case MemberKind::Method:
                               return (flags & DISPATCH_METHOD) != 0;
                           case MemberKind::PropGet:
                               return (flags & DISPATCH_PROPERTYGET) != 0;
                           case MemberKind::PropPut:
                               return (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) !=
                                      0;
                           }
                           return false;
                       });
}

void ModelTypeInfo::describeFunction(const MemberDesc& member, UINT index, Lent& lent) const {
    FUNCDESC& func = lent.func;
    func.memid = member.id;
    func.funckind = shape_.dispatchView ? FUNC_DISPATCH : FUNC_PUREVIRTUAL;
    func.invkind = InvokeKindOf(member.kind);
    func.callconv = CC_STDCALL;
    // The slot offset is (firstSlot + index) times the pointer size, so firstSlot 7, index 2 and
    // 8-byte pointers give 72. A negative firstSlot marks no vtable position and gives 0.
    func.oVft = shape_.firstSlot < 0
                    ? SHORT(0)
                    : static_cast<SHORT>((static_cast<std::size_t>(shape_.firstSlot) + index) *
                                         sizeof(void*));
    for (const ParamDesc& param : member.params) {
        // A dispatch caller gets the [out, retval] value as the result of the call.
        if (shape_.dispatchView && param.IsRetval()) {
            continue;
        }
        ELEMDESC elem{};
        describeType(param.type, elem.tdesc, lent);
        elem.paramdesc.wParamFlags = ParamFlagsOf(param);
        lent.params.push_back(elem);
    }
    func.cParams = static_cast<SHORT>(lent.params.size());
    func.lprgelemdescParam = lent.params.empty() ? nullptr : lent.params.data();

    // The vtable view always returns HRESULT. The dispatch view returns the retval's type with one
    // level of pointer removed, so [out, retval] BSTR* becomes BSTR, or void when there is no
    // retval.
    const ParamDesc* retval = member.Retval();
    if (!shape_.dispatchView) {
        func.elemdescFunc.tdesc = Plain(VT_HRESULT);
    } else if (retval != nullptr) {
        TypeDesc value = retval->type;
        value.indirection -= value.indirection > 0 ? 1 : 0;
        describeType(value, func.elemdescFunc.tdesc, lent);
    } else {
        func.elemdescFunc.tdesc = Plain(VT_VOID);
    }
}

// An interface of the library or an imported one is a pointer to the named type, an
// enumeration the named type itself; each added '*' is one VT_PTR more.
void ModelTypeInfo::describeType(const TypeDesc& type, TYPEDESC& out, Lent& lent) const {
    // An interface becomes VT_PTR to VT_USERDEFINED, and an enumeration becomes VT_USERDEFINED
    // alone. Each indirection wraps one more VT_PTR around that, so an interface with one '*'
    // becomes PTR to PTR to USERDEFINED and stores two deque entries.
    TYPEDESC desc{};
    switch (type.kind) {
    case TypeKind::Interface:
        lent.types.push_back(UserDefined(library_.RefOf(type.name)));
        desc = PointerTo(&lent.types.back());
        break;
    case TypeKind::Enum:
        desc = UserDefined(library_.RefOf(type.name));
        break;
    default:
        desc = Plain(type.ValueType());
        break;
    }
    for (unsigned i = 0; i < type.indirection; ++i) {
        // The current level is copied into the deque before the new pointer is made, because the
        // pointer needs a lasting address to refer to.
        lent.types.push_back(desc);
        desc = PointerTo(&lent.types.back());
    }
    out = desc;
}

void ModelTypeInfo::lend(const void* handedOut, std::unique_ptr<Lent> lent) {
    // A lock is needed because descriptors can be lent and taken back from several threads at
    // once.
    std::lock_guard lock(lentMutex_);
    lent_.emplace(handedOut, std::move(lent));
}

void ModelTypeInfo::takeBack(const void* handedOut) noexcept {
    // freed is declared before the lock, so the lock is released first and the Lent is destroyed
    // outside it. A pointer that was never lent is ignored.
    std::unique_ptr<Lent> freed;
    std::lock_guard lock(lentMutex_);
    const auto it = lent_.find(handedOut);
    if (it != lent_.end()) {
        freed = std::move(it->second);
        lent_.erase(it);
    }
}
