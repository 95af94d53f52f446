#pragma once
// New archives are written beside their final name as ".<name>.<pid>.<n>" and
// renamed into place when complete. A writer that was killed (power cut,
// logout) leaves its file there, often as large as the archive.

#include <string>

namespace unlha {

// Removes the files of that naming left in the archive's folder by writers
// that are gone, for this archive and for the others of its extension there
// (a run killed at 09:30 leaves ".240115_0930.lzh.<pid>.<n>" behind for the
// 09:31 run to find). A live writer's file is kept. The caller holds the
// folder's lock.
void RemoveStaleTemporaries(const std::string& archivePath);

}  // namespace unlha
