// The control base under the persistence walkers: a load that fails leaves the files the
// control lists as they were, a partly failed Files put marks the control changed, and the
// control's changed state is the flag its persistence reads and a save clears.
#include "host/persist/KvPersistWalk.h"
#include "host/persist/KvPropertyBag.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/MemoryStream.h"
#include "tests/framework/ControlFixture.h"
#include "tests/platform/atl/TestContainer.h"

#include <utility>

namespace {

class PersistControlTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // The tests find each file's table by its name without the extension, such as "stock" for
        // stock.csv.
        sales = writeFile("sales.csv", "region,amount\nnorth,10\nsouth,40\n");
        stock = writeFile("stock.csv", "item,count\nbolt,3\n");
        parts = writeFile("parts.csv", "part,weight\nnut,1\n");
        // Never created, so a list that names it fails after the names before it have loaded.
        missing = (scratch / "none.csv").string();
        ASSERT_EQ(
            control->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)),
            S_OK);
    }
    void TearDown() override {
        persist = nullptr;
        ControlTest::TearDown();
    }

    // Loads the test control from a bag holding `entries` (name, text).
    HRESULT loadBag(const std::vector<std::pair<const char16_t*, std::string>>& entries) {
        // Each entry is written as a string, then the property-map walker loads the control from
        // the bag. The walker's result is returned; a failed write only fails the test's
        // expectations.
        CComPtr<IPropertyBag> bag;
        EXPECT_EQ(KvPropertyBag::Create(&bag), S_OK);
        for (const auto& [name, text] : entries) {
            CComVariant value(CComBSTR::FromUtf8(text));
            EXPECT_EQ(bag->Write(name, &value), S_OK);
        }
        return KvIPersistPropertyBag_Load(CTestControl::GetPropertyMap(), control.p,
                                          control->GetUnknown(), bag, nullptr);
    }
    // Save with TRUE clears the changed flag, and IsDirty must then report it clear. The saved
    // stream itself is dropped.
    void saveClean() {
        CComPtr<IStream> stream;
        ASSERT_EQ(MemoryStream::Create(&stream), S_OK);
        ASSERT_EQ(persist->Save(stream, TRUE), S_OK);
        ASSERT_EQ(persist->IsDirty(), S_FALSE);
    }

    std::string sales;
    std::string stock;
    std::string parts;
    std::string missing;
    CComPtr<IPersistStreamInit> persist;
};

TEST_F(PersistControlTest, AFailedLoadLeavesTheListedFilesAsTheyWere) {
    ASSERT_EQ(put("Files", CComVariant(CComBSTR::FromUtf8(sales))), S_OK);
    saveClean();

    struct Case {
        const char* what;
        std::vector<std::pair<const char16_t*, std::string>> entries;
        // A table that a file of the failed load put in the pool before the failure.
        const char* loadedTable;
    };
    // In the first case Files loads sales and stock, then ColorBy names a table the pool lacks, so
    // the load fails after the files are in. In the second case parts loads and the missing name
    // fails.
    const Case cases[] = {
        {"a later entry is refused",
         {{u"Files", sales + " " + stock}, {u"ColorBy", "NoSuchTable amount"}},
         "stock"},
        {"the files entry fails half-way", {{u"Files", parts + " " + missing}}, "parts"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(FAILED(loadBag(c.entries))) << c.what;
        // The list goes back to what it was, though the pool keeps the new tables.
        EXPECT_EQ(getText("Files"), sales) << c.what;
        EXPECT_NE(pool.FindTable(c.loadedTable), nullptr) << c.what << ": the pool keeps it";
    }

    // What the control lists is what it saves: the rejected files are not in it.
    CComPtr<IPropertyBag> saved;
    ASSERT_EQ(KvPropertyBag::Create(&saved), S_OK);
    ASSERT_EQ(KvIPersistPropertyBag_Save(CTestControl::GetPropertyMap(), control.p,
                                         control->GetUnknown(), saved),
              S_OK);
    CComVariant files;
    ASSERT_EQ(saved->Read(u"Files", &files, nullptr), S_OK);
    EXPECT_EQ(BstrToUtf8(files.bstrVal), sales);

    // A load that succeeds lists its files.
    EXPECT_EQ(loadBag({{u"Files", stock}}), S_OK);
    // A successful load adds its files after those already listed.
    EXPECT_EQ(getText("Files"), sales + " " + stock);
}

TEST_F(PersistControlTest, AStreamWhoseLaterEntryFailsLeavesANewControlWithoutFiles) {
    ASSERT_EQ(put("Files", CComVariant(CComBSTR::FromUtf8(sales))), S_OK);
    // The stream then holds both Files and a ColorBy that needs the Cars table.
    ASSERT_EQ(put("ColorBy", CComVariant(u"Cars Weight")), S_OK);
    CComPtr<IStream> stream;
    ASSERT_EQ(MemoryStream::Create(&stream), S_OK);
    ASSERT_EQ(persist->Save(stream, TRUE), S_OK);

    // A control of a pool without the table "Cars": its colouring is refused.
    CKvDataPoolClient otherPool;
    CComObject<CTestControl>* made = nullptr;
    ASSERT_EQ(CComObject<CTestControl>::CreateInstance(&made), S_OK);
    CComPtr<CTestControl> loaded = made;
    loaded->SetDataPool(otherPool);
    LARGE_INTEGER start{};
    // Save left the stream at its end, and loading reads from the start.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    // The refused colouring fails the load with E_INVALIDARG. The sales table still reached
    // otherPool, yet the new control lists no files and counts as unchanged.
    EXPECT_EQ(loaded->Load(stream), E_INVALIDARG);
    CComBSTR files;
    ASSERT_EQ(loaded->get_Files(&files), S_OK);
    EXPECT_EQ(files.ToUtf8(), "");
    EXPECT_NE(otherPool.FindTable("sales"), nullptr);
    EXPECT_EQ(loaded->IsDirty(), S_FALSE);
}

TEST_F(PersistControlTest, APartlyFailedFilesPutMarksTheControlChangedWhenTheListGrew) {
    RecordingPropertySink sink;
    CComPtr<IConnectionPoint> point;
    ASSERT_EQ(control->FindConnectionPoint(IID_IPropertyNotifySink, &point), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);

    // sales loads and the missing name fails. The list grew from empty to sales, so the control is
    // dirty and exactly one change notice is sent.
    EXPECT_TRUE(FAILED(put("Files", CComVariant(CComBSTR::FromUtf8(sales + " " + missing)))));
    EXPECT_EQ(getText("Files"), sales);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    EXPECT_EQ(sink.changed, std::vector<DISPID>{48});

    // The same failure again lists nothing new: nothing changed.
    saveClean();
    // The save clears the flag, so the second put is judged from a clean state.
    sink.changed.clear();
    // sales is already listed, so the list stays as it was: no notice, and the control stays
    // clean.
    EXPECT_TRUE(FAILED(put("Files", CComVariant(CComBSTR::FromUtf8(sales + " " + missing)))));
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    EXPECT_TRUE(sink.changed.empty());
    point->Unadvise(cookie);
}

TEST_F(PersistControlTest, TheControlIsModifiedExactlyWhenItsPersistenceIsDirty) {
    saveClean();
    EXPECT_FALSE(control->IsModified());
    ASSERT_EQ(put("MissingLabel", CComVariant(u"n/a")), S_OK);
    EXPECT_TRUE(control->IsModified());
    EXPECT_EQ(persist->IsDirty(), S_OK);

    CComPtr<IStream> stream;
    ASSERT_EQ(MemoryStream::Create(&stream), S_OK);
    // Both saves write into the same stream. Only the second, with TRUE, clears the flag that
    // IsModified reads.
    ASSERT_EQ(persist->Save(stream, FALSE), S_OK);
    EXPECT_TRUE(control->IsModified()) << "a save that keeps the flag";
    ASSERT_EQ(persist->Save(stream, TRUE), S_OK);
    EXPECT_FALSE(control->IsModified()) << "a save that clears it";
}

} // namespace
