/*
 * Tests the error object made by CreateErrorInfo and the per-thread slot behind SetErrorInfo and
 * GetErrorInfo. MakeError fills every field except the help file and returns the IErrorInfo view
 * of the same object. The slot holds at most one error: a set replaces it, a get takes it out and
 * leaves the slot empty, and each thread sees only its own.
 */
#include "platform/com/ErrorInfo.h"

#include "platform/com/Dispatch.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

// The results of the setters are not checked here; ObjectKeepsWhatWasSet reads every field back
// instead.
CComPtr<IErrorInfo> MakeError(LPCOLESTR description) {
    CComPtr<ICreateErrorInfo> create;
    EXPECT_EQ(CreateErrorInfo(&create), S_OK);
    create->SetDescription(description);
    create->SetSource(u"Orrel.Test");
    create->SetGUID(IID_IDispatch);
    create->SetHelpContext(42);
    CComPtr<IErrorInfo> info;
    EXPECT_EQ(create.QueryInterface(&info), S_OK);
    return info;
}

TEST(ErrorInfo, ObjectKeepsWhatWasSet) {
    CComPtr<IErrorInfo> info = MakeError(u"bad value");
    CComBSTR text;
    ASSERT_EQ(info->GetDescription(&text), S_OK);
    EXPECT_EQ(text, u"bad value");
    ASSERT_EQ(info->GetSource(&text), S_OK);
    EXPECT_EQ(text, u"Orrel.Test");
    ASSERT_EQ(info->GetHelpFile(&text), S_OK);
    // No help file was set, so it reads back as an empty string.
    EXPECT_TRUE(text.IsEmpty());
    GUID guid;
    ASSERT_EQ(info->GetGUID(&guid), S_OK);
    EXPECT_EQ(guid, IID_IDispatch);
    DWORD context = 0;
    ASSERT_EQ(info->GetHelpContext(&context), S_OK);
    EXPECT_EQ(context, 42u);
    CComPtr<IUnknown> unknown;
    EXPECT_EQ(info.QueryInterface(&unknown), S_OK);
    CComPtr<IDispatch> none;
    EXPECT_EQ(info.QueryInterface(&none), E_NOINTERFACE);
}

TEST(ErrorInfo, GetHandsOverAndClears) {
    ASSERT_EQ(SetErrorInfo(0, MakeError(u"first")), S_OK);
    ASSERT_EQ(SetErrorInfo(0, MakeError(u"second")), S_OK) << "replaces, releasing the first";
    CComPtr<IErrorInfo> taken;
    ASSERT_EQ(GetErrorInfo(0, &taken), S_OK);
    CComBSTR text;
    taken->GetDescription(&text);
    EXPECT_EQ(text, u"second");
    CComPtr<IErrorInfo> again;
    // The first get emptied the slot, so a second returns S_FALSE and a null pointer.
    EXPECT_EQ(GetErrorInfo(0, &again), S_FALSE);
    EXPECT_EQ(again.p, nullptr);

    ASSERT_EQ(SetErrorInfo(0, MakeError(u"cleared")), S_OK);
    // Setting null empties the slot as well as replacing.
    ASSERT_EQ(SetErrorInfo(0, nullptr), S_OK);
    EXPECT_EQ(GetErrorInfo(0, &again), S_FALSE);
}

TEST(ErrorInfo, EachThreadHasItsOwn) {
    ASSERT_EQ(SetErrorInfo(0, MakeError(u"main thread")), S_OK);
    HRESULT seenOnOther = E_FAIL;
    std::thread other([&seenOnOther] {
        CComPtr<IErrorInfo> info;
        // A new thread starts with an empty slot, so this is expected to be S_FALSE even though
        // the main thread set one.
        seenOnOther = GetErrorInfo(0, &info);
        // Set here and never taken: the thread's end releases it (checked by ASan).
        SetErrorInfo(0, MakeError(u"other thread"));
    });
    other.join();
    EXPECT_EQ(seenOnOther, S_FALSE);
    CComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    CComBSTR text;
    info->GetDescription(&text);
    EXPECT_EQ(text, u"main thread");
}

} // namespace
