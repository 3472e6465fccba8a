// OrrelLib read through ITypeLib and ITypeInfo the way hosts and tools read a compiled type
// library: every type, member, parameter and constant against the description, names as the
// dispatcher resolves them, calls through type information, and the failures.
#include "platform/typelib/ModelTypeLib.h"

#include "platform/com/ClassFactory.h"
#include "platform/com/ClassRegistry.h"
#include "platform/typelib/Dispatcher.h"
#include "platform/typelib/OrrelGuids.h"
#include "platform/typelib/OrrelLib.h"
#include "platform/typelib/OrrelTypeLib.h"
#include "tests/platform/typelib/TestObject.h"
#include "tests/platform/typelib/TestView.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Returns a null pointer when OrrelTypeLib fails; EXPECT, not ASSERT, records the failure and lets
// the caller go on.
CComPtr<ITypeLib> Library() {
    CComPtr<ITypeLib> library;
    EXPECT_EQ(OrrelTypeLib(&library), S_OK);
    return library;
}

// MEMBERID_NIL asks for the type's own name, any other id for that member's name; only the name
// out pointer is passed.
std::string NameOf(ITypeInfo* type, MEMBERID id = MEMBERID_NIL) {
    CComBSTR name;
    EXPECT_EQ(type->GetDocumentation(id, &name, nullptr, nullptr, nullptr), S_OK);
    return name.ToUtf8();
}

// The type of the library named `name`, found by FindName.
CComPtr<ITypeInfo> TypeNamed(ITypeLib* library, const std::string& name) {
    // FindName returns up to 32 matches, one per type holding the name; a match on the type itself
    // carries MEMBERID_NIL, a match on a member carries that member's id. FindName can rewrite the
    // text with the library's spelling, which is why a mutable buffer is passed.
    std::u16string text = Utf8ToUtf16(name);
    ITypeInfo* found[32] = {};
    MEMBERID ids[32] = {};
    USHORT count = 32;
    EXPECT_EQ(library->FindName(text.data(), 0, found, ids, &count), S_OK);
    CComPtr<ITypeInfo> type;
    // Every returned reference is released, including the kept one, because assigning it to the
    // CComPtr already took a reference of its own.
    for (USHORT i = 0; i < count; ++i) {
        if (ids[i] == MEMBERID_NIL) {
            type = found[i];
        }
        found[i]->Release();
    }
    return type;
}

CComPtr<ITypeInfo> RefType(ITypeInfo* owner, HREFTYPE ref) {
    CComPtr<ITypeInfo> type;
    EXPECT_EQ(owner->GetRefTypeInfo(ref, &type), S_OK);
    return type;
}

// Index -1 asks a dual for its other half, as the interface tests below use it.
CComPtr<ITypeInfo> ImplType(ITypeInfo* owner, UINT index) {
    HREFTYPE ref = 0;
    EXPECT_EQ(owner->GetRefTypeOfImplType(index, &ref), S_OK);
    return RefType(owner, ref);
}

// A TYPEDESC written as the description writes types: "long*", "IKvDataItems**".
std::string TypeText(ITypeInfo* owner, const TYPEDESC& desc) {
    switch (desc.vt) {
    case VT_PTR:
        return TypeText(owner, *desc.lptdesc) + "*";
    case VT_USERDEFINED:
        return NameOf(RefType(owner, desc.hreftype));
    case VT_I2:
        return "short";
    case VT_I4:
        return "long";
    case VT_R8:
        return "double";
    case VT_BSTR:
        return "BSTR";
    case VT_BOOL:
        return "VARIANT_BOOL";
    case VT_VARIANT:
        return "VARIANT";
    case VT_UNKNOWN:
        return "IUnknown*";
    case VT_VOID:
        return "void";
    case VT_HRESULT:
        return "HRESULT";
    default:
        return "vt " + std::to_string(desc.vt);
    }
}

// Gets the TYPEATTR in its constructor and gives it back in its destructor, so a temporary such as
// Attr(type)->cFuncs frees the description at the end of the full expression.
struct Attr {
    explicit Attr(ITypeInfo* owner) : type(owner) { EXPECT_EQ(type->GetTypeAttr(&attr), S_OK); }
    ~Attr() { type->ReleaseTypeAttr(attr); }
    const TYPEATTR* operator->() const { return attr; }

    ITypeInfo* type;
    TYPEATTR* attr = nullptr;
};

// Like Attr, for the FUNCDESC at one index; the FUNCDESC is released when the Func goes out of
// scope.
struct Func {
    Func(ITypeInfo* owner, UINT index) : type(owner) {
        EXPECT_EQ(type->GetFuncDesc(index, &desc), S_OK);
    }
    ~Func() { type->ReleaseFuncDesc(desc); }
    const FUNCDESC* operator->() const { return desc; }

    ITypeInfo* type;
    FUNCDESC* desc = nullptr;
};

INVOKEKIND InvokeKind(MemberKind kind) {
    return kind == MemberKind::PropGet   ? INVOKE_PROPERTYGET
           : kind == MemberKind::PropPut ? INVOKE_PROPERTYPUT
                                         : INVOKE_FUNC;
}

// Drops one trailing '*': "long*" gives "long", "IKvDataItems**" gives "IKvDataItems*". A dispatch
// caller gets the retval parameter's target as the result, which is one pointer less than the
// parameter.
std::string WithoutOnePointer(std::string text) {
    if (!text.empty() && text.back() == '*') {
        text.pop_back();
    }
    return text;
}

// The functions of `type` against `members`, seen by a dispatch caller or as entry points.
void ExpectFunctions(ITypeInfo* type, const std::vector<MemberDesc>& members, bool dispatchView) {
    // Checks each function against the member at the same index, so the type must keep the
    // description's order. The dispatch view expects FUNC_DISPATCH functions whose retval
    // parameter has become the result; the entry-point view expects pure virtual functions
    // returning HRESULT with every parameter listed.
    const std::string where = NameOf(type);
    // ASSERT here leaves only this helper; the calling test goes on with its next interface.
    ASSERT_EQ(std::size_t{Attr(type)->cFuncs}, members.size()) << where;
    for (UINT i = 0; i < members.size(); ++i) {
        const MemberDesc& member = members[i];
        const Func func(type, i);
        const std::string what = where + "::" + member.name;
        EXPECT_EQ(func->memid, member.id) << what;
        EXPECT_EQ(func->invkind, InvokeKind(member.kind)) << what;
        EXPECT_EQ(func->funckind, dispatchView ? FUNC_DISPATCH : FUNC_PUREVIRTUAL) << what;
        EXPECT_EQ(func->callconv, CC_STDCALL) << what;
        std::vector<const ParamDesc*> params;
        for (const ParamDesc& param : member.params) {
            // In the dispatch view a [retval] parameter is left out of the parameter list, since
            // it is returned as the function's result.
            if (!(dispatchView && param.IsRetval())) {
                params.push_back(&param);
            }
        }
        ASSERT_EQ(func->cParams, static_cast<SHORT>(params.size())) << what;
        if (dispatchView) {
            // The dispatch parameter count must also equal what the description says a caller
            // passes.
            EXPECT_EQ(static_cast<std::size_t>(func->cParams), member.ArgumentCount()) << what;
        }
        for (std::size_t p = 0; p < params.size(); ++p) {
            const ELEMDESC& elem = func->lprgelemdescParam[p];
            EXPECT_EQ(TypeText(type, elem.tdesc), params[p]->type.IdlText()) << what;
            EXPECT_EQ((elem.paramdesc.wParamFlags & PARAMFLAG_FIN) != 0, params[p]->IsIn()) << what;
            EXPECT_EQ((elem.paramdesc.wParamFlags & PARAMFLAG_FOUT) != 0, params[p]->IsOut())
                << what;
            EXPECT_EQ((elem.paramdesc.wParamFlags & PARAMFLAG_FRETVAL) != 0, params[p]->IsRetval())
                << what;
        }
        const ParamDesc* retval = member.Retval();
        // For example, a get with "[out, retval] long* pVal" has result "long" when seen through
        // dispatch and "HRESULT" as an entry point; a dispatch member without a retval returns
        // "void".
        const std::string result = !dispatchView       ? "HRESULT"
                                   : retval != nullptr ? WithoutOnePointer(retval->type.IdlText())
                                                       : "void";
        EXPECT_EQ(TypeText(type, func->elemdescFunc.tdesc), result) << what;

        BSTR names[8] = {};
        UINT count = 0;
        // GetNames fills the member's name followed by its parameter names, up to 8, and sets
        // count.
        ASSERT_EQ(type->GetNames(member.id, names, 8, &count), S_OK) << what;
        ASSERT_GE(count, 1u);
        // The names are those of the first member with this id (a put may stand first).
        const auto first = std::find_if(members.begin(), members.end(),
                                        [&](const MemberDesc& m) { return m.id == member.id; });
        EXPECT_EQ(BstrToUtf8(names[0]), first->name) << what;
        // Each BSTR from GetNames belongs to the caller and is freed here.
        for (UINT n = 0; n < count; ++n) {
            SysFreeString(names[n]);
        }
    }
}

// A dispatch-only interface always has a dispatch type. Otherwise the base chain is followed
// through FindInterface until some interface names IDispatch as its base, and then only a dual
// gets one. A chain that ends without IDispatch, where FindInterface returns null, gives false. So
// a non-dual interface deriving from IDispatch is expected as a plain TKIND_INTERFACE.
bool HasDispatchType(const InterfaceDesc& iface) {
    if (iface.flags.dispatchOnly) {
        return true;
    }
    for (const InterfaceDesc* i = &iface; i != nullptr; i = OrrelLib().FindInterface(i->base)) {
        if (i->base == "IDispatch") {
            return iface.flags.dual;
        }
    }
    return false;
}

TEST(ModelTypeLib, TheLibraryIsTheDescriptionsLibrary) {
    const TypeLibraryDesc& model = OrrelLib();
    CComPtr<ITypeLib> library = Library();
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(library->GetLibAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, model.libid);
    EXPECT_EQ(attr->lcid, model.lcid);
    EXPECT_EQ(attr->wMajorVerNum, model.majorVersion);
    EXPECT_EQ(attr->wMinorVerNum, model.minorVersion);
    library->ReleaseTLibAttr(attr);

    CComBSTR name, help, file;
    // Preset to 9 so that reading 0 proves the library wrote the help context.
    DWORD context = 9;
    ASSERT_EQ(library->GetDocumentation(-1, &name, &help, &context, &file), S_OK);
    EXPECT_EQ(name.ToUtf8(), model.name);
    EXPECT_EQ(help.ToUtf8(), model.help);
    EXPECT_EQ(file.ToUtf8(), model.helpFile);
    EXPECT_EQ(context, 0u);
    // Every enum, interface and coclass of the description is one type in the library, and nothing
    // else is.
    EXPECT_EQ(library->GetTypeInfoCount(),
              model.enums.size() + model.interfaces.size() + model.coclasses.size());

    // Each index documents and kinds the type it holds.
    for (UINT i = 0; i < library->GetTypeInfoCount(); ++i) {
        CComPtr<ITypeInfo> type;
        ASSERT_EQ(library->GetTypeInfo(i, &type), S_OK);
        TYPEKIND kind = TKIND_MAX;
        ASSERT_EQ(library->GetTypeInfoType(i, &kind), S_OK);
        EXPECT_EQ(kind, Attr(type)->typekind);
        CComBSTR typeName;
        ASSERT_EQ(
            library->GetDocumentation(static_cast<INT>(i), &typeName, nullptr, nullptr, nullptr),
            S_OK);
        EXPECT_EQ(typeName.ToUtf8(), NameOf(type));
        CComPtr<ITypeLib> container;
        // Preset to 99 so the check proves the index was written and equals the type's position.
        UINT index = 99;
        ASSERT_EQ(type->GetContainingTypeLib(&container, &index), S_OK);
        EXPECT_EQ(container.p, library.p);
        EXPECT_EQ(index, i);
    }
}

TEST(ModelTypeLib, EveryEnumerationAndConstantAgreesWithTheDescription) {
    CComPtr<ITypeLib> library = Library();
    for (const EnumDesc& enumeration : OrrelLib().enums) {
        CComPtr<ITypeInfo> type = TypeNamed(library, enumeration.name);
        ASSERT_TRUE(type) << enumeration.name;
        const Attr attr(type);
        EXPECT_EQ(attr->typekind, TKIND_ENUM);
        ASSERT_EQ(std::size_t{attr->cVars}, enumeration.values.size()) << enumeration.name;
        EXPECT_EQ(attr->cFuncs, 0);
        CComBSTR help;
        ASSERT_EQ(type->GetDocumentation(MEMBERID_NIL, nullptr, &help, nullptr, nullptr), S_OK);
        EXPECT_EQ(help.ToUtf8(), enumeration.help);
        for (UINT i = 0; i < enumeration.values.size(); ++i) {
            const EnumValueDesc& value = enumeration.values[i];
            VARDESC* var = nullptr;
            ASSERT_EQ(type->GetVarDesc(i, &var), S_OK);
            EXPECT_EQ(var->varkind, VAR_CONST);
            // Enum constants are stored as VT_I4 values.
            EXPECT_EQ(var->lpvarValue->vt, VT_I4);
            EXPECT_EQ(var->lpvarValue->lVal, value.value) << value.name;
            CComBSTR name, valueHelp;
            ASSERT_EQ(type->GetDocumentation(var->memid, &name, &valueHelp, nullptr, nullptr),
                      S_OK);
            EXPECT_EQ(name.ToUtf8(), value.name);
            EXPECT_EQ(valueHelp.ToUtf8(), value.help);
            // Each constant is found by its own name, also where a value has two names.
            CComBSTR lower = CComBSTR::FromUtf8(value.name);
            LPOLESTR names[] = {lower.m_str};
            MEMBERID id = 0;
            EXPECT_EQ(type->GetIDsOfNames(names, 1, &id), S_OK);
            EXPECT_EQ(id, var->memid);
            type->ReleaseVarDesc(var);
        }
    }
}

TEST(ModelTypeLib, EveryInterfaceMemberAndParameterAgreesWithTheDescription) {
    CComPtr<ITypeLib> library = Library();
    for (const InterfaceDesc& iface : OrrelLib().interfaces) {
        SCOPED_TRACE(iface.name);
        CComPtr<ITypeInfo> type;
        ASSERT_EQ(library->GetTypeInfoOfGuid(iface.iid, &type), S_OK);
        EXPECT_EQ(NameOf(type), iface.name);
        CComBSTR help;
        ASSERT_EQ(type->GetDocumentation(MEMBERID_NIL, nullptr, &help, nullptr, nullptr), S_OK);
        EXPECT_EQ(help.ToUtf8(), iface.help);
        const Attr attr(type);
        EXPECT_EQ(attr->guid, iface.iid);
        EXPECT_EQ((attr->wTypeFlags & TYPEFLAG_FNONEXTENSIBLE) != 0, iface.flags.nonextensible);

        // Non-dual interfaces and interfaces that never reach IDispatch are checked only through
        // their entry points.
        if (!HasDispatchType(iface)) {
            // An interface that a dispatch caller cannot reach: its own entry points.
            EXPECT_EQ(attr->typekind, TKIND_INTERFACE);
            ExpectFunctions(type, iface.members, false);
            EXPECT_EQ(NameOf(ImplType(type, 0)), iface.base);
            HREFTYPE other = 0;
            // Without a dual half, index -1 has nothing to refer to.
            EXPECT_EQ(type->GetRefTypeOfImplType(static_cast<UINT>(-1), &other),
                      TYPE_E_ELEMENTNOTFOUND);
            continue;
        }
        EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
        EXPECT_NE(attr->wTypeFlags & TYPEFLAG_FDISPATCHABLE, 0);
        // The dispatch side is checked against OrrelDispatchInterface's members, not
        // iface.members, because that is the list the dispatcher answers with.
        ExpectFunctions(type, OrrelDispatchInterface(iface.name)->members, true);
        EXPECT_EQ(NameOf(ImplType(type, 0)), "IDispatch");
        if (iface.flags.dispatchOnly) {
            continue;
        }

        // The entry-point half of the dual: own members in slot order after the base's.
        EXPECT_NE(attr->wTypeFlags & TYPEFLAG_FDUAL, 0);
        // Index -1 on the dispatch type gives the interface half of the dual, which carries the
        // same IID.
        CComPtr<ITypeInfo> half = ImplType(type, static_cast<UINT>(-1));
        ASSERT_TRUE(half);
        const Attr halfAttr(half);
        EXPECT_EQ(halfAttr->typekind, TKIND_INTERFACE);
        EXPECT_EQ(halfAttr->guid, iface.iid);
        ExpectFunctions(half, iface.members, false);
        EXPECT_EQ(NameOf(ImplType(half, 0)), iface.base);
        if (halfAttr->cFuncs > 0) {
            // The vtable ends right after the last function, so its offset plus one pointer is the
            // vtable size; with 8-byte pointers a last slot at 0x68 means cbSizeVft 0x70.
            const Func last(half, halfAttr->cFuncs - 1u);
            EXPECT_EQ(static_cast<std::size_t>(last->oVft) + sizeof(void*),
                      static_cast<std::size_t>(halfAttr->cbSizeVft));
        }
        // Consecutive functions sit exactly one pointer apart, so no slot is skipped or shared.
        for (UINT i = 1; i < halfAttr->cFuncs; ++i) {
            EXPECT_EQ(Func(half, i)->oVft - Func(half, i - 1)->oVft,
                      static_cast<SHORT>(sizeof(void*)));
        }
        // Going back with -1 from the half must give the very same dispatch type object, not an
        // equal copy.
        CComPtr<ITypeInfo> back = ImplType(half, static_cast<UINT>(-1));
        EXPECT_EQ(back.p, type.p);
    }
}

TEST(ModelTypeLib, EveryClassListsItsInterfacesWithDefaultAndSource) {
    CComPtr<ITypeLib> library = Library();
    for (const CoClassDesc& coclass : OrrelLib().coclasses) {
        SCOPED_TRACE(coclass.name);
        CComPtr<ITypeInfo> type;
        ASSERT_EQ(library->GetTypeInfoOfGuid(coclass.clsid, &type), S_OK);
        EXPECT_EQ(NameOf(type), coclass.name);
        const Attr attr(type);
        EXPECT_EQ(attr->typekind, TKIND_COCLASS);
        // Every coclass must be creatable, which CreateInstance on the type relies on later.
        EXPECT_NE(attr->wTypeFlags & TYPEFLAG_FCANCREATE, 0);
        ASSERT_EQ(std::size_t{attr->cImplTypes}, coclass.interfaces.size());
        for (UINT i = 0; i < coclass.interfaces.size(); ++i) {
            const ImplementedInterface& implemented = coclass.interfaces[i];
            EXPECT_EQ(NameOf(ImplType(type, i)), implemented.name);
            INT flags = -1;
            ASSERT_EQ(type->GetImplTypeFlags(i, &flags), S_OK);
            EXPECT_EQ((flags & IMPLTYPEFLAG_FDEFAULT) != 0, implemented.isDefault);
            EXPECT_EQ((flags & IMPLTYPEFLAG_FSOURCE) != 0, implemented.isSource);
        }
    }
}

struct NoObject {};

// The type's GetIDsOfNames must agree with the Dispatcher's in both HRESULT and every id written,
// including the failures.
TEST(ModelTypeLib, NamesResolveAsTheDispatcherResolvesThem) {
    CComPtr<ITypeLib> library = Library();
    NoObject none;
    for (const InterfaceDesc& iface : OrrelLib().interfaces) {
        CComPtr<ITypeInfo> type;
        ASSERT_EQ(library->GetTypeInfoOfGuid(iface.iid, &type), S_OK);
        const Dispatcher dispatcher(*OrrelDispatchInterface(iface.name), {}, none);
        // The fixed cases are an unknown member and an empty member name followed by a parameter
        // name.
        std::vector<std::vector<std::string>> cases = {{"NoSuchMember"}, {"", "x"}};
        for (const MemberDesc& member : OrrelDispatchInterface(iface.name)->members) {
            std::string upper = member.name;
            // ASCII-only upper-casing, so the comparison covers case-insensitive lookup of each
            // member.
            std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
                return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            });
            cases.push_back({upper});
            // A real member with an unknown parameter checks how a partial failure fills the
            // remaining ids.
            cases.push_back({member.name, "NoSuchParameter"});
            std::vector<std::string> withParams = {member.name};
            for (const ParamDesc& param : member.params) {
                withParams.push_back(param.name);
            }
            cases.push_back(withParams);
        }
        for (const auto& names : cases) {
            std::vector<CComBSTR> texts;
            std::vector<LPOLESTR> pointers;
            for (const std::string& name : names) {
                texts.push_back(CComBSTR::FromUtf8(name));
            }
            for (CComBSTR& text : texts) {
                pointers.push_back(text.m_str);
            }
            const auto count = static_cast<UINT>(names.size());
            // Both arrays start filled with 7, so a slot one side leaves unwritten only compares
            // equal if the other side leaves it too.
            std::vector<MEMBERID> expected(count, 7), actual(count, 7);
            EXPECT_EQ(type->GetIDsOfNames(pointers.data(), count, actual.data()),
                      dispatcher.GetIDsOfNames(pointers.data(), count, expected.data()))
                << iface.name << " " << names[0];
            EXPECT_EQ(actual, expected) << iface.name << " " << names[0];
        }
    }
}

// A scatter plot over the test view, answering IKvScatterPlot2 (when asked to) and
// IDispatch with one dispatcher.
class PlotObject final : public IDispatch {
public:
    // When answersPlotIid is false the object answers only IUnknown and IDispatch, so the invoke
    // test runs both with and without the interface's own IID.
    explicit PlotObject(bool answersPlotIid) : answersPlotIid_(answersPlotIid) {}

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IDispatch ||
            (answersPlotIid_ && iid == IID_IKvScatterPlot2)) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The count starts at 1, so the creator owns the first reference and hands it over with
    // Attach.
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG left = --refs_;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    HRESULT GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    // The object offers no type information of its own, so any lookup by type goes through the
    // library's type.
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return DISP_E_BADINDEX; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        return dispatcher_.GetIDsOfNames(names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argError) override {
        // Counts every call that reaches the object, so the tests can prove a refused call never
        // got here.
        ++invokes;
        return dispatcher_.Invoke(id, flags, params, result, exception, argError);
    }

    CTestView view;
    int invokes = 0;

private:
    ~PlotObject() = default;

    bool answersPlotIid_;
    ULONG refs_ = 1;
    // Declared after view, so view is already built when the dispatcher binds to it.
    Dispatcher dispatcher_{*OrrelDispatchInterface("IKvScatterPlot2"), CTestView::Bindings(), view};
};

CComPtr<ITypeInfo> PlotType() {
    CComPtr<ITypeInfo> type;
    EXPECT_EQ(Library()->GetTypeInfoOfGuid(IID_IKvScatterPlot2, &type), S_OK);
    return type;
}

TEST(ModelTypeLib, InvokeThroughTypeInformationReachesTheObject) {
    CComPtr<ITypeInfo> type = PlotType();
    for (const bool answersPlotIid : {true, false}) {
        CComPtr<PlotObject> plot;
        // Attach adopts the reference the object was born with; AddRef here would leak it.
        plot.Attach(new PlotObject(answersPlotIid));
        IUnknown* instance = plot.p;

        CComVariant size(2.5);
        DISPID putId = DISPID_PROPERTYPUT;
        // A property put takes its value as one named argument, named DISPID_PROPERTYPUT.
        DISPPARAMS put{&size, &putId, 1, 1};
        // Member 82 sets view.pointSize, which the next line reads directly.
        EXPECT_EQ(type->Invoke(instance, 82, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr),
                  S_OK);
        EXPECT_EQ(plot->view.pointSize, 2.5);

        // An inherited member of IKvScatterPlot, read back as a result.
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        CComVariant result;
        EXPECT_EQ(
            type->Invoke(instance, 82, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
            S_OK);
        EXPECT_EQ(result.vt, VT_R8);
        EXPECT_EQ(result.dblVal, 2.5);

        // The member's own failure comes back as the object reported it.
        CComVariant zero(0.0);
        DISPPARAMS badPut{&zero, &putId, 1, 1};
        EXCEPINFO exception{};
        EXPECT_EQ(
            type->Invoke(instance, 82, DISPATCH_PROPERTYPUT, &badPut, nullptr, &exception, nullptr),
            DISP_E_EXCEPTION);
        EXPECT_TRUE(FAILED(exception.scode));
        ClearExcepInfo(&exception);
        EXPECT_EQ(plot->view.pointSize, 2.5);
        // Three calls reached the object: the put, the get and the refused put.
        EXPECT_EQ(plot->invokes, 3);

        // A member the interface does not declare never reaches the object, even where the
        // object's own dispatch has one of that id (Count of IKvDataItems).
        EXPECT_EQ(
            type->Invoke(instance, 206, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
        // Jitter is a method, not a property to get.
        EXPECT_EQ(
            type->Invoke(instance, 81, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
        // Still three: both calls were rejected by the type information before any call to the
        // object.
        EXPECT_EQ(plot->invokes, 3);
    }
}

// A null instance is refused with E_INVALIDARG; an object without IDispatch gives E_NOINTERFACE.
TEST(ModelTypeLib, InvokeWithoutAnInstanceOrItsDispatchFails) {
    CComPtr<ITypeInfo> type = PlotType();
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    CComVariant result;
    EXPECT_EQ(type->Invoke(nullptr, 82, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
              E_INVALIDARG);
    CComPtr<TestObject> plain;
    plain.Attach(new TestObject(false));
    EXPECT_EQ(type->Invoke(static_cast<IUnknown*>(plain.p), 82, DISPATCH_PROPERTYGET, &none,
                           &result, nullptr, nullptr),
              E_NOINTERFACE);
    // The reference count is back to 1, so the failed QueryInterface left no extra reference
    // behind.
    EXPECT_EQ(plain->References(), 1u);
}

// Makes PlotObjects, for a class registered in the process.
class PlotFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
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
    // QueryInterface adds the caller's reference and Release drops the creation reference. On
    // failure the object is deleted; on success the caller holds the only reference.
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (outer != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        auto* plot = new PlotObject(true);
        const HRESULT hr = plot->QueryInterface(iid, object);
        plot->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    ~PlotFactory() = default;
    ULONG refs_ = 1;
};

TEST(ModelTypeLib, AClassIsMadeByItsRegisteredClassObject) {
    CComPtr<ITypeInfo> type;
    ASSERT_EQ(Library()->GetTypeInfoOfGuid(CLSID_KvScatterPlotTool, &type), S_OK);
    // Preset to a non-null value so the check proves a failed CreateInstance clears the out
    // pointer.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(type->CreateInstance(nullptr, IID_IDispatch, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);

    CComPtr<IClassFactory> factory;
    factory.Attach(new PlotFactory);
    DWORD cookie = 0;
    // Registering the factory in the process lets the coclass type create its class through it.
    ASSERT_EQ(CoRegisterClassObject(CLSID_KvScatterPlotTool, factory, &cookie), S_OK);
    CComPtr<IDispatch> made;
    EXPECT_EQ(type->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&made)), S_OK);
    EXPECT_TRUE(made);
    // Revoking keeps the registration from outliving this test.
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);

    CComPtr<ITypeInfo> plot = PlotType();
    // An interface type cannot create instances; only a coclass can.
    EXPECT_EQ(plot->CreateInstance(nullptr, IID_IDispatch, &object), TYPE_E_WRONGTYPEKIND);
}

TEST(ModelTypeLib, LookupsOutsideTheLibraryFail) {
    CComPtr<ITypeLib> library = Library();
    CComPtr<ITypeInfo> plot = PlotType();
    CComPtr<ITypeInfo> info;
    TYPEKIND kind = TKIND_MAX;
    const UINT count = library->GetTypeInfoCount();
    // Valid indexes run from 0 to count-1, so count itself is past the end.
    EXPECT_EQ(library->GetTypeInfo(count, &info), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_EQ(library->GetTypeInfoType(count, &kind), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_EQ(
        library->GetDocumentation(static_cast<INT>(count), nullptr, nullptr, nullptr, nullptr),
        TYPE_E_ELEMENTNOTFOUND);
    // Index -1 means the library itself, so -2 is the first negative index that names nothing.
    EXPECT_EQ(library->GetDocumentation(-2, nullptr, nullptr, nullptr, nullptr),
              TYPE_E_ELEMENTNOTFOUND);
    const GUID unknown{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    EXPECT_EQ(library->GetTypeInfoOfGuid(unknown, &info), TYPE_E_ELEMENTNOTFOUND);
    // GUID_NULL matches no type; info stays null through both failed lookups.
    EXPECT_EQ(library->GetTypeInfoOfGuid(GUID_NULL, &info), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_FALSE(info);

    const Attr attr(plot);
    FUNCDESC* func = nullptr;
    VARDESC* var = nullptr;
    // cFuncs is one past the last function.
    EXPECT_EQ(plot->GetFuncDesc(attr->cFuncs, &func), TYPE_E_ELEMENTNOTFOUND);
    // An interface type has no variables, so even index 0 is out of range.
    EXPECT_EQ(plot->GetVarDesc(0, &var), TYPE_E_ELEMENTNOTFOUND);
    BSTR names[2] = {};
    UINT found = 5;
    EXPECT_EQ(plot->GetNames(424242, names, 2, &found), TYPE_E_ELEMENTNOTFOUND);
    // A failed GetNames also sets the count it reports to 0, over the 5 preset here.
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(plot->GetDocumentation(424242, nullptr, nullptr, nullptr, nullptr),
              TYPE_E_ELEMENTNOTFOUND);
    HREFTYPE ref = 0;
    INT flags = 0;
    EXPECT_EQ(plot->GetRefTypeOfImplType(1, &ref), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_EQ(plot->GetImplTypeFlags(1, &flags), TYPE_E_ELEMENTNOTFOUND);
    // Reference handles the type never handed out are refused, whatever their bits.
    EXPECT_EQ(plot->GetRefTypeInfo(0x0ABCDEF, &info), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_EQ(plot->GetRefTypeInfo(0x80000FFF, &info), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_EQ(plot->GetRefTypeInfo(0x40000000, &info), TYPE_E_ELEMENTNOTFOUND);

    CComPtr<ITypeInfo> coclass;
    ASSERT_EQ(library->GetTypeInfoOfGuid(CLSID_ScatPPg, &coclass), S_OK);
    // A coclass has no dual half to reach with -1.
    EXPECT_EQ(coclass->GetRefTypeOfImplType(static_cast<UINT>(-1), &ref), TYPE_E_ELEMENTNOTFOUND);
    CComBSTR member = CComBSTR::FromUtf8("Data");
    LPOLESTR memberNames[] = {member.m_str};
    MEMBERID id = 0;
    // Member names are not resolved on a coclass; the id slot is set to DISPID_UNKNOWN on failure.
    EXPECT_EQ(coclass->GetIDsOfNames(memberNames, 1, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);

    // What only a module of a library file has.
    void* address = nullptr;
    EXPECT_EQ(plot->AddressOfMember(82, INVOKE_PROPERTYGET, &address), TYPE_E_BADMODULEKIND);
    BSTR dll = nullptr, entry = nullptr;
    WORD ordinal = 0;
    EXPECT_EQ(plot->GetDllEntry(82, INVOKE_PROPERTYGET, &dll, &entry, &ordinal),
              TYPE_E_BADMODULEKIND);
    // Preset to a non-null address so the null result proves GetMops wrote to it.
    BSTR mops = reinterpret_cast<BSTR>(names);
    EXPECT_EQ(plot->GetMops(82, &mops), S_OK);
    EXPECT_EQ(mops, nullptr);
    ITypeComp* comp = nullptr;
    // Binding through ITypeComp is not provided, on the type or on the library.
    EXPECT_EQ(plot->GetTypeComp(&comp), E_NOTIMPL);
    EXPECT_EQ(library->GetTypeComp(&comp), E_NOTIMPL);
}

TEST(ModelTypeLib, NullOutPointersAreRefused) {
    CComPtr<ITypeLib> library = Library();
    CComPtr<ITypeInfo> plot = PlotType();
    EXPECT_EQ(library->GetTypeInfo(0, nullptr), E_INVALIDARG);
    EXPECT_EQ(library->GetTypeInfoType(0, nullptr), E_INVALIDARG);
    EXPECT_EQ(library->GetTypeInfoOfGuid(IID_IKvView4, nullptr), E_INVALIDARG);
    EXPECT_EQ(library->GetLibAttr(nullptr), E_INVALIDARG);
    EXPECT_EQ(library->IsName(nullptr, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(library->FindName(nullptr, 0, nullptr, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(plot->GetTypeAttr(nullptr), E_INVALIDARG);
    EXPECT_EQ(plot->GetFuncDesc(0, nullptr), E_INVALIDARG);
    EXPECT_EQ(plot->GetVarDesc(0, nullptr), E_INVALIDARG);
    EXPECT_EQ(plot->GetNames(82, nullptr, 1, nullptr), E_INVALIDARG);
    EXPECT_EQ(plot->GetRefTypeOfImplType(0, nullptr), E_INVALIDARG);
    EXPECT_EQ(plot->GetImplTypeFlags(0, nullptr), E_INVALIDARG);
    EXPECT_EQ(plot->GetIDsOfNames(nullptr, 1, nullptr), E_INVALIDARG);
    EXPECT_EQ(plot->GetRefTypeInfo(0, nullptr), E_INVALIDARG);
    EXPECT_EQ(plot->GetContainingTypeLib(nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(plot->CreateInstance(nullptr, IID_IDispatch, nullptr), E_INVALIDARG);
    // QueryInterface answers a null out pointer with E_POINTER, unlike the other methods, which
    // give E_INVALIDARG.
    EXPECT_EQ(library->QueryInterface(IID_ITypeLib, nullptr), E_POINTER);
    EXPECT_EQ(plot->QueryInterface(IID_ITypeInfo, nullptr), E_POINTER);

    // Giving back what was never handed out changes nothing.
    FUNCDESC stranger{};
    plot->ReleaseFuncDesc(&stranger);
    plot->ReleaseFuncDesc(nullptr);
    plot->ReleaseTypeAttr(nullptr);
    plot->ReleaseVarDesc(nullptr);
    library->ReleaseTLibAttr(nullptr);
}

// IsName and FindName are case-insensitive and rewrite the caller's buffer with the library's
// spelling. A name the library lacks leaves the text as given.
TEST(ModelTypeLib, NamesAreFoundAcrossTheLibraryAndRespelled) {
    CComPtr<ITypeLib> library = Library();
    struct Case {
        const char* given;
        const char* spelled; // nullptr: not a name of the library
    };
    const Case cases[] = {
        {"selectorshape", "SelectorShape"}, // a member
        {"ltableidx", "lTableIdx"},         // a parameter
        {"KVXROOT", "KvXRoot"},             // a constant
        {"ikvview4", "IKvView4"},           // an interface
        {"kvscatterplottool", "KvScatterPlotTool"},
        {"NoSuchName", nullptr},
    };
    for (const Case& c : cases) {
        std::u16string text = Utf8ToUtf16(c.given);
        // Preset to 7 so the check proves found was set to exactly TRUE or FALSE.
        BOOL found = 7;
        ASSERT_EQ(library->IsName(text.data(), 0, &found), S_OK);
        EXPECT_EQ(found, c.spelled != nullptr ? TRUE : FALSE) << c.given;
        EXPECT_EQ(Utf16ToUtf8(text), c.spelled != nullptr ? c.spelled : c.given);
    }

    // ColorBy is declared by every view interface and every control interface.
    std::u16string colorBy = u"colorby";
    ITypeInfo* types[32] = {};
    MEMBERID ids[32] = {};
    USHORT count = 32;
    ASSERT_EQ(library->FindName(colorBy.data(), 0, types, ids, &count), S_OK);
    EXPECT_EQ(Utf16ToUtf8(colorBy), "ColorBy");
    std::vector<std::string> holders;
    for (USHORT i = 0; i < count; ++i) {
        // The id is 37 in every interface that holds ColorBy.
        EXPECT_EQ(ids[i], 37);
        holders.push_back(NameOf(types[i]));
        types[i]->Release();
    }
    std::vector<std::string> declaring;
    for (const InterfaceDesc& iface : OrrelLib().interfaces) {
        if (OrrelDispatchInterface(iface.name)->IdOf("ColorBy") == 37) {
            declaring.push_back(iface.name);
        }
    }
    // The holders come back in the order the interfaces appear in the description.
    EXPECT_EQ(holders, declaring);

    // No more than the caller has room for.
    count = 2;
    ASSERT_EQ(library->FindName(colorBy.data(), 0, types, ids, &count), S_OK);
    // With room for 2, FindName stops at 2 and reports that count; both references are released.
    EXPECT_EQ(count, 2);
    types[0]->Release();
    types[1]->Release();
}

TEST(ModelTypeLib, ATypeInfoKeepsItsLibraryAliveAndIsAlwaysTheSameObject) {
    // A library with only one enum, made without an imported library, so the object identity and
    // lifetime rules can be seen apart from OrrelLib.
    TypeLibraryDesc small{
        "Small", GUID{1, 2, 3, {4}},
        1,       0,
        0,       "a small library",
        "",      {{"Colour", "colours", {{"Red", 1, "red"}, {"Blue", 2, "blue"}}}},
        {},      {}};
    CComPtr<ITypeLib> library;
    ASSERT_EQ(ModelTypeLib::Create(small, nullptr, &library), S_OK);
    CComPtr<ITypeInfo> first, second;
    ASSERT_EQ(library->GetTypeInfo(0, &first), S_OK);
    ASSERT_EQ(library->GetTypeInfo(0, &second), S_OK);
    // Asking twice for the same index gives the same object, not a second one.
    EXPECT_EQ(first.p, second.p);
    second = nullptr;

    // Descriptions not given back are freed with the library.
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(first->GetTypeAttr(&attr), S_OK);
    // Dropping the last library pointer while a type is still held must not destroy the library.
    library = nullptr;
    EXPECT_EQ(NameOf(first), "Colour");
    CComPtr<ITypeLib> container;
    // The containing library comes back alive and still documents itself as "Small"; the index out
    // pointer may be null.
    ASSERT_EQ(first->GetContainingTypeLib(&container, nullptr), S_OK);
    CComBSTR name;
    ASSERT_EQ(container->GetDocumentation(-1, &name, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(name.ToUtf8(), "Small");
}

TEST(ModelTypeLib, ADescriptionNamingUnknownTypesOrCirclingIsRefused) {
    // Builds an interface with an empty GUID, no flags and no help, varying only its name, base
    // and members.
    const auto iface = [](std::string name, std::string base, std::vector<MemberDesc> members) {
        return InterfaceDesc{std::move(name), GUID{}, std::move(base), {}, "", std::move(members)};
    };
    const MemberDesc usesEnum{
        "Shade", 1, MemberKind::Method, {{"shade", {TypeKind::Enum, "Shade", 0}, kParamIn}}, ""};

    // Each description names something it does not contain. IUnknown with no imported library, an
    // enum that is never declared, a pair of interfaces that are each other's base, and a coclass
    // interface absent from the description.
    const std::vector<TypeLibraryDesc> bad = {
        {"NoBase", GUID{}, 1, 0, 0, "", "", {}, {iface("IThing", "IUnknown", {})}, {}},
        {"NoEnum", GUID{}, 1, 0, 0, "", "", {}, {iface("IThing", "", {usesEnum})}, {}},
        {"Circle", GUID{}, 1, 0, 0, "", "", {}, {iface("IA", "IB", {}), iface("IB", "IA", {})}, {}},
        {"NoClassInterface",
         GUID{},
         1,
         0,
         0,
         "",
         "",
         {},
         {},
         {{"Thing", GUID{9, 9, 9, {9}}, "", {{"IMissing", true, false}}}}},
    };
    for (const TypeLibraryDesc& library : bad) {
        ITypeLib* made = reinterpret_cast<ITypeLib*>(1);
        // Every refused description returns E_INVALIDARG and clears the out pointer.
        EXPECT_EQ(ModelTypeLib::Create(library, nullptr, &made), E_INVALIDARG) << library.name;
        EXPECT_EQ(made, nullptr);
    }
    // A null out pointer gives E_POINTER even when the description is also bad, so that check
    // comes first.
    EXPECT_EQ(ModelTypeLib::Create(bad[0], nullptr, nullptr), E_POINTER);
}

TEST(ModelTypeLib, ThePlatformTypesComeFromTheImportedLibrary) {
    CComPtr<ITypeLib> library = Library();
    CComPtr<ITypeInfo> picture;
    ASSERT_EQ(library->GetTypeInfoOfGuid(IID_IKvPicture, &picture), S_OK);
    // The first function of IKvPicture returns a pointer to a user-defined type, which is followed
    // to its type information.
    const Func get(picture, 0);
    ASSERT_EQ(get->elemdescFunc.tdesc.vt, VT_PTR);
    CComPtr<ITypeInfo> pictureDisp = RefType(picture, get->elemdescFunc.tdesc.lptdesc->hreftype);
    EXPECT_EQ(Attr(pictureDisp)->guid, IID_IPictureDisp);
    EXPECT_EQ(Attr(pictureDisp)->typekind, TKIND_DISPATCH);
    CComPtr<ITypeLib> stdole;
    // That type lives in the imported library named stdole, not in OrrelLib.
    ASSERT_EQ(pictureDisp->GetContainingTypeLib(&stdole, nullptr), S_OK);
    CComBSTR name;
    ASSERT_EQ(stdole->GetDocumentation(-1, &name, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(name.ToUtf8(), "stdole");

    CComPtr<ITypeInfo> dispatch = ImplType(picture, 0);
    EXPECT_EQ(Attr(dispatch)->guid, IID_IDispatch);
    // IDispatch's vtable holds 7 slots: the 3 of IUnknown followed by its own 4.
    EXPECT_EQ(std::size_t{Attr(dispatch)->cbSizeVft}, 7 * sizeof(void*));
    EXPECT_EQ(NameOf(ImplType(dispatch, 0)), "IUnknown");
}

} // namespace
