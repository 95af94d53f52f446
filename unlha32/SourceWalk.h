#pragma once
// Adds a folder and everything below it to the archive, in name order, each
// folder before its contents. Symbolic links are stored as links and never
// followed; FIFOs, sockets and devices are left out without being opened.
// An entry that cannot be read or that no member can hold is left out and
// reported; the walk goes on with the next one. An entry the exclusion
// patterns match is left out unseen.

#include <sys/stat.h>

#include <functional>
#include <string>

#include "ExclusionList.h"

namespace unlha {

class CommandReport;
class MemberWriter;

class SourceWalk {
public:
    // skip tells the files and folders to leave out, wherever the walk meets
    // them: the archive itself may lie below the source, and so may a folder
    // the command excludes.
    using Skip = std::function<bool(const struct stat&)>;
    SourceWalk(MemberWriter& writer, Skip skip, velko::ExclusionList patterns, CommandReport& report);

    // source ends in "/" and names an existing folder (a link to one counts);
    // prefix is its name in the archive ("Docs/"), or "" to add its contents only.
    // Throws UnlhaError when the command cannot go on.
    void Add(const std::string& source, const std::string& prefix);

private:
    class Policy;

    MemberWriter& writer_;
    Skip skip_;
    const velko::ExclusionList patterns_;
    CommandReport& report_;
};

}  // namespace unlha
