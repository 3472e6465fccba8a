// The fixture of the framework tests: a pool with the table "Cars" (fields "Miles per
// gallon", "Weight" and "Cylinders", ten cases), a test control attached to it, a scratch
// folder, and helpers that call the control by name through IDispatch.
#pragma once

#include "host/pool/CKvDataPoolClient.h"
#include "host/pool/KvSession.h"
#include "platform/atl/CComObject.h"
#include "platform/com/ErrorInfo.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/Message.h"
#include "tests/framework/TestControl.h"
#include "tests/framework/TestView.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

// Weight starts as a copy of the Miles per gallon column, so it keeps the real type and only its
// name and values change. Each column holds one value per row, so index 2 is a car of 36 miles per
// gallon, weight 1985 and 4 cylinders.
inline KvLoadedTable CarsTable() {
    KvLoadedTable t;
    t.name = "Cars";
    t.rows = 10;
    KvLoadedColumn mpg;
    mpg.name = "Miles per gallon";
    mpg.type = KvDatatypeReal;
    mpg.reals = {18, 15, 36, 24, 30, 14, 22, 27, 31, 17};
    KvLoadedColumn weight = mpg;
    weight.name = "Weight";
    weight.reals = {3504, 3693, 1985, 2720, 2190, 4354, 2833, 2560, 2000, 3800};
    KvLoadedColumn cylinders;
    cylinders.name = "Cylinders";
    cylinders.type = KvDatatypeInteger;
    cylinders.integers = {8, 8, 4, 4, 4, 8, 6, 4, 4, 8};
    t.columns.push_back(std::move(mpg));
    t.columns.push_back(std::move(weight));
    t.columns.push_back(std::move(cylinders));
    return t;
}

class ControlTest : public testing::Test {
protected:
    // History and backend are reset so that nothing an earlier test recorded reaches this one. The
    // pool already holds Cars at this point, because members are built before SetUp runs.
    void SetUp() override {
        KvSession::Default()->ClearHistory();
        HeadlessBackend::Default().ResetProgram();
        CComObject<CTestControl>* made = nullptr;
        ASSERT_EQ(CComObject<CTestControl>::CreateInstance(&made), S_OK);
        control = made;
        control->SetDataPool(pool);
        // The seed plus the test's name gives each test of a run its own folder. A leftover folder
        // of the same name is removed before it is made again.
        scratch = std::filesystem::temp_directory_path() /
                  ("orrel-framework-" +
                   std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(scratch);
        std::filesystem::create_directories(scratch);
    }
    void TearDown() override {
        // The control is released before messages are pumped, so whatever its release posts is
        // handled within this test.
        control = nullptr;
        PumpPendingMessages();
        std::filesystem::remove_all(scratch);
        KvSession::Default()->ClearHistory();
    }

    IDispatch* dispatch() const { return control->ControlDispatch(); }

    // Calls member `name` with `args` (in order) through the IKvView4 face, or through the
    // IKvPicture or IKvDataBrowser face that declares it; a put passes the value last.
    HRESULT call(const char* name, WORD flags, std::vector<CComVariant> args = {},
                 CComVariant* result = nullptr) {
        // The main dispatch is asked first. Only when it does not know the name are the IKvPicture
        // and IKvDataBrowser dispatchers tried, in that order. If none knows it, the first
        // lookup's error is returned.
        CComBSTR text = CComBSTR::FromUtf8(name);
        LPOLESTR names[] = {text.m_str};
        // DISPPARAMS lists arguments last first, so {a, b} goes in as {b, a}. These are bitwise
        // copies that share what args owns, and args outlives the call.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPID putId = DISPID_PROPERTYPUT;
        DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        // The one named argument DISPID_PROPERTYPUT marks rgvarg[0], the last argument given, as
        // the value.
        if (flags == DISPATCH_PROPERTYPUT) {
            params.rgdispidNamedArgs = &putId;
            params.cNamedArgs = 1;
        }
        EXCEPINFO exception{};
        CComVariant ignored;
        VARIANT* out = result != nullptr ? result : &ignored;
        DISPID id = 0;
        HRESULT hr = dispatch()->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
        if (SUCCEEDED(hr)) {
            hr = dispatch()->Invoke(id, IID_NULL, 0, flags, &params, out, &exception, nullptr);
        } else {
            for (const char* face : {"IKvPicture", "IKvDataBrowser"}) {
                const Dispatcher members = control->FaceDispatcher(face);
                if (SUCCEEDED(members.GetIDsOfNames(names, 1, &id))) {
                    hr = members.Invoke(id, flags, &params, out, &exception, nullptr);
                    break;
                }
            }
        }
        // This is set on every call and left empty when no description came, so no stale text
        // remains.
        lastDescription = exception.bstrDescription ? BstrToUtf8(exception.bstrDescription) : "";
        // A member that raised an exception reports DISP_E_EXCEPTION. Its own scode, such as
        // E_FAIL, is returned instead.
        if (hr == DISP_E_EXCEPTION) {
            hr = exception.scode;
        }
        ClearExcepInfo(&exception);
        return hr;
    }
    HRESULT put(const char* name, CComVariant value) {
        return call(name, DISPATCH_PROPERTYPUT, {std::move(value)});
    }
    CComVariant get(const char* name) {
        CComVariant value;
        EXPECT_EQ(call(name, DISPATCH_PROPERTYGET, {}, &value), S_OK) << name;
        return value;
    }
    // Reads the string without checking the variant's type, so it suits only members that return
    // text.
    std::string getText(const char* name) { return BstrToUtf8(get(name).bstrVal); }

    // The description of the thread's current error information (taken).
    static std::string errorText() {
        CComPtr<IErrorInfo> info;
        // GetErrorInfo takes the object, so a second call returns empty until a new error is set.
        if (GetErrorInfo(0, &info) != S_OK) {
            return {};
        }
        CComBSTR description;
        info->GetDescription(&description);
        return description.ToUtf8();
    }

    HRESULT bind(const std::string& data) {
        CComBSTR text = CComBSTR::FromUtf8(data);
        // Goes to the control directly, not through IDispatch, so lastDescription keeps the
        // previous call's text.
        return control->PutPropData(text);
    }
    // The control's view; throws when it has none.
    KvTestView& view() const {
        if (control->View() == nullptr) {
            throw std::logic_error("the control has no view");
        }
        // The reference cast throws std::bad_cast when the view is not a KvTestView.
        return dynamic_cast<KvTestView&>(*control->View());
    }

    std::string writeFile(const std::string& relative, const std::string& content) {
        const auto path = scratch / relative;
        // Parent folders are made first. The content is written as given, with no newline added,
        // and the full path is returned.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << content;
        return path.string();
    }

    // Declared before cars, so it exists when Adopt runs in the member initialiser at fixture
    // construction, before SetUp attaches the control.
    CKvDataPoolClient pool;
    KvTable* cars = pool.Adopt(CarsTable());
    CComPtr<CTestControl> control;
    std::filesystem::path scratch;
    std::string lastDescription;
};
