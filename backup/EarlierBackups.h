#pragma once
// The backups that earlier copy runs left below the destination, for a new run
// to share what has not changed with the newest of them. A backup is a minute
// folder "yymm/dd/hhnn" with valid names; backups are ordered by their names,
// as retention orders them.

#include <array>
#include <string>
#include <vector>

#include "UniqueFd.h"

namespace velko {

class EarlierBackups {
public:
    // Lists the backups below the open destination, which it keeps, all but
    // the run's own (ownLevels, "yymm/dd/hhnn/"). Nothing else is held open.
    EarlierBackups(UniqueFd destination, const std::string& ownLevels);

    // The folder name (a source's last name) of the newest backup that holds
    // one, opened without following a link at any level; closed when none does.
    UniqueFd NewestHolding(const std::string& name) const;

private:
    using Backup = std::array<std::string, 3>;  // "yymm", "dd", "hhnn"

    UniqueFd destination_;
    std::vector<Backup> backups_;  // newest first
};

}  // namespace velko
