#include "SettingsWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringList>
#include <QTabWidget>
#include <QToolButton>

#include "CheckListBox.h"
#include "Clock.h"
#include "DatePattern.h"
#include "Dialogs.h"
#include "ExclusionPattern.h"
#include "FolderPath.h"
#include "HandlerGuard.h"
#include "HelpViewer.h"
#include "ProgramFolders.h"
#include "ProgressWindow.h"
#include "SettingsStore.h"
#include "StringGrid.h"
#include "WindowStyle.h"

namespace velko {
namespace {

constexpr int kWeekdays = 7;
constexpr int kRows = 10;
constexpr int kExclusionRows = 20;

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

std::string FromQt(const QString& text) {
    return text.toStdString();
}

bool Within(const QWidget* control, const QWidget* under) {
    return under && (under == control || control->isAncestorOf(under));
}

// A dropped folder stays as named; a dropped file gives its folder. A path
// that cannot be looked at is taken as it is.
QString DroppedFolder(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) return path;
    return ToQt(WithTrailingSlash(FromQt(info.absolutePath())));
}

}  // namespace

TForm2::TForm2(const std::string& exeFolder, bool autoMode, const Clock& clock, Dialogs& dialogs,
               ArchiverBinding& archiver, TForm3& progress)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      clock_(clock),
      dialogs_(dialogs),
      run_(*this, progress, log_, archiver, clock, exeFolder, autoMode) {
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("起動日時設定"));
    setFont(ProportionalFont(16));
    setFixedSize(411, 319);
    CreateControls();
    ConnectHandlers();
    connect(&progress, &TForm3::AbortClicked, this, [this] {
        if (session_) session_->RequestStop();
    });
    connect(&jobThread_, &JobThread::LineAdded, this,
            [this](const QByteArray& line) { log_.AddLine(line.toStdString()); });
    connect(&jobThread_, &JobThread::FileCountShown, &progress, &TForm3::ShowFileCount);
    connect(&jobThread_, &JobThread::GaugeMaxSet, &progress, &TForm3::SetGaugeMax);
    connect(&jobThread_, &JobThread::GaugePositionSet, &progress, &TForm3::SetGaugePosition);
    connect(&jobThread_, &JobThread::Finished, this, &TForm2::EndRun);
    CentreOnScreen(*this);
    FormCreate();
}

TForm2::~TForm2() {
    if (!session_) return;
    session_->RequestStop();
    const bool done = jobThread_.Wait();
    // The job's last lines are still queued for this window.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    GuardHandler(dialogs_, [&] { run_.EndRun(std::move(*session_), done); });
}

void TForm2::FormCreate() {
    SettingsChanged = false;
    // Dropped files all land on the window itself, which looks at what lies
    // under the pointer; no control takes them as text of its own.
    for (QWidget* child : findChildren<QWidget*>()) child->setAcceptDrops(false);
    setAcceptDrops(true);
    TimerTimer();
    ShowSettings(ReadToolSettings(run_.SettingsPath()));
    if (run_.PrepareLog()) {
        LblLhaVer->setText(ToQt(run_.RecordArchiver()));
        LblLhaVer->adjustSize();
        SettingsChanged = false;
    }
    ShowLog();
}

// The log so far, then every line as the run adds it.
void TForm2::ShowLog() {
    QStringList lines;
    for (const std::string& line : log_.Lines()) lines << ToQt(line);
    MemoLog->setPlainText(lines.join(QLatin1Char('\n')));
    MemoLog->moveCursor(QTextCursor::End);
    log_.SetListener([this](const std::string& line) { MemoLog->appendPlainText(ToQt(line)); });
}

void TForm2::ShowSettings(const BackupSettings& settings) {
    for (int day = 0; day < kWeekdays; ++day) {
        ListWeek->SetChecked(day, settings.BackupDays[day]);
        ListDel->SetChecked(day, settings.DeleteDays[day]);
    }
    ChkTime1->setChecked(settings.FixedTimes);
    ChkTime2->setChecked(!ChkTime1->isChecked());
    for (int row = 0; row < kRows; ++row) GridTime->SetCell(row, ToQt(settings.Times[row]));
    SpinSatH->setValue(settings.PeriodicHour);
    SpinSatM->setValue(settings.PeriodicMinute);
    SpinSpan->setValue(settings.PeriodicSpan);
    ChkCatchUp->setChecked(settings.CatchUp);
    ChkLha->setChecked(settings.UseArchive);
    ChkLink->setChecked(settings.ShareUnchanged);
    ChkDel->setChecked(settings.DeleteEnabled);
    SpinDel->setValue(settings.DeleteKeep);
    (settings.DeleteInMonths ? RdoDelM : RdoDelD)->setChecked(true);
    ChkKill->setChecked(settings.ForceDeleteEnabled);
    SpinKill->setValue(settings.ForceDeleteKeep);
    (settings.ForceDeleteInMonths ? RdoKillM : RdoKillD)->setChecked(true);
    EditTo->setText(ToQt(settings.Destination));
    for (int row = 0; row < kRows; ++row) EditFrom->SetCell(row, ToQt(settings.Sources[row]));
    for (int row = 0; row < kExclusionRows; ++row) GridExclude->SetCell(row, ToQt(settings.Exclusions[row]));
}

BackupSettings TForm2::GatherSettings() {
    BackupSettings settings;
    for (int day = 0; day < kWeekdays; ++day) {
        settings.BackupDays[day] = ListWeek->Checked(day);
        settings.DeleteDays[day] = ListDel->Checked(day);
    }
    settings.FixedTimes = ChkTime1->isChecked();
    for (int row = 0; row < kRows; ++row) settings.Times[row] = FromQt(GridTime->Cell(row));
    settings.PeriodicHour = SpinSatH->value();
    settings.PeriodicMinute = SpinSatM->value();
    settings.PeriodicSpan = SpinSpan->value();
    settings.CatchUp = ChkCatchUp->isChecked();
    settings.UseArchive = ChkLha->isChecked();
    settings.ShareUnchanged = ChkLink->isChecked();
    settings.DeleteEnabled = ChkDel->isChecked();
    settings.DeleteKeep = SpinDel->value();
    settings.DeleteInMonths = RdoDelM->isChecked();
    settings.ForceDeleteEnabled = ChkKill->isChecked();
    settings.ForceDeleteKeep = SpinKill->value();
    settings.ForceDeleteInMonths = RdoKillM->isChecked();
    settings.Destination = FromQt(EditTo->text());
    for (int row = 0; row < kRows; ++row) settings.Sources[row] = FromQt(EditFrom->Cell(row));
    for (int row = 0; row < kExclusionRows; ++row) settings.Exclusions[row] = FromQt(GridExclude->Cell(row));
    return settings;
}

void TForm2::ShowSettingsPlace(SettingsPlace place) {
    switch (place) {
        case SettingsPlace::TimeGrid:
            Page->setCurrentWidget(SheetTime);
            GridTime->setFocus();
            break;
        case SettingsPlace::Destination:
            Page->setCurrentWidget(SheetPath);
            EditTo->setFocus();
            break;
        case SettingsPlace::SourceGrid:
            Page->setCurrentWidget(SheetPath);
            EditFrom->setFocus();
            break;
        case SettingsPlace::ExclusionGrid:
            Page->setCurrentWidget(SheetExclude);
            GridExclude->setFocus();
            break;
    }
}

void TForm2::ShowMessage(const std::string& text) {
    dialogs_.ShowMessage(ToQt(text));
}

// The clock goes on ticking; only what could start a second run or end the
// program meanwhile is locked.
void TForm2::SetRunning(bool running) {
    for (QWidget* control : std::initializer_list<QWidget*>{Page, BtnExec, BtnSet, SpeedButton1})
        control->setEnabled(!running);
}

std::uintptr_t TForm2::WindowHandle() {
    return static_cast<std::uintptr_t>(winId());
}

void TForm2::SettingsSaved() {
    SettingsChanged = false;
}

void TForm2::BtnExecClick(QObject* sender) {
    if (session_) return;
    // From the START line on: a signal during the check and the save is
    // heard as soon as the job runs.
    stopSignals_ = std::make_unique<StopSignalNotifier>();
    stoppedBySignal_ = false;
    connect(stopSignals_.get(), &StopSignalNotifier::StopSignalled, this, [this] {
        stoppedBySignal_ = true;
        if (session_) session_->RequestStop();
    });
    GuardHandler(dialogs_, [&] {
        session_ = run_.BeginRun(sender == nullptr);
        if (session_) jobThread_.Start(run_.MakeJob(*session_, jobThread_.Observer()));
    });
    if (session_) return;
    stopSignals_.reset();
    emit RunFinished(static_cast<int>(RunOutcome::Refused));
}

void TForm2::EndRun(bool done) {
    RunOutcome outcome = RunOutcome::Failed;
    GuardHandler(dialogs_, [&] { outcome = run_.EndRun(std::move(*session_), done); });
    session_.reset();
    stopSignals_.reset();
    emit RunFinished(static_cast<int>(outcome));
    // A run stopped from outside ends the program too, as the signal would
    // have; the unattended run ends with its outcome anyway.
    if (stoppedBySignal_ && !run_.AutoMode) QCoreApplication::exit(static_cast<int>(RunOutcome::Failed));
    if (closeWhenEnded_) close();
}

void TForm2::closeEvent(QCloseEvent* event) {
    if (!session_) {
        event->accept();
        return;
    }
    session_->RequestStop();
    closeWhenEnded_ = true;
    event->ignore();
}

void TForm2::BtnSetClick() {
    GuardHandler(dialogs_, [this] { run_.ValidateAndSave(clock_.Now()); });
}

void TForm2::BtnHelpClick() {
    GuardHandler(dialogs_, [this] { ShowHelpContents(HelpFile(), this); });
}

void TForm2::BtnVerClick() {
    dialogs_.ShowMessage(QStringList{QStringLiteral("VelkoBackup ver0.80a"), QString(),
                                     QStringLiteral("NAME: Darnef"), QStringLiteral("DATE: 01/05/23")}
                             .join(QLatin1Char('\n')));
}

// Exit: asks to save changed settings, except in the unattended run; the
// window stays when the answer is yes and the settings do not pass the check.
void TForm2::SpeedButton1Click() {
    GuardHandler(dialogs_, [this] {
        if (SettingsChanged && !run_.AutoMode &&
            dialogs_.Confirm(QStringLiteral("確認"), QStringLiteral("設定が変更されてます。保存しますか?"),
                             QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)")) &&
            !run_.ValidateAndSave(clock_.Now()))
            return;
        close();
    });
}

// Minimises the whole program: every window it shows.
void TForm2::SpeedButton2Click() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) window->showMinimized();
}

void TForm2::TimerTimer() {
    LblTime->setText(ToQt(FormatDateTime("mm/dd hh:nn:ss", clock_.Now())));
    LblTime->adjustSize();
}

void TForm2::ListWeekClickCheck() {
    SettingsChanged = true;
}

void TForm2::GridTimeSetEditText() {
    SettingsChanged = true;
}

// The two mode boxes always show opposite states; the change made here comes
// back through the other box's handler, which then finds nothing to change.
void TForm2::ChkTime1Click() {
    ChkTime2->setChecked(!ChkTime1->isChecked());
    SettingsChanged = true;
}

void TForm2::ChkTime2Click() {
    ChkTime1->setChecked(!ChkTime2->isChecked());
    SettingsChanged = true;
}

// Sharing unchanged files concerns copies only: in archive mode the box is
// greyed out but keeps its mark, which is saved as it is.
void TForm2::ChkLhaClick() {
    ChkLink->setEnabled(!ChkLha->isChecked());
}

void TForm2::RdoDelDClick() {
    LblDel->setText(RdoDelD->isChecked() ? QStringLiteral("日保持") : QStringLiteral("月保持"));
    SettingsChanged = true;
}

void TForm2::RdoKillDClick() {
    LblKill->setText(RdoKillD->isChecked() ? QStringLiteral("日保持") : QStringLiteral("月保持"));
    SettingsChanged = true;
}

void TForm2::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TForm2::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TForm2::dropEvent(QDropEvent* event) {
    const QPoint at = event->position().toPoint();
    const QWidget* under = childAt(at);
    const QList<QUrl> urls = event->mimeData()->urls();
    GuardHandler(dialogs_, [&] { DropFiles(under, at, urls); });
    event->acceptProposedAction();
}

// The control under the pointer decides: the destination takes the first
// item, the source list fills its rows from the first empty one on, over
// whatever the following rows hold, and stops after the last row. The
// exclusion list takes each item as the pattern of exactly that path, into
// the row under the pointer (the first empty one below the last row) and the
// rows after it. A drop anywhere else changes nothing. Only the destination's
// and the exclusions' changes count as a change of the settings: the source
// list reports the user's typing only.
void TForm2::DropFiles(const QWidget* under, QPoint at, const QList<QUrl>& urls) {
    if (Within(GridExclude, under)) {
        int row = GridExclude->rowAt(GridExclude->viewport()->mapFrom(this, at).y());
        if (row < 0) {
            row = 0;
            while (row < kExclusionRows && !GridExclude->Cell(row).isEmpty()) ++row;
        }
        for (const QUrl& url : urls) {
            if (!url.isLocalFile() || row == kExclusionRows) continue;
            // A link is no folder to the walks, whatever it points to.
            const QFileInfo info(url.toLocalFile());
            const bool isFolder = info.isDir() && !info.isSymLink();
            GridExclude->SetCell(row++, ToQt(PatternForPath(FromQt(info.absoluteFilePath()), isFolder)));
            SettingsChanged = true;
        }
        return;
    }
    QStringList paths;
    for (const QUrl& url : urls)
        if (url.isLocalFile()) paths << DroppedFolder(url.toLocalFile());
    if (paths.isEmpty()) return;

    if (Within(EditTo, under)) {
        EditTo->setText(paths.first());
    } else if (Within(EditFrom, under)) {
        int row = 0;
        while (row < kRows && !EditFrom->Cell(row).isEmpty()) ++row;
        for (const QString& path : paths) {
            if (row == kRows) break;
            EditFrom->SetCell(row++, path);
        }
    }
}

QString TForm2::HelpFile() const {
    return ToQt(FindHelpFile(run_.ExeFolder, "Velkobackup.HLP"));
}

}  // namespace velko
