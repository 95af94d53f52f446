#pragma once
// libunlha32.so — the LHA archiver library the backup tool loads at run time.
//
// Three entry points with C linkage; everything else in the library is hidden.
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
//     a -x1 -r2 "<archive>" "<parent/>" "<name/>*"
//
// Blanks separate the parts and double quotes group them ("" is an empty part).
// Everything below <parent/><name/> is added to <archive>, stored with names relative
// to <parent/> ("Docs/sub/file.txt"), folders (empty ones too) and file times kept;
// the switches -x1 (keep paths) and -r2 (recurse, folders as members) describe what
// the library always does and may be left out. The parent part may be empty; the
// name part is then a path from the root ("/*"), stored without its leading "/".
// An existing archive is extended; a member with the same name is replaced.
//
// The archive is written beside its final name and renamed into place only when it
// is complete, so a failure leaves the previous archive (or none) untouched.
//
// window is ignored. With outputSize > 0 a short zero-terminated report is written
// into output, never more than outputSize bytes.
//
// Returns UNLHA_OK or one of the codes below.
UNLHA32_API int32_t Unlha(uintptr_t window, const char* commandLine, char* output,
                          uint32_t outputSize);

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
    // A file or folder below the source cannot be read.
    UNLHA_ERROR_CANNOT_READ = 0x8006,
    // A file is larger than an LHA member can hold (4 GiB - 1 bytes), or a name
    // longer than a header can hold.
    UNLHA_ERROR_TOO_LARGE = 0x8007,
    // The existing archive cannot be read as an LHA archive this library writes
    // (level-2 headers with a valid header CRC); it is left as it is.
    UNLHA_ERROR_BAD_ARCHIVE = 0x8008,
    // The new archive cannot be written or put in place (no space, no right, ...).
    UNLHA_ERROR_CANNOT_WRITE = 0x8009,
    // The work could not get the memory or threads it needs.
    UNLHA_ERROR_NO_RESOURCES = 0x800A
};

#ifdef __cplusplus
}
#endif
