// The fixture of the tests of a real control class C: a pool of the test's own, the control
// in a window of its own drawing from it, calls of its members by name through its
// IDispatch, and transfers of its saved properties to another control in the three forms
// it is saved in.
#pragma once

#include "framework/KvControlWindow.h"
#include "host/persist/KvCompoundStorage.h"
#include "host/persist/KvPropertyBag.h"
#include "host/pool/CKvDataPoolClient.h"
#include "host/pool/KvLoadedTable.h"
#include "host/pool/KvSession.h"
#include "platform/atl/CComObject.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/MemoryStream.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/Message.h"
#include "tests/host/pool/LoadedColumns.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

// Hears the property changes of the controls it is connected to.
class Sink : public IPropertyNotifySink {
public:
    virtual ~Sink() = default;
    // Any interface other than IUnknown and IPropertyNotifySink is refused, and the out pointer is
    // set to null as COM requires.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IPropertyNotifySink) {
            *object = static_cast<IPropertyNotifySink*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // No count is kept: the sink lives as long as the object holding it, so AddRef and Release
    // only return fixed non-zero values and never delete it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT OnChanged(DISPID id) override {
        // Every notification is kept in order, duplicates included, so a test can compare the
        // whole sequence or ask Heard about one DISPID.
        changed.push_back(id);
        return S_OK;
    }
    HRESULT OnRequestEdit(DISPID) override { return S_OK; }
    bool Heard(DISPID id) const { return std::count(changed.begin(), changed.end(), id) > 0; }
    std::vector<DISPID> changed;
};

// A BOOL of any 16-bit value, as a caller may pass one.
inline CComVariant boolean(VARIANT_BOOL value) {
    // Starting from true makes the type VT_BOOL; the value is then overwritten, so boolean(1)
    // carries 1 rather than VARIANT_TRUE, which is -1.
    CComVariant variant(true);
    variant.boolVal = value;
    return variant;
}

// The three forms a control is saved in.
enum class Form { Bag, Stream, Storage };
// Lets a test loop over all three forms, with nameOf giving each a label for failure messages.
const Form kForms[] = {Form::Bag, Form::Stream, Form::Storage};
inline const char* nameOf(Form form) {
    return form == Form::Bag ? "bag" : form == Form::Stream ? "stream" : "storage";
}

// A control of class C in a window of its own, drawing from `pool`.
template <class C>
struct MadeControl {
    CComPtr<C> control;
    std::unique_ptr<KvControlWindow> window;
};

template <class C>
MadeControl<C> makeControl(CKvDataPoolClient& pool) {
    // Throws rather than asserting, since gtest's ASSERT macros work only in functions returning
    // void; the pool is handed to the control before its 300 by 200 window is made.
    MadeControl<C> made;
    CComObject<C>* object = nullptr;
    if (CComObject<C>::CreateInstance(&object) != S_OK) {
        throw std::runtime_error("the control could not be made");
    }
    made.control = object;
    made.control->SetDataPool(pool);
    made.window = std::make_unique<KvControlWindow>(*made.control);
    if (made.window->Create(nullptr, RECT{0, 0, 300, 200}) == nullptr) {
        throw std::runtime_error("no window for the control");
    }
    return made;
}

template <class I, class C>
CComPtr<I> face(C& control, const IID& iid) {
    CComPtr<I> found;
    // The QueryInterface result is not checked, so the returned pointer is null when the control
    // does not answer iid.
    control.GetUnknown()->QueryInterface(iid, reinterpret_cast<void**>(&found));
    return found;
}

template <class C>
class LiveControlTest : public testing::Test {
protected:
    void SetUp() override {
        // The session history and the headless backend's program are reset first, so nothing left
        // by an earlier test reaches the new control.
        KvSession::Default()->ClearHistory();
        HeadlessBackend::Default().ResetProgram();
        MadeControl<C> made = makeControl<C>(pool);
        control = made.control;
        window = std::move(made.window);
    }
    void TearDown() override {
        // The window, made over the control, is destroyed while the control is still held;
        // messages it posted are pumped before the history is cleared and the storage file is
        // removed.
        window.reset();
        control = nullptr;
        PumpPendingMessages();
        KvSession::Default()->ClearHistory();
        std::filesystem::remove(storagePath);
    }

    // Saves `from` in `form`, runs `between`, and loads the saved properties into `to`: the
    // HRESULT of the save, else of the load.
    HRESULT transfer(
        C& from, C& to, Form form, const std::function<void()>& between = [] {}) {
        switch (form) {
        case Form::Bag: {
            CComPtr<IPropertyBag> bag;
            KvPropertyBag::Create(&bag);
            // The bag is saved with the dirty flag cleared and all properties written; between
            // runs before the save's result is checked, and the load happens only if the save
            // succeeded.
            const HRESULT saved =
                face<IPersistPropertyBag>(from, IID_IPersistPropertyBag)->Save(bag, TRUE, TRUE);
            between();
            return FAILED(saved)
                       ? saved
                       : face<IPersistPropertyBag>(to, IID_IPersistPropertyBag)->Load(bag, nullptr);
        }
        case Form::Stream: {
            CComPtr<IStream> stream;
            MemoryStream::Create(&stream);
            const HRESULT saved =
                face<IPersistStreamInit>(from, IID_IPersistStreamInit)->Save(stream, TRUE);
            if (FAILED(saved)) {
                return saved;
            }
            between();
            // The save leaves the stream's position at its end, so it is rewound before the load
            // reads from the start.
            stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
            return face<IPersistStreamInit>(to, IID_IPersistStreamInit)->Load(stream);
        }
        case Form::Storage: {
            CComPtr<IStorage> storage;
            // The compound file is made at storagePath and, once saved and committed, released
            // before between runs, so the load reopens it read-only from disk.
            if (const HRESULT hr = KvCompoundStorage::Create(storagePath, &storage); FAILED(hr)) {
                return hr;
            }
            CComPtr<IPersistStorage> saving = face<IPersistStorage>(from, IID_IPersistStorage);
            const HRESULT saved = saving->Save(storage, FALSE);
            if (FAILED(saved)) {
                return saved;
            }
            storage->Commit(STGC_DEFAULT);
            // Ends the save so the control leaves its no-scribble state before the storage is let
            // go.
            saving->SaveCompleted(nullptr);
            storage = nullptr;
            between();
            CComPtr<IStorage> reading;
            if (const HRESULT hr = KvCompoundStorage::Open(storagePath, STGM_READ, &reading);
                FAILED(hr)) {
                return hr;
            }
            return face<IPersistStorage>(to, IID_IPersistStorage)->Load(reading);
        }
        }
        // Reached only for a value outside the enum's three members.
        return E_UNEXPECTED;
    }

    // Looks the name up through the control's IDispatch and invokes it with args in the order
    // written; returns the lookup's HRESULT if that fails, else Invoke's, with a raised
    // exception's scode in place of DISP_E_EXCEPTION, and keeps the exception's description in
    // lastDescription, empty when none.
    HRESULT call(const char* name, WORD flags, std::vector<CComVariant> args = {},
                 CComVariant* result = nullptr) {
        IDispatch* dispatch = control->ControlDispatch();
        CComBSTR text = CComBSTR::FromUtf8(name);
        LPOLESTR names[] = {text.m_str};
        DISPID id = 0;
        HRESULT hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
        if (FAILED(hr)) {
            return hr;
        }
        // DISPPARAMS holds arguments last first, so {a, b} becomes {b, a}; these VARIANTs are bit
        // copies, and args keeps owning their contents until the call returns.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPID putId = DISPID_PROPERTYPUT;
        DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        // A property put must name its value DISPID_PROPERTYPUT, or the dispatch refuses it.
        if (flags == DISPATCH_PROPERTYPUT) {
            params.rgdispidNamedArgs = &putId;
            params.cNamedArgs = 1;
        }
        EXCEPINFO exception{};
        CComVariant ignored;
        // Invoke always gets a result to write to; an unwanted one lands in ignored and is freed
        // with it.
        hr = dispatch->Invoke(id, IID_NULL, 0, flags, &params,
                              result != nullptr ? result : &ignored, &exception, nullptr);
        lastDescription = exception.bstrDescription ? BstrToUtf8(exception.bstrDescription) : "";
        if (hr == DISP_E_EXCEPTION) {
            hr = exception.scode;
        }
        // Frees any BSTRs the control put in the EXCEPINFO.
        ClearExcepInfo(&exception);
        return hr;
    }
    HRESULT put(const char* name, CComVariant value) {
        return call(name, DISPATCH_PROPERTYPUT, {std::move(value)});
    }
    CComVariant get(const char* name) {
        CComVariant value;
        // EXPECT rather than ASSERT, as the function returns a value; a failed get still returns
        // the empty variant.
        EXPECT_EQ(call(name, DISPATCH_PROPERTYGET, {}, &value), S_OK) << name;
        return value;
    }
    double getNumber(const char* name) {
        CComVariant value = get(name);
        // Converts whatever numeric type the property has to a double.
        EXPECT_EQ(value.ChangeType(VT_R8), S_OK);
        return value.dblVal;
    }
    std::string getText(const char* name) {
        CComVariant value = get(name);
        // Any non-string value reads as an empty string.
        return value.vt == VT_BSTR ? BstrToUtf8(value.bstrVal) : std::string();
    }
    // The test control reads the first bound name as a table and the next two as its x and y
    // fields.
    HRESULT bind(const char* data) { return put("Data", CComVariant(CComBSTR::FromUtf8(data))); }

    // The description of the thread's current error information (taken).
    static std::string ErrorDescription() {
        CComPtr<IErrorInfo> info;
        // With no error information set, the result is an empty string; taking the information
        // clears it for the thread.
        if (GetErrorInfo(0, &info) != S_OK) {
            return {};
        }
        CComBSTR description;
        info->GetDescription(&description);
        return description.ToUtf8();
    }

    CKvDataPoolClient pool;
    CComPtr<C> control;
    std::unique_ptr<KvControlWindow> window;
    std::string lastDescription;
    // The process id in the name keeps test processes running at once from sharing one file;
    // TearDown removes it.
    const std::string storagePath = (std::filesystem::temp_directory_path() /
                                     ("orrel-control-" + std::to_string(getpid()) + ".stg"))
                                        .string();
};
