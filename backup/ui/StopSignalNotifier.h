#pragma once
// The stop signals (see StopSignals.h) as a Qt signal, heard by the window's
// event loop while a run goes on.

#include <QObject>

#include "StopSignals.h"

class QSocketNotifier;

namespace velko {

class StopSignalNotifier final : public QObject {
    Q_OBJECT
public:
    explicit StopSignalNotifier(QObject* parent = nullptr);

signals:
    void StopSignalled();

private:
    StopSignals stopSignals_;
    QSocketNotifier* notifier_;
};

}  // namespace velko
