#include "SettingsFileWatch.h"

#include <sys/stat.h>

#include <utility>

#include <QFile>
#include <QFileInfo>

namespace velko {
namespace {

// A write is taken as finished once the file has been quiet this long, unless
// writes have gone on for kLongestWaitMs already.
constexpr int kQuietMs = 300;
constexpr int kLongestWaitMs = 1200;

long long Nanoseconds(const timespec& time) {
    return time.tv_sec * 1'000'000'000LL + time.tv_nsec;
}

}  // namespace

SettingsFileWatch::SettingsFileWatch(std::string path, std::function<void()> onChange,
                                     QObject* parent)
    : QObject(parent), path_(std::move(path)), onChange_(std::move(onChange)), seen_(Current()) {
    settle_.setSingleShot(true);
    settle_.setInterval(kQuietMs);
    connect(&settle_, &QTimer::timeout, this, &SettingsFileWatch::Settled);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this,
            &SettingsFileWatch::SomethingChanged);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this,
            &SettingsFileWatch::SomethingChanged);
    WatchPaths();
}

SettingsFileWatch::Signature SettingsFileWatch::Current() const {
    struct stat status {};
    if (stat(path_.c_str(), &status) != 0) return {};
    return {true,
            status.st_dev,
            status.st_ino,
            status.st_size,
            Nanoseconds(status.st_mtim),
            Nanoseconds(status.st_ctim)};
}

// A file replaced by a rename drops out of the watch with its old inode; the
// new one is watched again, so that writes in place are seen too. A folder
// not made yet (the user's configuration folder before the first save) is
// waited for at its nearest existing parent.
void SettingsFileWatch::WatchPaths() {
    const QString file = QFile::decodeName(QByteArray::fromStdString(path_));
    QString folder = QFileInfo(file).absolutePath();
    while (!QFileInfo::exists(folder) && folder != QFileInfo(folder).absolutePath()) {
        folder = QFileInfo(folder).absolutePath();
    }
    // A parent watched while the folder was missing is let go once it is there.
    for (const QString& watched : watcher_.directories()) {
        if (watched != folder) watcher_.removePath(watched);
    }
    if (!watcher_.directories().contains(folder)) watcher_.addPath(folder);
    if (!watcher_.files().contains(file) && QFileInfo::exists(file)) watcher_.addPath(file);
}

void SettingsFileWatch::SomethingChanged() {
    WatchPaths();
    if (!settle_.isActive()) {
        pendingSince_.start();
    } else if (pendingSince_.elapsed() >= kLongestWaitMs) {
        return;  // let the running wait end
    }
    settle_.start();
}

void SettingsFileWatch::Settled() {
    WatchPaths();
    // Other entries of the folder (the log folder, a writer's temporary file)
    // change without the settings changing.
    const Signature now = Current();
    if (now == seen_) return;
    seen_ = now;
    onChange_();
}

}  // namespace velko
