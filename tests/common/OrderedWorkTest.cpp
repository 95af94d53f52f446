#include "OrderedWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace velko {
namespace {

struct Record {
    std::vector<int> retired;  // on the owner's thread only
    std::atomic<int> running = 0;
    std::atomic<int> mostRunning = 0;
    std::atomic<int> ranElsewhere = 0;
};

// Runs for a while that differs from item to item, so that the items end in
// another order than they began.
class Spin final : public OrderedWork::Item {
public:
    Spin(Record& record, int number, std::thread::id owner) : record_(record), number_(number), owner_(owner) {}

    void Run() override {
        const int now = ++record_.running;
        for (int most = record_.mostRunning; now > most && !record_.mostRunning.compare_exchange_weak(most, now);) {
        }
        if (std::this_thread::get_id() != owner_) ++record_.ranElsewhere;
        volatile unsigned sum = 0;
        for (int i = 0; i < (number_ * 7919) % 50'000; ++i) sum = sum + static_cast<unsigned>(i);
        ran_ = true;
        --record_.running;
    }

    void Retire() override {
        EXPECT_TRUE(ran_) << number_;
        EXPECT_EQ(std::this_thread::get_id(), owner_);
        record_.retired.push_back(number_);
    }

private:
    Record& record_;
    const int number_;
    const std::thread::id owner_;
    bool ran_ = false;
};

struct Case {
    unsigned helpers;
    std::size_t capacity;
};

class OrderedWorkTest : public ::testing::TestWithParam<Case> {};

// Items and the owner's steps between them are retired in the order they were
// handed over, however the threads share them out; no more than capacity are
// ever under way.
TEST_P(OrderedWorkTest, RetiresInTheOrderHandedOver) {
    const Case c = GetParam();
    Record record;
    std::vector<int> expected;
    {
        OrderedWork work(c.helpers, c.capacity);
        for (int i = 0; i < 300; ++i) {
            if (i % 10 == 0) {
                work.Then([&record, i] { record.retired.push_back(-i); });
                expected.push_back(-i);
            }
            work.Submit(std::make_unique<Spin>(record, i, std::this_thread::get_id()));
            expected.push_back(i);
            EXPECT_LE(static_cast<std::size_t>(expected.size() - record.retired.size()), c.capacity);
        }
        work.Finish();
        EXPECT_EQ(record.retired, expected);
        work.Then([&record] { record.retired.push_back(1000); });
    }
    expected.push_back(1000);
    EXPECT_EQ(record.retired, expected) << "what is left is retired as the work ends";
    EXPECT_LE(record.mostRunning, static_cast<int>(c.helpers) + 1);
    if (c.helpers == 0) {
        EXPECT_EQ(record.ranElsewhere, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, OrderedWorkTest,
                         ::testing::Values(Case{0, 1}, Case{0, 8}, Case{1, 2}, Case{3, 4}, Case{3, 64}),
                         [](const auto& info) {
                             return std::to_string(info.param.helpers) + "helpers_capacity" +
                                    std::to_string(info.param.capacity);
                         });

}  // namespace
}  // namespace velko
