#pragma once
// The folders below the destination that hold backups, as the run names them:
// month folders "yymm" in the destination, day folders "dd" in those, and in
// copy mode minute folders "hhnn" in the days.

#include <cstddef>
#include <string>
#include <string_view>

namespace velko {

// A month folder (width 4) or day folder (width 2) name. Only digits count:
// "$abc", "+401" or " 12" would read as numbers too, and a user's folder of
// such a name must never be taken for a backup.
bool IsNumberedName(std::string_view name, std::size_t width);

// A minute folder's name: "hhnn", a time of day from "0000" to "2359".
bool IsMinuteName(std::string_view name);

// Whether a source is the destination itself or lies inside one of its month
// folders: such a source cannot be saved (retention deletes in there, and a
// run would copy its backups into themselves). Folders are compared by device
// and inode, so another name of the same folder counts too. A source beside
// the month folders on the same disk is saved like any other.
bool LiesAmongBackups(const std::string& source, const std::string& destination);

}  // namespace velko
