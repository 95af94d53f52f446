#pragma once
// Work shared out to helper threads and taken back in the order it was handed
// over. Each item runs on whichever thread is free first, the owner's among
// them while it has to wait; then it is retired on the owner's thread, in the
// order the items were submitted. Whatever an item reports is reported from
// its retirement, so that the reports come out as if the items had run one
// after another on the owner's thread.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace velko {

class OrderedWork {
public:
    class Item {
    public:
        virtual ~Item() = default;
        // Once, on any thread, possibly side by side with the items around it.
        virtual void Run() = 0;
        // Once, on the owner's thread, after Run and after every item
        // submitted before this one has been retired.
        virtual void Retire() = 0;
    };

    // helpers: threads besides the owner's (fewer where they cannot be
    // started); capacity: how many items may be submitted and not yet retired.
    OrderedWork(unsigned helpers, std::size_t capacity);
    // Retires what is left, then ends the helpers.
    ~OrderedWork();
    OrderedWork(const OrderedWork&) = delete;
    OrderedWork& operator=(const OrderedWork&) = delete;

    // Retires the items that are done; while capacity is reached, runs a
    // waiting item or waits for one to end. Then queues this one.
    void Submit(std::unique_ptr<Item> item);
    // A step for the owner's thread alone, taken after every item submitted
    // before it has been retired.
    void Then(std::function<void()> step);
    // Retires every item submitted, running those no helper has taken.
    void Finish();

private:
    struct Slot {
        std::unique_ptr<Item> item;
        bool done = false;
    };

    void Help(std::stop_token stop);
    // Runs the next item no thread has taken; false when there is none.
    bool RunWaiting(std::unique_lock<std::mutex>& lock);
    // Retires items from the front while they are done.
    void RetireDone(std::unique_lock<std::mutex>& lock);

    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable_any waiting_;  // for helpers: an item to run, or the end
    std::condition_variable ended_;        // for the owner: an item has run
    // Submitted and not yet retired; slots_[taken_] is the next to run. A
    // deque keeps the slots in place while others come and go.
    std::deque<Slot> slots_;
    std::size_t taken_ = 0;
    std::vector<std::jthread> helpers_;  // last: they are stopped and joined first
};

// Threads besides the caller's for work that keeps the cores busy: one fewer
// than the cores, at most limit.
unsigned HelperThreads(unsigned limit);

}  // namespace velko
