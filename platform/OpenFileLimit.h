#pragma once
// A copy holds a few descriptors for every folder level it is in, and more
// for the folders its threads fill, so a deep tree needs more than the 1024
// open files a desktop session allows by default. That soft limit is kept low
// only for programs that still use select(); this one does not, and may go up
// to the hard limit.

namespace velko {

// Raises this process's soft limit of open files to its hard limit; where
// that is refused, the limit stays as it was.
void RaiseOpenFileLimit();

}  // namespace velko
