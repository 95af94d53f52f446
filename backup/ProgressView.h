#pragma once

namespace velko {

// The counts a copy run shows while it works.
class ProgressCounts {
public:
    virtual ~ProgressCounts() = default;
    virtual void ShowFileCount(int fileCount) = 0;
    virtual void SetGaugeMax(int maximum) = 0;
    // Positions above the maximum show as the maximum.
    virtual void SetGaugePosition(int position) = 0;
};

// The progress window of a copy run.
class ProgressView : public ProgressCounts {
public:
    // Resets the gauge to 0 of 100, notes the moment, starts the timer and shows
    // the window; with titleProgress the timer also puts the percentage into the
    // application title.
    virtual void ShowProgress(bool titleProgress) = 0;
    // Stops the timer and hides the window; the title is not changed back.
    virtual void HideProgress() = 0;
};

}  // namespace velko
