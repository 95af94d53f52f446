// Deletes the month folder 2401 below the destination given as argument, as
// the retention step of a run on 15 March 2024 with forced deletion after 30
// days does. Exit status 0 when the month has gone.

#include <cstdio>
#include <string>

#include "DateTime.h"
#include "FileSystem.h"
#include "FolderPath.h"
#include "LogSink.h"
#include "Retention.h"

namespace {

class CountingLog final : public velko::LogSink {
public:
    void AddLine(const std::string&) override { ++lines; }
    int lines = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DESTINATION\n", argv[0]);
        return 2;
    }
    const std::string destination = velko::WithTrailingSlash(argv[1]);
    velko::RetentionRules rules;
    rules.ForceDeleteEnabled = true;
    rules.ForceDeleteBefore = velko::EncodeDate(2024, 3, 15) - 30;
    CountingLog log;
    velko::Retention(rules, log, std::stop_token()).DeleteOldBackups(destination);
    return log.lines == 1 && !velko::IsExistingFolder(destination + "2401") ? 0 : 1;
}
