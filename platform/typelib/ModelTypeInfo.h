// ModelTypeInfo: the ITypeInfo of one type of a ModelTypeLib, served from the library's
// description: an enumeration (its values as constants), an interface as a dispatch caller
// or as an entry-point caller sees it, or a class with the interfaces it implements.
//
// A type info is part of its library: its reference count is the library's, so a caller
// holding only a type info keeps the whole library alive, and the same type is always the
// same object.
#pragma once

#include "platform/com/TypeInfo.h"
#include "platform/typelib/TypeLibModel.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ModelTypeLib;

class ModelTypeInfo final : public ITypeInfo {
public:
    // A type implemented (by a class) or derived from (by an interface).
    struct ImplType {
        HREFTYPE ref;
        INT flags; // IMPLTYPEFLAG_*
    };

    // Everything the type answers, worked out by the library when it is built.
    struct Shape {
        TYPEKIND kind = TKIND_ENUM;
        std::string name;
        std::string help;
        GUID guid;
        WORD typeFlags = 0;
        // Interfaces: the functions this type lists (GetFuncDesc), in slot order ...
        std::vector<MemberDesc> functions;
        // ... and every member a caller reaches through it, inherited ones first (names,
        // documentation, Invoke). For the dispatch type of a dual interface both are the
        // flattened member list.
        InterfaceDesc callable;
        // Functions as IDispatch::Invoke sees them (FUNC_DISPATCH, the [out, retval] value
        // as the result) rather than as entry points returning an HRESULT.
        bool dispatchView = false;
        // The slot of functions[0] in the table of entry points; -1 for a dispinterface,
        // which has no entry points of its own.
        int firstSlot = -1;
        // Slots in the table of entry points of this type (cbSizeVft).
        unsigned vtableSlots = 0;
        // Whether an instance answers this type's IID with an IDispatch (Invoke asks it).
        bool dispatchable = false;
        EnumDesc enumeration;
        std::vector<ImplType> implTypes;
        // The other half of a dual interface (GetRefTypeOfImplType(-1)).
        std::optional<HREFTYPE> otherHalf;
    };

    ModelTypeInfo(ModelTypeLib& library, UINT index, Shape shape);
    ModelTypeInfo(const ModelTypeInfo&) = delete;
    ModelTypeInfo& operator=(const ModelTypeInfo&) = delete;
    ~ModelTypeInfo();

    const Shape& Description() const noexcept { return shape_; }
    // The member id of the function or constant `name` (compared without regard to case),
    // or nothing.
    std::optional<MEMBERID> MemberNamed(std::string_view name) const;
    // This type's spelling of `name` when it is the type's own name or that of one of its
    // functions, parameters or constants.
    std::optional<std::string> SpellingOf(std::string_view name) const;

    // Writes the documentation of a type, member or library into those of the out pointers
    // that are given; help contexts are always 0.
    static HRESULT Document(const std::string& name, const std::string& help,
                            const std::string& helpFile, BSTR* nameOut, BSTR* helpOut,
                            DWORD* helpContext, BSTR* helpFileOut) noexcept;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetTypeAttr(TYPEATTR** attr) override;
    HRESULT GetTypeComp(ITypeComp** comp) override;
    HRESULT GetFuncDesc(UINT index, FUNCDESC** desc) override;
    HRESULT GetVarDesc(UINT index, VARDESC** desc) override;
    HRESULT GetNames(MEMBERID id, BSTR* names, UINT maxNames, UINT* count) override;
    HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* ref) override;
    HRESULT GetImplTypeFlags(UINT index, INT* flags) override;
    HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override;
    HRESULT Invoke(void* instance, MEMBERID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argError) override;
    HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* docString, DWORD* helpContext,
                             BSTR* helpFile) override;
    HRESULT GetDllEntry(MEMBERID id, INVOKEKIND kind, BSTR* dllName, BSTR* name,
                        WORD* ordinal) override;
    HRESULT GetRefTypeInfo(HREFTYPE ref, ITypeInfo** info) override;
    HRESULT AddressOfMember(MEMBERID id, INVOKEKIND kind, void** address) override;
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    HRESULT GetMops(MEMBERID id, BSTR* mops) override;
    HRESULT GetContainingTypeLib(ITypeLib** library, UINT* index) override;
    void ReleaseTypeAttr(TYPEATTR* attr) override;
    void ReleaseFuncDesc(FUNCDESC* desc) override;
    void ReleaseVarDesc(VARDESC* desc) override;

    // The member ids the library gives an enumeration's constants, in declaration order.
    static constexpr MEMBERID kFirstConstantId = 0x40000000;

private:
    // A description handed out and everything it points into.
    struct Lent;

    // The member of `callable` with this id, a get before a put; nullptr when none.
    const MemberDesc* memberWithId(MEMBERID id) const noexcept;
    // The constant with this id, or nullptr.
    const EnumValueDesc* constantWithId(MEMBERID id) const noexcept;
    bool canInvoke(MEMBERID id, WORD flags) const noexcept;
    void describeFunction(const MemberDesc& member, UINT index, Lent& lent) const;
    void describeType(const TypeDesc& type, TYPEDESC& out, Lent& lent) const;

    // Keeps `lent` until the caller gives back `handedOut`, which points into it.
    void lend(const void* handedOut, std::unique_ptr<Lent> lent);
    // Frees what was lent as `handedOut`; a pointer this type never handed out is ignored.
    void takeBack(const void* handedOut) noexcept;

    ModelTypeLib& library_;
    UINT index_;
    Shape shape_;
    std::mutex lentMutex_;
    std::map<const void*, std::unique_ptr<Lent>> lent_;
};
