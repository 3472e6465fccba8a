// Fuzzes compound-file storages: open the bytes as a compound file, walk its elements, and
// load the test control from its stream "Contents".
#include "fuzz/FuzzCheck.h"
#include "host/persist/KvCompoundStorage.h"
#include "host/persist/KvPersistWalk.h"

// libgsf leaks a directory entry of a compound file whose directory names one entry twice
// (tests/host/persist/persist-regressions/storage/libgsf-directory-entry-seen-twice.stg): a small
// leak inside the library, not ours to free. Full stacks let the suppression see libgsf
// below glib's allocator, which keeps no frame pointers.
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}
extern "C" const char* __lsan_default_suppressions() {
    return "leak:gsf_infile_msole_new\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CComPtr<IStorage> storage;
    if (FAILED(KvCompoundStorage::OpenMemory({data, size}, &storage))) {
        SetErrorInfo(0, nullptr);
        return 0;
    }
    STATSTG stat{};
    FuzzAssert(SUCCEEDED(storage->Stat(&stat, STATFLAG_NONAME)));
    PersistTestControl control;
    HRESULT hr = KvIPersistStorage_Load(PersistTestControl::GetPropertyMap(), &control,
                                        control.Unknown(), storage);
    CheckRefusedLoadChangedNothing(hr, control);
    return 0;
}
