/*
 * Tests the property map that BEGIN_PROP_MAP builds for CTestWidget, through what GetPropertyMap,
 * AtlPropertyPages and each entry's getData and putData return. The first test checks every
 * entry's name, dispid, page, type and data flag against a table. The second checks the page list
 * derived from the map. The third drives the data entries against a live widget, including their
 * conversion and range failures.
 */
#include "platform/atl/CComObject.h"
#include "tests/platform/atl/TestObjects.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Page-only entries have a null name, so it is shown as "(page)" to compare it with the table.
std::u16string NameOf(const ATL_PROPMAP_ENTRY& entry) {
    return entry.name == nullptr ? u"(page)" : std::u16string(entry.name);
}

TEST(PropertyMap, ExtentFirstThenTheEntriesInOrder) {
    const auto map = CTestWidget::GetPropertyMap();
    struct Expected {
        std::u16string name;
        DISPID dispid;
        const CLSID* page;
        VARTYPE vt;
        bool data;
    };
    // The _cx and _cy data entries come before the declared ones. Plain PROP_ENTRY rows carry
    // VT_EMPTY and no data. PROP_DATA_ENTRY has dispid 0 and no page. PROP_PAGE has neither name
    // nor type.
    const Expected expected[] = {
        {u"_cx", 0, nullptr, VT_UI4, true},
        {u"_cy", 0, nullptr, VT_UI4, true},
        {u"Files", 48, &CLSID_OtherPage, VT_EMPTY, false},
        {u"Data", 1, &CLSID_OtherPage, VT_BSTR, false},
        {u"PointSize", 82, &CLSID_TestPage, VT_EMPTY, false},
        {u"ColorBy", 37, &CLSID_OtherPage, VT_EMPTY, false},
        {u"Average", 328, &CLSID_NULL, VT_EMPTY, false},
        {u"Zoom", 0, nullptr, VT_R8, true},
        {u"(page)", 0, &CLSID_TestPage, VT_EMPTY, false},
    };
    ASSERT_EQ(map.size(), std::size(expected));
    for (std::size_t i = 0; i < map.size(); ++i) {
        // Tags each failure with the entry index, since the loop checks every entry.
        SCOPED_TRACE(i);
        EXPECT_EQ(NameOf(map[i]), expected[i].name);
        EXPECT_EQ(map[i].dispid, expected[i].dispid);
        EXPECT_EQ(map[i].page, expected[i].page);
        EXPECT_EQ(map[i].vt, expected[i].vt);
        EXPECT_EQ(map[i].IsData(), expected[i].data);
    }
    EXPECT_TRUE(map.back().IsPageOnly());
}

TEST(PropertyMap, PagesAreDistinctInOrderOfFirstAppearance) {
    const std::vector<CLSID> expected{CLSID_OtherPage, CLSID_TestPage};
    // OtherPage is first seen at Files and TestPage at PointSize, and their repeats are dropped.
    // Average's CLSID_NULL is expected to be left out.
    EXPECT_EQ(AtlPropertyPages(CTestWidget::GetPropertyMap()), expected);
    EXPECT_TRUE(AtlPropertyPages({}).empty());
}

TEST(PropertyMap, DataEntriesReadAndWriteTheMembers) {
    CComObject<CTestWidget>* widget = nullptr;
    ASSERT_EQ(CComObject<CTestWidget>::CreateInstance(&widget), S_OK);
    // The reference taken here is balanced by the Release at the end of the test.
    widget->AddRef();
    widget->m_sizeExtent = {2540, 1270};
    const auto map = CTestWidget::GetPropertyMap();

    CComVariant cx;
    ASSERT_EQ(map[0].getData(static_cast<CTestWidget*>(widget), &cx), S_OK);
    EXPECT_EQ(cx.vt, VT_UI4);
    EXPECT_EQ(cx.ulVal, 2540u);

    // A string value is expected to be converted, so "3000" lands in cy as the number 3000.
    CComVariant text = CComVariant::FromUtf8("3000");
    ASSERT_EQ(map[1].putData(static_cast<CTestWidget*>(widget), &text), S_OK);
    EXPECT_EQ(widget->m_sizeExtent.cy, 3000);

    CComVariant negative(LONG{-5});
    EXPECT_EQ(map[1].putData(static_cast<CTestWidget*>(widget), &negative), DISP_E_OVERFLOW);
    // 0xFFFFFFFF fits VT_UI4, but the LONG member cy cannot hold it.
    CComVariant tooBig(LONGLONG{0xFFFFFFFF});
    EXPECT_EQ(map[1].putData(static_cast<CTestWidget*>(widget), &tooBig), DISP_E_OVERFLOW)
        << "a 32-bit unsigned value that the member cannot hold";
    CComVariant word = CComVariant::FromUtf8("wide");
    EXPECT_EQ(map[0].putData(static_cast<CTestWidget*>(widget), &word), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(widget->m_sizeExtent.cx, 2540) << "left alone on failure";
    EXPECT_EQ(widget->m_sizeExtent.cy, 3000);

    widget->m_sizeExtent.cx = -1;
    // An extent of -1 must fail rather than be read back as 4294967295.
    CComVariant bad;
    EXPECT_EQ(map[0].getData(static_cast<CTestWidget*>(widget), &bad), DISP_E_OVERFLOW)
        << "a negative extent is not stored as a huge one";

    CComVariant zoom(2.5);
    // Entry 7 is Zoom, right after _cx, _cy and the six declared rows before it.
    ASSERT_EQ(map[7].putData(static_cast<CTestWidget*>(widget), &zoom), S_OK);
    EXPECT_EQ(widget->zoom, 2.5);
    widget->Release();
}

} // namespace
