/*
 * Lifts the soft open-file limit to the hard one; equal limits or a failed query leave it alone.
 */
#include "OpenFileLimit.h"

#include <sys/resource.h>

namespace velko {

void RaiseOpenFileLimit() {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace velko
