/*
 * Runs submitted items on helper threads or the owner's thread and retires them in submission
 * order on the owner's thread. One mutex guards a deque of slots: taken_ counts front slots some
 * thread has claimed, done marks those whose Run returned, and retirement pops done slots from the
 * front only. Helpers sleep on waiting_ for an unclaimed slot; the owner sleeps on ended_.
 */
#include "OrderedWork.h"

#include <algorithm>
#include <system_error>

namespace velko {
namespace {

class OwnersStep final : public OrderedWork::Item {
public:
    explicit OwnersStep(std::function<void()> step) : step_(std::move(step)) {}
    void Run() override {}
    // Run does nothing, so the step runs at retirement, on the owner's thread and in order.
    void Retire() override { step_(); }

private:
    std::function<void()> step_;
};

}  // namespace

OrderedWork::OrderedWork(unsigned helpers, std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {
    for (unsigned i = 0; i < helpers; ++i) {
        try {
            helpers_.emplace_back([this](std::stop_token stop) { Help(stop); });
        } catch (const std::system_error&) {
            break;  // fewer helpers only take longer
        }
    }
}

OrderedWork::~OrderedWork() {
    Finish();
}

void OrderedWork::Submit(std::unique_ptr<Item> item) {
    std::unique_lock lock(mutex_);
    RetireDone(lock);
    // While full, the owner runs an unclaimed item itself and sleeps only when every slot is
    // claimed.
    while (slots_.size() >= capacity_) {
        if (!RunWaiting(lock)) ended_.wait(lock);
        RetireDone(lock);
    }
    slots_.push_back({std::move(item)});
    lock.unlock();
    waiting_.notify_one();
}

void OrderedWork::Then(std::function<void()> step) {
    Submit(std::make_unique<OwnersStep>(std::move(step)));
}

void OrderedWork::Finish() {
    std::unique_lock lock(mutex_);
    for (RetireDone(lock); !slots_.empty(); RetireDone(lock)) {
        if (!RunWaiting(lock)) ended_.wait(lock);
    }
}

void OrderedWork::Help(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (waiting_.wait(lock, stop, [this] { return taken_ < slots_.size(); })) RunWaiting(lock);
}

bool OrderedWork::RunWaiting(std::unique_lock<std::mutex>& lock) {
    if (taken_ == slots_.size()) return false;
    // The reference survives unlocking: deque push_back and pop_front move no other element, and
    // this slot cannot be popped before done is set.
    Slot& slot = slots_[taken_++];
    lock.unlock();
    slot.item->Run();
    lock.lock();
    slot.done = true;
    ended_.notify_one();
    return true;
}

void OrderedWork::RetireDone(std::unique_lock<std::mutex>& lock) {
    while (!slots_.empty() && slots_.front().done) {
        const std::unique_ptr<Item> item = std::move(slots_.front().item);
        slots_.pop_front();
        // Popping the front shifts every index down by one, so taken_ follows it.
        --taken_;
        lock.unlock();
        item->Retire();
        lock.lock();
    }
}

unsigned HelperThreads(unsigned limit) {
    const unsigned cores = std::max(std::thread::hardware_concurrency(), 1u);
    // On one core this gives no helpers.
    return std::min(cores - 1, limit);
}

}  // namespace velko
