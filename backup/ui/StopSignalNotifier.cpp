/*
 * Emits StopSignalled when the event loop finds the StopSignals read descriptor readable and Take
 * confirms a stop.
 */
#include "StopSignalNotifier.h"

#include <QSocketNotifier>

namespace velko {

StopSignalNotifier::StopSignalNotifier(QObject* parent)
    : QObject(parent), notifier_(new QSocketNotifier(stopSignals_.ReadFd(), QSocketNotifier::Read, this)) {
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        if (stopSignals_.Take()) emit StopSignalled();
    });
}

}  // namespace velko
