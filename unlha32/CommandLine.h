#pragma once
// The command line the backup tool sends:
//     a -x1 -r2 -e"<folder/>" "<archive>" -p"<pattern>"... "<parent/>" "<name/>*"
// Switches may stand anywhere; each -p gives one exclusion pattern (see
// ExclusionPattern.h).

#include <string>
#include <vector>

namespace unlha {

// One add command, ready to run.
struct AddRequest {
    std::string archive;
    std::string source;  // the folder whose contents are added, ending in "/"
    std::string prefix;  // stored before every member name: "Docs/", or "" for "/*"
    std::vector<std::string> excludedFolders;  // left out wherever the walk meets them
    std::vector<std::string> excludedPatterns; // entries below the source left out, as written
};

// Splits at blanks; double quotes group and are removed ("" is an empty part).
// Throws UnlhaError on a missing closing quote.
struct CommandPart {
    std::string text;
    bool startsQuoted;  // a quoted part is never a switch, even when it starts with "-"
};
std::vector<CommandPart> SplitCommandLine(const std::string& line);

// Throws UnlhaError with the code of the first fault found.
AddRequest ParseCommandLine(const std::string& line);

}  // namespace unlha
