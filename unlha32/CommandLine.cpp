/*
 * Turns the backup tool's add command line into an AddRequest. SplitCommandLine cuts the line into
 * parts at blanks outside quotes. ParseCommandLine checks the command word, sorts the remaining
 * parts into switches and operands, and turns the last operand into the source folder and, through
 * StoredPrefix, the stored name prefix. Every fault throws UnlhaError with its own code, so a
 * half-parsed request is never returned.
 */
#include "CommandLine.h"

#include "ExclusionPattern.h"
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
    // Walks the folder one '/'-separated step at a time and drops empty steps from doubled
    // slashes, so "/a//./b/" gives "a/b/".
    while (begin < folder.size()) {
        std::size_t end = folder.find('/', begin);
        if (end == std::string::npos) end = folder.size();
        const std::string step = folder.substr(begin, end - begin);
        if (step == "..") {
            throw UnlhaError(UNLHA_ERROR_FILE_PATTERN, folder, "the name part leads out of the parent");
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
        // startsQuoted looks only at the first character, so -e"x" still counts as a switch while
        // "-x" is an operand.
        CommandPart part{std::string(), line[i] == '"'};
        bool inQuotes = false;
        // A quote only toggles whether blanks split; text on both sides of it stays in one part,
        // so a"b c"d gives ab c followed by d as the single part "ab cd".
        for (; i < line.size() && (inQuotes || !IsBlank(line[i])); ++i) {
            if (line[i] == '"') {
                inQuotes = !inQuotes;
            } else {
                part.text += line[i];
            }
        }
        if (inQuotes) throw UnlhaError(UNLHA_ERROR_COMMAND_LINE, line, "missing closing quote");
        parts.push_back(std::move(part));
    }
}

AddRequest ParseCommandLine(const std::string& line) {
    const std::vector<CommandPart> parts = SplitCommandLine(line);
    if (parts.empty()) throw UnlhaError(UNLHA_ERROR_COMMAND_LINE, line, "empty command line");
    if (parts[0].text != "a") {
        throw UnlhaError(UNLHA_ERROR_UNKNOWN_COMMAND, parts[0].text, "unknown command");
    }
    AddRequest request;
    std::vector<std::string> operands;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const CommandPart& part = parts[i];
        // Parts that are quoted, empty or without a leading dash are operands, kept in the order
        // written.
        if (part.startsQuoted || part.text.empty() || part.text[0] != '-') {
            operands.push_back(part.text);
        } else if (part.text.compare(0, 2, "-e") == 0 && part.text.size() > 2) {
            request.excludedFolders.push_back(part.text.substr(2));
        } else if (part.text.compare(0, 2, "-p") == 0 && part.text.size() > 2) {
            const std::string pattern = part.text.substr(2);
            // The pattern is compiled here only so that a bad one is refused before any work
            // starts; the request keeps its text.
            if (!velko::ExclusionPattern::Compile(pattern)) {
                throw UnlhaError(UNLHA_ERROR_FILE_PATTERN, pattern, "the exclusion pattern cannot be read");
            }
            request.excludedPatterns.push_back(pattern);
        } else if (part.text != "-x1" && part.text != "-r2") {
            // The library always keeps paths and recurses, which is what these ask for.
            throw UnlhaError(UNLHA_ERROR_UNKNOWN_SWITCH, part.text, "unknown switch");
        }
    }
    // Once switches are removed, exactly the archive, the parent and the name part must remain, in
    // that order.
    if (operands.size() != 3) {
        throw UnlhaError(UNLHA_ERROR_COMMAND_LINE, line,
                         operands.size() < 3 ? "archive, parent and name part expected"
                                             : "too many parts");
    }
    const std::string& archive = operands[0];
    const std::string& parent = operands[1];
    const std::string& pattern = operands[2];
    if (archive.empty()) throw UnlhaError(UNLHA_ERROR_COMMAND_LINE, line, "empty archive name");
    if (pattern.empty()) throw UnlhaError(UNLHA_ERROR_COMMAND_LINE, line, "empty name part");
    // A bare "*" is refused here as well, being shorter than two characters.
    if (pattern.size() < 2 || pattern.compare(pattern.size() - 2, 2, "/*") != 0) {
        throw UnlhaError(UNLHA_ERROR_FILE_PATTERN, pattern, "the name part must end in /*");
    }
    const std::string folder = pattern.substr(0, pattern.size() - 1);
    request.archive = archive;
    // With an empty parent the source is the folder alone.
    request.source = (parent.empty() ? std::string() : velko::WithTrailingSlash(parent)) + folder;
    request.prefix = StoredPrefix(folder);
    return request;
}

}  // namespace unlha
