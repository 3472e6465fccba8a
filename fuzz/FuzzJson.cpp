// Fuzzes the JSON reader: the text either loads into a consistent table or is refused with
// KvError, and a limit of a few keys refuses exactly the records with more
// (table_check::ReadFault).
#include "fuzz/FuzzAssert.h"
#include "tests/host/readers/TableCheck.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FuzzAssert(table_check::ReadFault(text, KvFileFormat::Json).empty());
    return 0;
}
