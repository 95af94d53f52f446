#pragma once
// Adds a folder and everything below it to the archive, in name order, each
// folder before its contents. Symbolic links are stored as links and never
// followed; FIFOs, sockets and devices are left out without being opened.

#include <sys/stat.h>

#include <functional>
#include <string>

namespace unlha {

class MemberWriter;

class SourceWalk {
public:
    // skip tells the files to leave out: the archive itself may lie below the source.
    using SkipFile = std::function<bool(const struct stat&)>;
    SourceWalk(MemberWriter& writer, SkipFile skip);

    // source ends in "/" and names an existing folder (a link to one counts);
    // prefix is its name in the archive ("Docs/"), or "" to add its contents only.
    // Throws UnlhaError.
    void Add(const std::string& source, const std::string& prefix);

private:
    class Policy;

    MemberWriter& writer_;
    SkipFile skip_;
};

}  // namespace unlha
