#include "CommandLine.h"

#include "FolderPath.h"
#include "Unlha32Api.h"
#include "UnlhaError.h"

namespace unlha {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The name part relative to the parent as it is stored: without leading "/",
// without "." steps; ".." would lead out of the parent and is refused.
std::string StoredPrefix(const std::string& folder) {
    std::string stored;
    std::size_t begin = 0;
    while (begin < folder.size()) {
        std::size_t end = folder.find('/', begin);
        if (end == std::string::npos) end = folder.size();
        const std::string step = folder.substr(begin, end - begin);
        if (step == "..") {
            throw UnlhaError(UNLHA_ERROR_FILE_PATTERN, "name part leads out of the parent: " + folder);
        }
        if (!step.empty() && step != ".") stored += step + "/";
        begin = end + 1;
    }
    return stored;
}

}  // namespace

std::vector<CommandPart> SplitCommandLine(const std::string& line) {
    std::vector<CommandPart> parts;
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i == line.size()) return parts;
        CommandPart part{std::string(), false};
        bool inQuotes = false;
        for (; i < line.size() && (inQuotes || !IsBlank(line[i])); ++i) {
            if (line[i] == '"') {
                inQuotes = !inQuotes;
                part.quoted = true;
            } else {
                part.text += line[i];
            }
        }
        if (inQuotes) throw UnlhaError(UNLHA_ERROR_COMMAND_LINE, "missing closing quote");
        parts.push_back(std::move(part));
    }
}

AddRequest ParseCommandLine(const std::string& line) {
    const std::vector<CommandPart> parts = SplitCommandLine(line);
    if (parts.empty()) throw UnlhaError(UNLHA_ERROR_COMMAND_LINE, "empty command line");
    if (parts[0].text != "a") {
        throw UnlhaError(UNLHA_ERROR_UNKNOWN_COMMAND, "unknown command: " + parts[0].text);
    }
    std::vector<std::string> operands;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const CommandPart& part = parts[i];
        if (!part.quoted && !part.text.empty() && part.text[0] == '-') {
            // The library always keeps paths and recurses, which is what these ask for.
            if (part.text != "-x1" && part.text != "-r2") {
                throw UnlhaError(UNLHA_ERROR_UNKNOWN_SWITCH, "unknown switch: " + part.text);
            }
        } else {
            operands.push_back(part.text);
        }
    }
    if (operands.size() != 3) {
        throw UnlhaError(UNLHA_ERROR_COMMAND_LINE,
                         operands.size() < 3 ? "archive, parent and name part expected"
                                             : "too many parts");
    }
    const std::string& archive = operands[0];
    const std::string& parent = operands[1];
    const std::string& pattern = operands[2];
    if (archive.empty()) throw UnlhaError(UNLHA_ERROR_COMMAND_LINE, "empty archive name");
    if (pattern.empty()) throw UnlhaError(UNLHA_ERROR_COMMAND_LINE, "empty name part");
    if (pattern.size() < 2 || pattern.compare(pattern.size() - 2, 2, "/*") != 0) {
        throw UnlhaError(UNLHA_ERROR_FILE_PATTERN, "name part must end in /*: " + pattern);
    }
    const std::string folder = pattern.substr(0, pattern.size() - 1);
    AddRequest request;
    request.archive = archive;
    request.source = (parent.empty() ? std::string() : velko::WithTrailingSlash(parent)) + folder;
    request.prefix = StoredPrefix(folder);
    return request;
}

}  // namespace unlha
