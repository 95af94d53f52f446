#pragma once
// libunlha32.so — the LHA archiver library the backup tool loads at run time.
//
// Four entry points with C linkage; everything else in the library is hidden.
// The library writes LHA archives with level-2 headers: files as -lh5- (or -lh0-
// where compression does not pay), folders as -lhd-, symbolic links as -lhd-
// entries of the Unix kind ("name|target"). Names are stored as the file system
// gives them (UTF-8 bytes), relative, never with "..".

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define UNLHA32_API __attribute__((visibility("default")))

// The library's version, 100 times the major plus the minor version: 117.
UNLHA32_API int UnlhaGetVersion(void);

// Accepts the flag (there is no window to hide) and returns true (1).
UNLHA32_API int UnlhaSetBackGroundMode(int backGroundMode);

// Runs one command. The only command is the add command, as the backup tool sends it:
//
//     a -x1 -r2 -e"<folder/>" "<archive>" -p"<pattern>" "<parent/>" "<name/>*"
//
// Blanks separate the parts and double quotes group them ("" is an empty part).
// Everything below <parent/><name/> is added to <archive>, stored with names relative
// to <parent/> ("Docs/sub/file.txt"), folders (empty ones too) and file times kept;
// the switches -x1 (keep paths) and -r2 (recurse, folders as members) describe what
// the library always does and may be left out. The parent part may be empty; the
// name part is then a path from the root ("/*"), stored without its leading "/".
// An existing archive is extended; a member with the same name is replaced.
//
// The switch -e<folder/> (any number of them; quote the folder, not the switch:
// a part that starts with a quote is never a switch) leaves that folder out
// wherever the walk meets it, recognised by its device and inode rather than by
// its name: the archive's own destination may lie below the source.
//
// The switch -p<pattern> (any number of them, quoted in the same way) leaves out
// every entry below the source that the exclusion pattern matches, in the forms
// users know from .gitignore: a name at any depth ("*.o", "cache/"), a path below
// the source ("build/*.o"), or a full path ("/home/*/.cache/"); a trailing "/"
// matches folders only. An excluded folder is not opened. A pattern that cannot
// be read ends the command with UNLHA_ERROR_FILE_PATTERN.
//
// An entry that cannot be read (a file that cannot be opened or read, a folder
// that cannot be listed or whose listing breaks off) or that no member can hold
// (a file of 4 GiB or more, a name too long, a name holding the byte 0xFF, which
// the header uses between folder names) is left out and reported, and the command
// goes on; the archive with the rest is committed and the result is
// UNLHA_ERROR_ENTRIES_LEFT_OUT. An entry removed while the command runs is not a
// failure. Any other failure ends the command at once and commits nothing.
//
// The archive is written beside its final name (".<name>.<pid>.<n>") and renamed
// into place only when it is complete, so a failure leaves the previous archive
// (or none) untouched. Such files left by writers that are gone (killed) are
// removed by the next command on the same archive.
//
// window is ignored. With outputSize > 0 a zero-terminated report is written into
// output, never more than outputSize bytes, cut after its last whole line: on
// success one summary line; otherwise one line "<path>\t<reason>\n" for every
// failure, the path being the entry's path on disk, or the archive's for a failure
// of the archive as a whole (the command line's part at fault for a malformed one).
//
// Returns UNLHA_OK or one of the codes below.
UNLHA32_API int32_t Unlha(uintptr_t window, const char* commandLine, char* output,
                          uint32_t outputSize);

// With cancel != 0: the command running now in another thread, and every
// later one, stops at its next entry or within the file it reads, commits
// nothing (its temporary file is removed) and returns UNLHA_ERROR_CANCELLED.
// With 0 commands run again. Returns 1.
UNLHA32_API int UnlhaSetCancel(int cancel);

// Results of Unlha.
enum {
    UNLHA_OK = 0,
    // The command line is malformed: a missing closing quote, a missing or empty
    // archive or name part, or a part too many.
    UNLHA_ERROR_COMMAND_LINE = 0x8001,
    // The command is not "a".
    UNLHA_ERROR_UNKNOWN_COMMAND = 0x8002,
    // A switch other than -x1 and -r2.
    UNLHA_ERROR_UNKNOWN_SWITCH = 0x8003,
    // The name part does not end in "/*", or it climbs out of the parent with "..".
    UNLHA_ERROR_FILE_PATTERN = 0x8004,
    // <parent/><name/> is not an existing folder.
    UNLHA_ERROR_SOURCE_MISSING = 0x8005,
    // A file that was read once could not be read again (to be stored as it is
    // when compression did not pay).
    UNLHA_ERROR_CANNOT_READ = 0x8006,
    // No longer returned: such entries are left out (UNLHA_ERROR_ENTRIES_LEFT_OUT).
    UNLHA_ERROR_TOO_LARGE = 0x8007,
    // The existing archive cannot be read as an LHA archive this library writes
    // (level-2 headers with a valid header CRC, names that stay below the
    // folder it is extracted into); it is left as it is.
    UNLHA_ERROR_BAD_ARCHIVE = 0x8008,
    // The new archive cannot be written or put in place (no space, no right, ...).
    UNLHA_ERROR_CANNOT_WRITE = 0x8009,
    // The work could not get the memory or threads it needs.
    UNLHA_ERROR_NO_RESOURCES = 0x800A,
    // The archive was written, but with entries left out; the report names them.
    UNLHA_ERROR_ENTRIES_LEFT_OUT = 0x800B,
    // Stopped by UnlhaSetCancel; nothing was committed.
    UNLHA_ERROR_CANCELLED = 0x800C
};

#ifdef __cplusplus
}
#endif
