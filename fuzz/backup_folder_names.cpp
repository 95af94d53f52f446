// The names a run takes for backup folders below the destination, where any
// user may have made folders of any name: retention deletes what it takes,
// and the copy shares files with it. A month "yymm" or a day "dd" is digits
// only and not all zeros; a minute "hhnn" is exactly a time of day the
// schedule accepts.

#include <cstdint>
#include <string_view>

#include "BackupFolders.h"
#include "FuzzCheck.h"
#include "TimeCell.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    const bool digitsOnly = name.find_first_not_of("0123456789") == std::string_view::npos;
    const bool allZeros = name.find_first_not_of('0') == std::string_view::npos;
    for (const std::size_t width : {2, 4}) {
        FUZZ_CHECK(velko::IsNumberedName(name, width) == (name.size() == width && digitsOnly && !allZeros));
    }
    FUZZ_CHECK(velko::IsMinuteName(name) == (velko::CheckTimeCell(name) == velko::TimeCellFault::None));
    return 0;
}
