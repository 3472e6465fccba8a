// Fuzzes the stream layout: load the bytes into the test control, and for an accepted
// stream save and load again to the same control.
#include "fuzz/FuzzCheck.h"
#include "host/persist/KvPersistWalk.h"
#include "platform/com/MemoryStream.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto map = PersistTestControl::GetPropertyMap();
    CComPtr<IStream> stream;
    FuzzAssert(SUCCEEDED(MemoryStream::Create(std::vector<BYTE>(data, data + size), &stream)));
    PersistTestControl control;
    HRESULT hr = KvIPersistStreamInit_Load(map, &control, control.Unknown(), stream);
    CheckRefusedLoadChangedNothing(hr, control);
    if (SUCCEEDED(hr)) {
        CComPtr<IStream> saved;
        FuzzAssert(SUCCEEDED(MemoryStream::Create(&saved)));
        FuzzAssert(SUCCEEDED(KvIPersistStreamInit_Save(map, &control, control.Unknown(), saved)));
        FuzzAssert(SUCCEEDED(saved->Seek({0}, STREAM_SEEK_SET, nullptr)));
        PersistTestControl again;
        FuzzAssert(SUCCEEDED(KvIPersistStreamInit_Load(map, &again, again.Unknown(), saved)));
        FuzzAssert(SameControl(control, again));
    }
    return 0;
}
