#include "SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>

namespace velko {

bool TakeSingleInstanceLock() {
    // The program file itself is the lock: copies in other folders, with their
    // own settings, stay independent. The descriptor stays open on purpose.
    const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    return fd < 0 || flock(fd, LOCK_EX | LOCK_NB) == 0;
}

}  // namespace velko
