// Message patterns, numbers as text, field lists, and host errors at the automation boundary.
#include "host/text/KvFormat.h"
#include "host/text/KvParseArgs.h"
#include "host/text/KvReportException.h"
#include "host/view/KvBusyCursor.h"
#include "platform/com/ErrorInfo.h"
#include "platform/win/InputState.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Placeholders are one-based and read as whole numbers: %10% takes the tenth argument, 2.5, not
// %1% followed by a 0. A placeholder with no argument, like %3% here, is left as written.
TEST(KvPrintF, FillsNumberedPlaceholders) {
    EXPECT_EQ(KvPrintF("?Pass %1% of %2%", {3, 10}), "?Pass 3 of 10");
    // Order in the pattern need not follow order in the list: %2% gives 2, %1% gives 4, and %%
    // gives one literal percent sign.
    EXPECT_EQ(KvPrintF("%2%/%1% = 50%%", {4, 2}), "2/4 = 50%");
    EXPECT_EQ(KvPrintF("%1% and %3%", {"a"}), "a and %3%");
    EXPECT_EQ(KvPrintF("%10%", {0, 1, 2, 3, 4, 5, 6, 7, 8, 2.5}), "2.5");
}

TEST(KvPrintF, IntoABufferCutsToFitAndTerminates) {
    char buf[8];
    // The full text "abcdef-abcdef" is 13 characters. An 8-byte buffer holds 7 of them plus the
    // terminator, and the return value counts those 7.
    EXPECT_EQ(KvPrintF(buf, sizeof buf, "%1%-%1%", {"abcdef"}), 7u);
    EXPECT_STREQ(buf, "abcdef-");
    // A size of one leaves room only for the terminator, so nothing is written and 0 is returned.
    EXPECT_EQ(KvPrintF(buf, 1, "x", {}), 0u);
    EXPECT_STREQ(buf, "");
}

TEST(Ftoa, WritesSignificantDigitsWithoutTrailingZeros) {
    EXPECT_EQ(ftoa(2.5), "2.5");
    EXPECT_EQ(ftoa(1.0 / 3.0, 3), "0.333");
    // With four significant digits, 123456789 rounds to 1.235 and is written in exponent form.
    EXPECT_EQ(ftoa(123456789.0, 4), "1.235e+08");
    // -DBL_MAX, the missing value, and NaN both give an empty string rather than digits.
    EXPECT_EQ(ftoa(-DBL_MAX), "");
    EXPECT_EQ(ftoa(std::nan("")), "");
    EXPECT_EQ(ToString(KvVal(std::vector<int>{2, 1, 0})), "2 1 0");
}

TEST(KvParseArgs, SplitsBlankSeparatedNamesAndQuotedOnes) {
    EXPECT_EQ(KvParseArgs::SplitFields("cars  mpg\thp "),
              (std::vector<std::string>{"cars", "mpg", "hp"}));
    // Inside quotes a doubled quote stands for one quote, so "say ""hi""" becomes say "hi".
    EXPECT_EQ(KvParseArgs::SplitFields(R"(cars "miles per gallon" "say ""hi""")"),
              (std::vector<std::string>{"cars", "miles per gallon", "say \"hi\""}));
    // A quote that is never closed runs to the end of the text.
    EXPECT_EQ(KvParseArgs::SplitFields(R"("open end)"), (std::vector<std::string>{"open end"}));
    EXPECT_TRUE(KvParseArgs::SplitFields("   ").empty());
}

TEST(KvParseArgs, WhatCollectWritesSplitsBackUnchanged) {
    const std::vector<std::vector<std::string>> lists = {
        {"cars", "mpg", "hp"},
        {"my table", "a \"quoted\" name", "tab\there", ""},
        {"\"", "\"\"", "x\"y"},
        {"ünïcode", "名前"},
    };
    for (const auto& names : lists) {
        // Each list must survive CollectFields followed by SplitFields unchanged. The lists
        // include an empty name, embedded quotes and tabs, lone quotes and non-ASCII text.
        EXPECT_EQ(KvParseArgs::SplitFields(KvParseArgs::CollectFields(names)), names);
    }
    EXPECT_EQ(KvParseArgs::CollectFields({"cars", "miles per gallon"}),
              R"(cars "miles per gallon")");
}

// The error tagged "SLot" must come back as E_INVALIDARG and the one tagged "File" as E_FAIL. Each
// call must also leave thread error info carrying the message, the interface id and the class id
// as text.
TEST(KvReportException, SetsErrorInfoAndAnswersTheKindOfFailure) {
    const CLSID clsid = *GUID::Parse("{11111111-2222-3333-4444-555555555555}");
    const IID iid = *GUID::Parse("{66666666-7777-8888-9999-AAAAAAAAAAAA}");
    struct Case {
        KvError error;
        HRESULT expected;
    };
    const Case cases[] = {
        {KvError("?Slot %1% is wrong", "SLot", {std::int64_t{3}}), E_INVALIDARG},
        {KvError("?Cannot read the file", "File"), E_FAIL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KvReportException(clsid, iid, c.error), c.expected);
        IErrorInfo* info = nullptr;
        ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
        BSTR description = nullptr;
        info->GetDescription(&description);
        EXPECT_EQ(BstrToUtf8(description), c.error.Message());
        GUID guid{};
        info->GetGUID(&guid);
        EXPECT_EQ(guid, iid);
        BSTR source = nullptr;
        info->GetSource(&source);
        EXPECT_EQ(BstrToUtf8(source), clsid.ToString());
        // The BSTRs from GetDescription and GetSource belong to the caller. GetErrorInfo hands
        // over a reference, hence the Release.
        SysFreeString(description);
        SysFreeString(source);
        info->Release();
    }
    // Without an error object the answer is E_UNEXPECTED, and error info is still set.
    EXPECT_EQ(KvReportException(clsid, iid), E_UNEXPECTED);
    IErrorInfo* info = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    info->Release();
}

} // namespace

namespace {

// Leaving the inner KvBusyCursor must keep the wait cursor while the outer one lives. Only the
// outer one restores the cross.
TEST(KvBusyCursor, ShowsTheWaitCursorAndPutsTheOldOneBack) {
    SetCursor(LoadCursor(nullptr, IDC_CROSS));
    {
        KvBusyCursor busy;
        EXPECT_STREQ(GetCursorName(GetCursor()), IDC_WAIT);
        {
            KvBusyCursor nested;
            EXPECT_STREQ(GetCursorName(GetCursor()), IDC_WAIT);
        }
        EXPECT_STREQ(GetCursorName(GetCursor()), IDC_WAIT);
    }
    EXPECT_STREQ(GetCursorName(GetCursor()), IDC_CROSS);
}

} // namespace
