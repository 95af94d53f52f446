#pragma once
// The check after an archive run: the finished archive is read back whole by
// an independent decoder (liblhasa, not our own archiver's code), every
// member decompressed and its CRC checked, and every member the run packed
// must be there. Members the archive holds beyond those (an earlier run of
// the same minute) are fine. A large archive is cut where members begin and
// its parts are decoded on all cores at once.


#include <map>
#include <stop_token>
#include <string>
#include <unordered_set>
#include <vector>

#include "ExclusionList.h"
#include "FolderSet.h"

namespace velko {

class ArchiveReadBack {
public:
    // The folder that the archiver leaves out wherever it meets it (the
    // destination); nothing in it is expected. The walks and the reading stop
    // soon after a stop is requested.
    ArchiveReadBack(const std::string& excludedFolder, std::stop_token stop);

    // Expects what lies below the source folder now, named below prefix
    // ("Docs/", or "" for the contents only), as the archiver stores it:
    // without what the exclusion patterns leave out.
    void ExpectSource(const std::string& source, const std::string& prefix,
                      const ExclusionList& patterns = ExclusionList());
    // An entry the archiver reported as left out; a folder's path ends in "/"
    // and stands for everything below it.
    void LeftOut(const std::string& diskPath);

    // Reads the archive back; one line for every fault ("<member>: <reason>",
    // or the reason alone when the archive cannot be opened), none when the
    // archive is sound and complete, or when it was stopped.
    std::vector<std::string> Check(const std::string& archive) const;

private:
    class Expectation;

    bool WasLeftOut(const std::string& diskPath) const;

    const std::stop_token stop_;
    FolderSet excluded_;
    std::map<std::string, std::string> expected_;  // member key -> path on disk
    std::unordered_set<std::string> leftOut_;
};

}  // namespace velko
