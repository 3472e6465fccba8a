// Fuzzes the property bag file: parse, load into the test control, and for an accepted file
// save and load again to the same control.
#include "fuzz/FuzzCheck.h"
#include "host/persist/KvPersistWalk.h"
#include "host/persist/KvPropertyBag.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One property map serves the first load, the save and the second load, so the round trip
    // checks the map against itself.
    auto map = PersistTestControl::GetPropertyMap();
    CComPtr<IPropertyBag> bag;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (FAILED(KvPropertyBag::FromText(text, &bag))) {
        // Text that does not parse is an ordinary refusal. Its error info is cleared so it does
        // not carry over into the next input.
        SetErrorInfo(0, nullptr);
        return 0;
    }
    PersistTestControl control;
    HRESULT hr = KvIPersistPropertyBag_Load(map, &control, control.Unknown(), bag, nullptr);
    CheckRefusedLoadChangedNothing(hr, control);
    if (SUCCEEDED(hr)) {
        CComPtr<IPropertyBag> saved;
        FuzzAssert(SUCCEEDED(KvPropertyBag::Create(&saved)));
        FuzzAssert(SUCCEEDED(KvIPersistPropertyBag_Save(map, &control, control.Unknown(), saved)));
        CComPtr<IPropertyBag> reread;
        FuzzAssert(SUCCEEDED(
            KvPropertyBag::FromText(KvPropertyBag::FromInterface(saved)->ToText(), &reread)));
        PersistTestControl again;
        FuzzAssert(
            SUCCEEDED(KvIPersistPropertyBag_Load(map, &again, again.Unknown(), reread, nullptr)));
        FuzzAssert(SameControl(control, again));
    }
    return 0;
}
