#pragma once
// Stand-ins for the two windows, recording what the run asks of them.

#include <functional>
#include <string>
#include <vector>

#include "JobObserver.h"
#include "ProgressView.h"
#include "ToolWindow.h"

namespace velko {

class FakeToolWindow final : public ToolWindow {
public:
    BackupSettings GatherSettings() override { return settings; }
    void ShowSettingsPlace(SettingsPlace place) override { places.push_back(place); }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void SetRunning(bool running) override { runningChanges.push_back(running); }
    std::uintptr_t WindowHandle() override { return 0x1234; }
    void SettingsSaved() override { ++saved; }

    BackupSettings settings;
    std::vector<SettingsPlace> places;
    std::vector<std::string> messages;
    std::vector<bool> runningChanges;
    int saved = 0;
};

class FakeProgressView final : public ProgressView {
public:
    void ShowProgress(bool title) override {
        shown = true;
        titleProgress = title;
        gaugeMax = 100;
        gaugePositions.clear();
    }
    void HideProgress() override { shown = false; ++hidden; }
    void ShowFileCount(int count) override { fileCount = count; }
    void SetGaugeMax(int maximum) override { gaugeMax = maximum; }
    void SetGaugePosition(int position) override { gaugePositions.push_back(position); }

    bool shown = false;
    bool titleProgress = false;
    int hidden = 0;
    int fileCount = -1;
    int gaugeMax = 100;
    std::vector<int> gaugePositions;
};

// Hands what the job reports to the log and the fake progress window, and
// counts the reports, so that a test can act at the n-th one as a user would
// between two of them.
class CountingObserver final : public JobObserver {
public:
    CountingObserver(LogSink& log, ProgressCounts& view) : log_(log), view_(view) {}

    void AddLine(const std::string& line) override {
        log_.AddLine(line);
        Reported();
    }
    void ShowFileCount(int count) override {
        view_.ShowFileCount(count);
        Reported();
    }
    void SetGaugeMax(int maximum) override {
        view_.SetGaugeMax(maximum);
        Reported();
    }
    void SetGaugePosition(int position) override {
        view_.SetGaugePosition(position);
        Reported();
    }

    std::function<void()> onReport;
    int reports = 0;

private:
    void Reported() {
        ++reports;
        if (onReport) onReport();
    }

    LogSink& log_;
    ProgressCounts& view_;
};

}  // namespace velko
