#pragma once
// New archives are written beside their final name as ".<name>.<pid>.<n>" and
// renamed into place when complete. A writer that was killed (power cut,
// logout) leaves its file there, often as large as the archive.

#include <string>

namespace unlha {

// Removes the files of that naming left for this archive by writers that are
// gone; the file of a live writer is kept. The caller holds the folder's lock.
void RemoveStaleTemporaries(const std::string& archivePath);

}  // namespace unlha
