#pragma once
// The backup tool's main window: every setting in a control of its own, the
// clock, the archiver's version, the run log and six buttons. It owns the run
// state (a BackupRun) and forwards runs, checks and the log to it; the
// controls are the only place that holds the settings between loading and
// saving.

#include <memory>
#include <optional>
#include <string>

#include <QList>
#include <QPoint>
#include <QUrl>
#include <QWidget>

#include "BackupRun.h"
#include "JobThread.h"
#include "RunLog.h"
#include "StopSignalNotifier.h"
#include "ToolWindow.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolButton;

namespace velko {

class ArchiverBinding;
class CheckListBox;
class Clock;
class Dialogs;
class StringGrid;
class TForm3;

class TForm2 final : public QWidget, public ToolWindow {
    Q_OBJECT
public:
    // Builds the window and runs its start sequence: loads the settings file
    // beside the program, prepares and loads the run log, records the archiver.
    TForm2(const std::string& exeFolder, bool autoMode, const Clock& clock, Dialogs& dialogs,
           ArchiverBinding& archiver, TForm3& progress);
    // A run still going is stopped, waited for and ended: its block is logged.
    ~TForm2() override;

    void ShowSettings(const BackupSettings& settings);

    // ToolWindow
    BackupSettings GatherSettings() override;
    void ShowSettingsPlace(SettingsPlace place) override;
    void ShowMessage(const std::string& text) override;
    void SetRunning(bool running) override;
    std::uintptr_t WindowHandle() override;
    void SettingsSaved() override;

    // The buttons. A null sender is the unattended run. A run goes on after
    // BtnExecClick has returned; RunFinished tells its end.
    void BtnExecClick(QObject* sender);
    void BtnSetClick();
    void BtnHelpClick();
    void BtnVerClick();
    void SpeedButton1Click();
    void SpeedButton2Click();

    BackupRun& Run() { return run_; }
    const RunLog& Log() const { return log_; }
    // The run going on, if any: the abort button, a close request and the
    // stop signals all end it through its session.
    RunSession* Session() { return session_ ? &*session_ : nullptr; }

    bool SettingsChanged = false;

signals:
    // A run started by BtnExecClick has ended, or was refused; the outcome
    // (a RunOutcome) is what an unattended run exits with.
    void RunFinished(int outcome);

protected:
    // A close request during a run stops the run; the window closes once the
    // run has ended.
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Layout, in SettingsWindowLayout.cpp.
    void CreateControls();
    void CreateTopStrip();
    void CreateSheetTime(QWidget* sheet);
    void CreateSheetPath(QWidget* sheet);
    void CreateSheetArc(QWidget* sheet);
    void CreateSheetExclude(QWidget* sheet);
    void CreateSheetLog(QWidget* sheet);
    void ConnectHandlers();

    void FormCreate();
    void ShowLog();
    void TimerTimer();
    void ListWeekClickCheck();
    void GridTimeSetEditText();
    void ChkTime1Click();
    void ChkTime2Click();
    void ChkLhaClick();
    void RdoDelDClick();
    void RdoKillDClick();
    void DropFiles(const QWidget* target, QPoint at, const QList<QUrl>& urls);
    QString HelpFile() const;

    void EndRun(bool done);

    const Clock& clock_;
    Dialogs& dialogs_;
    RunLog log_;
    BackupRun run_;
    std::optional<RunSession> session_;
    JobThread jobThread_;  // after session_: gone before the stop request its job watches
    // While a run goes on: SIGTERM, SIGINT and SIGHUP stop it instead of the program.
    std::unique_ptr<StopSignalNotifier> stopSignals_;
    bool stoppedBySignal_ = false;
    bool closeWhenEnded_ = false;

    QLabel* LblTime;
    QToolButton* BtnSet;
    QToolButton* BtnExec;
    QToolButton* BtnHelp;
    QToolButton* BtnVer;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton2;
    QTabWidget* Page;
    QWidget* SheetTime;
    QWidget* SheetPath;
    QWidget* SheetArc;
    QWidget* SheetExclude;
    QWidget* SheetLOG;
    QTimer* Timer;

    CheckListBox* ListWeek;
    CheckListBox* ListDel;
    QCheckBox* ChkTime1;
    StringGrid* GridTime;
    QCheckBox* ChkTime2;
    QSpinBox* SpinSatH;
    QSpinBox* SpinSatM;
    QSpinBox* SpinSpan;
    QCheckBox* ChkCatchUp;

    QLineEdit* EditTo;
    StringGrid* EditFrom;

    QCheckBox* ChkLha;
    QLabel* LblLhaVer;
    QCheckBox* ChkLink;
    QCheckBox* ChkDel;
    QRadioButton* RdoDelD;
    QRadioButton* RdoDelM;
    QSpinBox* SpinDel;
    QLabel* LblDel;
    QCheckBox* ChkKill;
    QRadioButton* RdoKillD;
    QRadioButton* RdoKillM;
    QSpinBox* SpinKill;
    QLabel* LblKill;

    StringGrid* GridExclude;

    QPlainTextEdit* MemoLog;
};

}  // namespace velko
