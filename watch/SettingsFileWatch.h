#pragma once
// Follows the settings file wherever it is saved from: the settings window the
// monitor started, one started from the applications menu, or an editor. The
// writer renames a new file into place, which a watch on the file alone would
// miss, so its folder is watched as well. The kernel reports the changes:
// nothing polls.

#include <functional>
#include <string>

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

namespace velko {

class SettingsFileWatch final : public QObject {
public:
    // onChange is called once the file has appeared, changed or been replaced
    // and has then been left alone for a moment; a burst of writes gives one
    // call, at most about 1.5 s after its first write.
    SettingsFileWatch(std::string path, std::function<void()> onChange, QObject* parent);

private:
    // What tells one version of the file from another.
    struct Signature {
        bool exists = false;
        unsigned long long device = 0, inode = 0;
        long long size = 0, modifiedNs = 0, changedNs = 0;
        bool operator==(const Signature&) const = default;
    };

    Signature Current() const;
    void WatchPaths();
    void SomethingChanged();
    void Settled();

    const std::string path_;
    const std::function<void()> onChange_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    QElapsedTimer pendingSince_;
    Signature seen_;
};

}  // namespace velko
