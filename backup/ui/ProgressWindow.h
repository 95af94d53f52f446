#pragma once
// The progress window of a copy run: the file count, the time since it was
// shown, the gauge and the abort button. In an unattended run its timer also
// puts the percentage into the application title, which is what the
// minimised program shows.

#include <QWidget>

#include "DateTime.h"
#include "ProgressView.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace velko {

class Clock;

class TForm3 final : public QWidget, public ProgressView {
    Q_OBJECT
public:
    explicit TForm3(const Clock& clock);

    void ShowProgress(bool titleProgress) override;
    void HideProgress() override;
    void ShowFileCount(int fileCount) override;
    void SetGaugeMax(int maximum) override;
    void SetGaugePosition(int position) override;

    void TimerTimer();
    void BitBtn1Click();

    bool TitleProgress = false;
    DateTime ShownAt = 0;

signals:
    // The abort button was pressed: the window stops its run.
    void AbortClicked();

private:
    void ShowGauge();

    const Clock& clock_;
    QLabel* LblFileAll;
    QLabel* LblTimeAll;
    QProgressBar* Gauge;
    QPushButton* BitBtn1;
    QTimer* Timer;
    int gaugeMax_ = 100;
    int gaugePosition_ = 0;
};

}  // namespace velko
