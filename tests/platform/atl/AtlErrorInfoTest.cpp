/*
 * Checks that AtlSetErrorInfo builds the thread's COM error object, which TakeError reads back and
 * clears with GetErrorInfo. The source is the class's ProgID, or the CLSID string when the class
 * has none. A description given as a resource number is turned into text by the lookup installed
 * with AtlSetTextLookup, or written as a decimal number when no text is found. Each test takes the
 * error it raised, and TearDown removes the lookup so it does not carry into later tests.
 */
#include "platform/atl/AtlErrorInfo.h"

#include "tests/platform/atl/ModuleFixture.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// The five fields of an error object, copied out so the object itself can be released.
struct ErrorRecord {
    CComBSTR description;
    CComBSTR source;
    CComBSTR helpFile;
    GUID guid{};
    DWORD helpContext = 0;
};

// GetErrorInfo hands over the thread's error object and clears it, so each call takes only the
// error raised since the last one; with no object the record stays empty.
ErrorRecord TakeError() {
    ErrorRecord record;
    CComPtr<IErrorInfo> info;
    EXPECT_EQ(GetErrorInfo(0, &info), S_OK);
    if (info) {
        info->GetDescription(&record.description);
        info->GetSource(&record.source);
        info->GetHelpFile(&record.helpFile);
        info->GetGUID(&record.guid);
        info->GetHelpContext(&record.helpContext);
    }
    return record;
}

class AtlErrorInfoTest : public ModuleFixture {
protected:
    // Clears the lookup before the fixture's own checks, so a later test starts without one.
    void TearDown() override {
        AtlSetTextLookup(nullptr);
        ModuleFixture::TearDown();
    }
};

// Texts 203 and 159 of resource instance "kResources"; nothing else.
HINSTANCE const kResources = reinterpret_cast<HINSTANCE>(std::uintptr_t{0x5000});

// Gives text only for kResources with ids 203 and 159; every other instance or id yields nullopt,
// which the cases show becoming the decimal id.
std::optional<std::string> Lookup(HINSTANCE instance, UINT id) {
    if (instance != kResources) {
        return std::nullopt;
    }
    if (id == 203) {
        return "Too few field names ✓";
    }
    if (id == 159) {
        return "Field not found";
    }
    return std::nullopt;
}

TEST_F(AtlErrorInfoTest, TextDescriptionRoundTrip) {
    // The given failure code is returned unchanged.
    EXPECT_EQ(AtlSetErrorInfo(CLSID_TestWidget, u"bad value", 17, u"help.chm", IID_IShape,
                              E_INVALIDARG, nullptr),
              E_INVALIDARG);
    const ErrorRecord error = TakeError();
    EXPECT_EQ(error.description, u"bad value");
    EXPECT_EQ(error.source, u"Orrel.TestWidget.1") << "the class's ProgID";
    EXPECT_EQ(error.guid, IID_IShape);
    EXPECT_EQ(error.helpFile, u"help.chm");
    EXPECT_EQ(error.helpContext, 17u);
}

TEST_F(AtlErrorInfoTest, SourceIsTheClsidWithoutAProgId) {
    AtlSetErrorInfo(CLSID_TestPlain, u"x", 0, nullptr, IID_IShape, E_FAIL, nullptr);
    // Both a class without a ProgID and a class not in the table fall back to the CLSID's string.
    EXPECT_EQ(TakeError().source.ToUtf8(), CLSID_TestPlain.ToString());
    AtlSetErrorInfo(CLSID_Unknown, u"x", 0, nullptr, IID_IShape, E_FAIL, nullptr);
    EXPECT_EQ(TakeError().source.ToUtf8(), CLSID_Unknown.ToString());
}

TEST_F(AtlErrorInfoTest, ResourceNumbersAreLookedUp) {
    // Lets a call that passes a null instance fall back to kResources, as the second case shows.
    module.SetResourceInstance(kResources);
    struct Case {
        bool lookup;
        UINT id;
        HINSTANCE instance;
        const char* description;
    };
    const Case cases[] = {
        {false, 203, nullptr, "203"},                             // no lookup: the number
        {true, 203, nullptr, "Too few field names ✓"},            // the module's resource instance
        {true, 159, kResources, "Field not found"},               // an instance given
        {true, 160, nullptr, "160"},                              // no such text
        {true, 203, reinterpret_cast<HINSTANCE>(&module), "203"}, // another instance
    };
    for (const Case& c : cases) {
        // A null lookup makes every id come out as its decimal number.
        AtlSetTextLookup(c.lookup ? &Lookup : nullptr);
        EXPECT_EQ(AtlSetErrorInfo(CLSID_TestWidget, c.id, 0, nullptr, IID_IColour, E_INVALIDARG,
                                  c.instance),
                  E_INVALIDARG);
        const ErrorRecord error = TakeError();
        EXPECT_EQ(error.description.ToUtf8(), c.description) << c.id;
        EXPECT_EQ(error.guid, IID_IColour);
    }
}

TEST_F(AtlErrorInfoTest, ZeroResultStillReportsAFailure) {
    // With S_OK as the result, the text form returns DISP_E_EXCEPTION and the resource-number form
    // returns the code shown, so neither reports success; TakeError then clears each error.
    EXPECT_EQ(AtlSetErrorInfo(CLSID_TestWidget, u"x", 0, nullptr, IID_IShape, S_OK, nullptr),
              DISP_E_EXCEPTION);
    TakeError();
    EXPECT_EQ(AtlSetErrorInfo(CLSID_TestWidget, 203u, 0, nullptr, IID_IShape, S_OK, nullptr),
              MakeHResult(0x800400CBu));
    TakeError();
}

TEST_F(AtlErrorInfoTest, CoClassErrorNamesItsClass) {
    // The coclass helper supplies its own CLSID, so the source is the widget's ProgID.
    EXPECT_EQ(CTestWidget::Error(u"out of range", IID_IShape, E_INVALIDARG), E_INVALIDARG);
    const ErrorRecord error = TakeError();
    EXPECT_EQ(error.description, u"out of range");
    EXPECT_EQ(error.source, u"Orrel.TestWidget.1");
    EXPECT_EQ(error.guid, IID_IShape);
}

TEST_F(AtlErrorInfoTest, SupportErrorInfoForTheListedInterfaces) {
    CComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(CTestWidget::CreateInstance(&support), S_OK);
    // Only the interfaces listed for the widget answer S_OK; IBaseThing and IDispatch get S_FALSE.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IShape), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IColour), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IBaseThing), S_FALSE);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
}

} // namespace
