/*
 * Tests the OLE and data advise holders, the release of a storage medium, and clipboard format
 * registration. A stack sink records each notification it gets as a string and counts its
 * references, and a fake data object offers stream bytes for one format only. Each test drives a
 * holder through Advise, the Send calls and Unadvise, then compares the recorded call lists. A
 * sink count back at zero shows that the holder released every reference it took.
 */
#include "platform/com/AdviseConnection.h"
#include "platform/com/MemoryStream.h"
#include "platform/com/OleObject.h"
#include "platform/com/TaskMem.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Records what it is told; counts its references. `onCall` runs inside every call.
class RecordingSink final : public IAdviseSink {
public:
    // Both IUnknown and IAdviseSink give the same pointer and add a reference, as a query must.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IAdviseSink) {
            *object = static_cast<IAdviseSink*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Counts only and never deletes, since the sink lives on the test's stack; refs shows whether
    // the holder balanced its calls.
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }

    void OnDataChange(FORMATETC* format, STGMEDIUM* medium) override {
        // The format is written in decimal, so 0xC000 gives "data 49152".
        std::string entry = "data " + std::to_string(format->cfFormat);
        // Stream contents are added only when a stream arrives; a notification without data
        // records just the format.
        if (medium->tymed == TYMED_ISTREAM) {
            std::vector<BYTE> bytes;
            MemoryStream::Contents(medium->pstm, bytes);
            entry += " " + std::string(bytes.begin(), bytes.end());
        }
        record(entry);
    }
    void OnViewChange(DWORD aspect, LONG) override { record("view " + std::to_string(aspect)); }
    void OnRename(IMoniker*) override { record("rename"); }
    void OnSave() override { record("save"); }
    void OnClose() override { record("close"); }

    ULONG refs = 0;
    std::vector<std::string> calls;
    std::function<void()> onCall;

private:
    // The entry is stored before onCall runs, so a callback that unadvises the sink still leaves
    // its call recorded.
    void record(std::string entry) {
        calls.push_back(std::move(entry));
        if (onCall) {
            onCall();
        }
    }
};

// Gives "png" bytes in a stream for format 0xC000, and nothing else.
class FakeData final : public IDataObject {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IDataObject) {
            *object = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed counts: the object lives on the stack, and these tests do not check its references.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
        ++gets;
        // Any format but 0xC000 is refused, which is how a holder learns it has nothing to send.
        if (format->cfFormat != 0xC000) {
            return DV_E_FORMATETC;
        }
        medium->tymed = TYMED_ISTREAM;
        // No release object, so releasing the medium frees only the stream.
        medium->pUnkForRelease = nullptr;
        return MemoryStream::Create({'p', 'n', 'g'}, &medium->pstm);
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

    int gets = 0;
};

FORMATETC Format(CLIPFORMAT format) {
    // Content aspect, all indices (-1), a stream medium and no target device.
    return FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
}

TEST(OleAdviseHolder, TellsEverySinkInOrderAndForgetsUnadvisedOnes) {
    RecordingSink first;
    RecordingSink second;
    {
        CComPtr<IOleAdviseHolder> holder;
        ASSERT_EQ(CreateOleAdviseHolder(&holder), S_OK);
        DWORD a = 0;
        DWORD b = 0;
        ASSERT_EQ(holder->Advise(&first, &a), S_OK);
        ASSERT_EQ(holder->Advise(&second, &b), S_OK);
        // Each connection gets its own cookie.
        EXPECT_NE(a, b);
        // Advise takes exactly one reference per sink.
        EXPECT_EQ(first.refs, 1u) << "the holder keeps one reference";

        holder->SendOnSave();
        holder->SendOnRename(nullptr);
        // Unadvise releases the holder's reference; the same cookie a second time finds no
        // connection.
        ASSERT_EQ(holder->Unadvise(a), S_OK);
        EXPECT_EQ(holder->Unadvise(a), OLE_E_NOCONNECTION);
        EXPECT_EQ(first.refs, 0u);
        holder->SendOnClose();
    }
    // Checked after the holder's scope ends, so the release of second's reference on destruction
    // shows in its count.
    EXPECT_EQ(first.calls, (std::vector<std::string>{"save", "rename"}));
    EXPECT_EQ(second.calls, (std::vector<std::string>{"save", "rename", "close"}));
    EXPECT_EQ(second.refs, 0u) << "released with the holder";
}

TEST(OleAdviseHolder, RefusesNullsAndLetsASinkUnadviseWhileTold) {
    RecordingSink sink;
    CComPtr<IOleAdviseHolder> holder;
    ASSERT_EQ(CreateOleAdviseHolder(&holder), S_OK);
    DWORD cookie = 7;
    // A null sink is refused and the cookie is cleared from 7 to 0.
    EXPECT_EQ(holder->Advise(nullptr, &cookie), E_INVALIDARG);
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(holder->Advise(&sink, nullptr), E_POINTER);
    EXPECT_EQ(CreateOleAdviseHolder(nullptr), E_POINTER);

    ASSERT_EQ(holder->Advise(&sink, &cookie), S_OK);
    // The sink unadvises itself during the first close; the second close reaches no one, and refs
    // at 0 shows that this removal during the send released the sink exactly once.
    sink.onCall = [&] { holder->Unadvise(cookie); };
    holder->SendOnClose();
    holder->SendOnClose();
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"close"}));
    EXPECT_EQ(sink.refs, 0u);
}

TEST(OleAdviseHolder, EnumAdviseListsTheConnections) {
    RecordingSink sink;
    CComPtr<IOleAdviseHolder> holder;
    ASSERT_EQ(CreateOleAdviseHolder(&holder), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(holder->Advise(&sink, &cookie), S_OK);
    CComPtr<IEnumSTATDATA> list;
    // The enumerator is taken before the unadvise, so it holds the earlier list.
    ASSERT_EQ(holder->EnumAdvise(&list), S_OK);
    holder->Unadvise(cookie);
    STATDATA items[2]{};
    ULONG fetched = 0;
    // Asked for 2 but given 1, so Next returns S_FALSE.
    EXPECT_EQ(list->Next(2, items, &fetched), S_FALSE) << "a snapshot: the unadvise does not show";
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(items[0].dwConnection, cookie);
    EXPECT_EQ(items[0].pAdvSink, &sink);
    // One reference held by the enumerator's copy and one handed to the caller in
    // items[0].pAdvSink.
    EXPECT_EQ(sink.refs, 2u) << "the snapshot and the caller's copy";
    items[0].pAdvSink->Release();
    // Dropping the enumerator releases its copy, leaving no references.
    list = nullptr;
    EXPECT_EQ(sink.refs, 0u);
}

TEST(DataAdviseHolder, SendsTheDataOfEachSinksFormatOrNoneWhenAskedForNone) {
    FakeData data;
    RecordingSink withData;
    RecordingSink noData;
    RecordingSink unknownFormat;
    CComPtr<IDataAdviseHolder> holder;
    ASSERT_EQ(CreateDataAdviseHolder(&holder), S_OK);
    DWORD cookie = 0;
    FORMATETC png = Format(0xC000);
    FORMATETC other = Format(CF_TEXT);
    ASSERT_EQ(holder->Advise(&data, &png, 0, &withData, &cookie), S_OK);
    ASSERT_EQ(holder->Advise(&data, &png, ADVF_NODATA, &noData, &cookie), S_OK);
    // Three sinks: one wants data, one asks for none, and one wants CF_TEXT, which FakeData
    // refuses.
    ASSERT_EQ(holder->Advise(&data, &other, 0, &unknownFormat, &cookie), S_OK);

    ASSERT_EQ(holder->SendOnDataChange(&data, 0, 0), S_OK);
    EXPECT_EQ(withData.calls, (std::vector<std::string>{"data 49152 png"}));
    EXPECT_EQ(noData.calls, (std::vector<std::string>{"data 49152"}));
    // FakeData answers CF_TEXT with DV_E_FORMATETC, so the holder skips this sink entirely.
    EXPECT_TRUE(unknownFormat.calls.empty()) << "no data to give: the sink is not told";

    // ADVF_NODATA from the sender holds back data even from a sink that asked for it.
    ASSERT_EQ(holder->SendOnDataChange(&data, 0, ADVF_NODATA), S_OK);
    EXPECT_EQ(withData.calls.back(), "data 49152") << "the sender may ask for no data";
    EXPECT_EQ(holder->SendOnDataChange(nullptr, 0, 0), E_INVALIDARG);
}

TEST(DataAdviseHolder, PrimeFirstAndOnlyOnce) {
    FakeData data;
    RecordingSink primedOnce;
    RecordingSink once;
    CComPtr<IDataAdviseHolder> holder;
    ASSERT_EQ(CreateDataAdviseHolder(&holder), S_OK);
    FORMATETC png = Format(0xC000);

    // Starts at 9 so the reset to 0 is visible.
    DWORD cookie = 9;
    // PRIMEFIRST sends at once during Advise, and ONLYONCE then ends the connection, so no cookie
    // is kept and the sink's reference is released.
    ASSERT_EQ(holder->Advise(&data, &png, ADVF_PRIMEFIRST | ADVF_ONLYONCE, &primedOnce, &cookie),
              S_OK);
    EXPECT_EQ(cookie, 0u) << "told at once and done: no connection is kept";
    EXPECT_EQ(primedOnce.calls.size(), 1u);
    EXPECT_EQ(primedOnce.refs, 0u);

    // ONLYONCE without priming: the first send delivers and ends the connection, so the second
    // send reaches no one.
    ASSERT_EQ(holder->Advise(&data, &png, ADVF_ONLYONCE, &once, &cookie), S_OK);
    holder->SendOnDataChange(&data, 0, 0);
    holder->SendOnDataChange(&data, 0, 0);
    EXPECT_EQ(once.calls.size(), 1u);
    EXPECT_EQ(holder->Unadvise(cookie), OLE_E_NOCONNECTION) << "the connection ended";
    EXPECT_EQ(once.refs, 0u);
}

TEST(DataAdviseHolder, KeepsItsOwnCopyOfATargetDevice) {
    FakeData data;
    RecordingSink sink;
    CComPtr<IDataAdviseHolder> holder;
    ASSERT_EQ(CreateDataAdviseHolder(&holder), S_OK);
    // A record 4 bytes longer than the structure, filled with 0x5A, whose tdSize gives its full
    // size.
    std::vector<BYTE> device(sizeof(DVTARGETDEVICE) + 4, 0x5A);
    auto* td = reinterpret_cast<DVTARGETDEVICE*>(device.data());
    td->tdSize = static_cast<DWORD>(device.size());
    FORMATETC png = Format(0xC000);
    png.ptd = td;
    DWORD cookie = 0;
    ASSERT_EQ(holder->Advise(&data, &png, 0, &sink, &cookie), S_OK);
    // The caller's buffer is wiped after Advise, so a 0x5A read back from the enumerator proves
    // the holder kept its own copy.
    std::fill(device.begin(), device.end(), BYTE{0});

    CComPtr<IEnumSTATDATA> list;
    ASSERT_EQ(holder->EnumAdvise(&list), S_OK);
    STATDATA item{};
    ASSERT_EQ(list->Next(1, &item, nullptr), S_OK);
    ASSERT_NE(item.formatetc.ptd, nullptr);
    EXPECT_NE(static_cast<void*>(item.formatetc.ptd), static_cast<void*>(td));
    EXPECT_EQ(item.formatetc.ptd->tdSize, sizeof(DVTARGETDEVICE) + 4);
    EXPECT_EQ(item.formatetc.ptd->tdData[0], 0x5A);
    // Next hands the caller a task-memory copy of the device and a sink reference, and the caller
    // frees both.
    CoTaskMemFree(item.formatetc.ptd);
    item.pAdvSink->Release();

    DVTARGETDEVICE shortRecord{};
    // A tdSize of 3 is smaller than its own 4-byte field, so the record is refused.
    shortRecord.tdSize = 3;
    png.ptd = &shortRecord;
    EXPECT_EQ(holder->Advise(&data, &png, 0, &sink, &cookie), DV_E_DVTARGETDEVICE);
    EXPECT_EQ(holder->Advise(&data, nullptr, 0, &sink, &cookie), E_INVALIDARG);
    EXPECT_EQ(holder->Advise(&data, &png, 0, nullptr, &cookie), E_INVALIDARG);
}

TEST(StgMedium, ReleaseFreesTheStreamAndTheReleaseObject) {
    CComPtr<IStream> stream;
    ASSERT_EQ(MemoryStream::Create({'x'}, &stream), S_OK);
    RecordingSink owner;
    // The owner's count goes to 1 here, and ReleaseStgMedium must bring it back to 0.
    owner.AddRef();
    STGMEDIUM medium{};
    medium.tymed = TYMED_ISTREAM;
    medium.pstm = stream;
    // The medium gets its own reference, so after the release the stream keeps only the CComPtr's,
    // and the next AddRef returns 2.
    stream->AddRef();
    medium.pUnkForRelease = &owner;
    ReleaseStgMedium(&medium);
    EXPECT_EQ(medium.tymed, TYMED_NULL);
    EXPECT_EQ(medium.pstm, nullptr);
    EXPECT_EQ(owner.refs, 0u);
    EXPECT_EQ(stream->AddRef(), 2u) << "only the medium's reference went";
    stream->Release();
    // A null medium must be taken without crashing.
    ReleaseStgMedium(nullptr);
}

TEST(ClipboardFormat, OneNumberPerNameWithoutRegardToCase) {
    // Registered names get numbers from 0xC000 up, and names are compared without regard to case,
    // so "png" gets the number of "PNG".
    const UINT png = RegisterClipboardFormat("PNG");
    EXPECT_GE(png, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormat("png"), png);
    const UINT other = RegisterClipboardFormat("Orrel test format");
    EXPECT_NE(other, png);
    // An empty or null name registers nothing and gives 0.
    EXPECT_EQ(RegisterClipboardFormat(""), 0u);
    EXPECT_EQ(RegisterClipboardFormat(nullptr), 0u);

    // A 4-character buffer holds 3 characters and the terminator; the name kept is the spelling
    // registered first.
    char name[4] = {};
    EXPECT_EQ(GetClipboardFormatName(png, name, sizeof name), 3);
    EXPECT_STREQ(name, "PNG");
    EXPECT_EQ(GetClipboardFormatName(other, name, sizeof name), 3) << "cut to the buffer";
    EXPECT_STREQ(name, "Orr");
    // A predefined format and the unregistered number 0xFFFF have no name and give 0.
    EXPECT_EQ(GetClipboardFormatName(CF_TEXT, name, sizeof name), 0);
    EXPECT_EQ(GetClipboardFormatName(0xFFFF, name, sizeof name), 0);
}

} // namespace
