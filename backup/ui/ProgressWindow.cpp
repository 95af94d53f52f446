#include "ProgressWindow.h"

#include <algorithm>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "Clock.h"
#include "DatePattern.h"
#include "WindowStyle.h"

namespace velko {
namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(ProportionalFont(16, true));
    label->setGeometry(geometry);
    return label;
}

// The labels grow with their text, as wide as a count or a time needs.
void SetLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
}

}  // namespace

TForm3::TForm3(const Clock& clock)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      clock_(clock) {
    setObjectName(QStringLiteral("TForm3"));
    setWindowTitle(QStringLiteral("Backup 処理中"));
    setFont(ProportionalFont(16));
    setFixedSize(349, 124);
    // A window of the run, not of the program: closing it never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    MakeLabel(this, "Label1", QStringLiteral("総ファイル数"), QRect(24, 8, 92, 16));
    LblFileAll = MakeLabel(this, "LblFileAll", QStringLiteral("初期化中"), QRect(128, 8, 68, 16));
    MakeLabel(this, "Label2", QStringLiteral("経過時間"), QRect(24, 32, 68, 16));
    LblTimeAll = MakeLabel(this, "LblTimeAll", QStringLiteral("初期化中"), QRect(128, 32, 68, 16));

    Gauge = new QProgressBar(this);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setGeometry(8, 56, 337, 25);
    Gauge->setTextVisible(true);
    Gauge->setAlignment(Qt::AlignCenter);
    QPalette blue = Gauge->palette();
    blue.setColor(QPalette::Highlight, Qt::blue);
    Gauge->setPalette(blue);
    ShowGauge();

    BitBtn1 = new QPushButton(QStringLiteral("中断"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(136, 96, 75, 25);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm3::BitBtn1Click);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, &TForm3::TimerTimer);

    CentreOnScreen(*this);
}

void TForm3::ShowProgress(bool titleProgress) {
    TitleProgress = titleProgress;
    gaugeMax_ = 100;
    gaugePosition_ = 0;
    ShowGauge();
    ShownAt = clock_.Now();
    Timer->start();
    // An unattended run has minimised the program; its progress shows in the
    // title of the task-bar entry, not in a window popping up.
    if (TitleProgress)
        showMinimized();
    else
        show();
}

void TForm3::HideProgress() {
    Timer->stop();
    hide();
}

void TForm3::ShowFileCount(int fileCount) {
    SetLabelText(LblFileAll, QString::number(fileCount));
}

void TForm3::SetGaugeMax(int maximum) {
    gaugeMax_ = std::max(maximum, 0);
    gaugePosition_ = std::min(gaugePosition_, gaugeMax_);
    ShowGauge();
}

void TForm3::SetGaugePosition(int position) {
    gaugePosition_ = std::clamp(position, 0, gaugeMax_);
    ShowGauge();
}

// A bar whose maximum is 0 would turn into a busy indicator: it shows an empty
// range of one step instead.
void TForm3::ShowGauge() {
    Gauge->setRange(0, std::max(gaugeMax_, 1));
    Gauge->setValue(gaugePosition_);
}

void TForm3::TimerTimer() {
    if (TitleProgress) {
        const int percent =
            gaugeMax_ > 0 ? static_cast<int>(static_cast<long long>(gaugePosition_) * 100 / gaugeMax_) : 0;
        SetApplicationTitle(QStringLiteral("VelkoBackup %1%").arg(percent));
    }
    SetLabelText(LblTimeAll, QString::fromStdString(FormatDateTime("hh:nn:ss", clock_.Now() - ShownAt)));
}

// The walk sees the request before its next entry; the timer runs on until the
// run hides the window for good.
void TForm3::BitBtn1Click() {
    emit AbortClicked();
    close();
}

}  // namespace velko
