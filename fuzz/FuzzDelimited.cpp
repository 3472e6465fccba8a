// Fuzzes the delimited reader, comma- and tab-separated: the text either loads into a
// consistent table or is refused with KvError, and read a row per block it gives the same
// table to the bit (table_check::ReadFault).
#include "fuzz/FuzzAssert.h"
#include "tests/host/readers/TableCheck.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FuzzAssert(table_check::ReadFault(text, KvFileFormat::Csv).empty());
    FuzzAssert(table_check::ReadFault(text, KvFileFormat::Tsv).empty());
    return 0;
}
