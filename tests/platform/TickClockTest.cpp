// Due times of playback ticks: the schedule's arithmetic, the tick clock's stamp, the Qt
// timers that mark it and the event pump that suspends it. Every clock here is a manual
// one; the Qt timers only wake up, their due times come from the manual clock.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "platform/QtTimers.h"
#include "platform/TickClock.h"

namespace lyrabell {
namespace {

using namespace std::chrono_literals;
using TimePoint = TickClock::TimePoint;

TimePoint At(std::chrono::milliseconds ms) { return TimePoint(ms); }

struct ManualClock {
    TimePoint now = At(1000ms);
    TickClock ticks{[this] { return now; }};
};

TEST(TickSchedule, TicksAreDueAtWholeIntervalsFromTheStartWhenTheyRun) {
    TickSchedule schedule;
    schedule.Restart(At(1000ms), 100ms);
    EXPECT_EQ(schedule.NextDue(), At(1100ms));
    // On time, a little late, late by most of an interval: each gets its own due time.
    EXPECT_EQ(schedule.Take(At(1100ms)), At(1100ms));
    EXPECT_EQ(schedule.Take(At(1203ms)), At(1200ms));
    EXPECT_EQ(schedule.Take(At(1399ms)), At(1300ms));
    EXPECT_EQ(schedule.NextDue(), At(1400ms));

    // A new interval (or enabling again) counts from its own moment.
    schedule.Restart(At(1410ms), 50ms);
    EXPECT_EQ(schedule.Take(At(1461ms)), At(1460ms));
    EXPECT_EQ(schedule.Take(At(1510ms)), At(1510ms));
}

TEST(TickSchedule, ACallbackMoreThanAnIntervalLateRestartsFromItself) {
    TickSchedule schedule;
    schedule.Restart(At(0ms), 100ms);
    EXPECT_EQ(schedule.Take(At(100ms)), At(100ms));
    // Due at 200, the next one (300) has passed too: this tick is due now, and the
    // following ones are spaced from it.
    EXPECT_EQ(schedule.Take(At(300ms)), At(300ms));
    EXPECT_EQ(schedule.NextDue(), At(400ms));
    EXPECT_EQ(schedule.Take(At(750ms)), At(750ms));
    EXPECT_EQ(schedule.Take(At(851ms)), At(850ms));
}

TEST(TickClock, StampIsTheRunningTicksDueTimeAndScopesNest) {
    ManualClock clock;
    TickClock& ticks = clock.ticks;
    EXPECT_EQ(ticks.StampTime(), At(1000ms));
    EXPECT_FALSE(ticks.RunningTickDue());
    {
        TickClock::Scope tick(&ticks, At(990ms));
        EXPECT_EQ(ticks.StampTime(), At(990ms));
        {
            TickClock::Scope suspended(&ticks, std::nullopt);
            clock.now = At(1004ms);
            EXPECT_EQ(ticks.StampTime(), At(1004ms));
            {
                TickClock::Scope inner(&ticks, At(1002ms));
                EXPECT_EQ(ticks.StampTime(), At(1002ms));
            }
            EXPECT_EQ(ticks.StampTime(), At(1004ms));
        }
        EXPECT_EQ(ticks.StampTime(), At(990ms));
        // Another thread sending meanwhile is not part of the tick.
        TimePoint seen{};
        std::thread([&] { seen = ticks.StampTime(); }).join();
        EXPECT_EQ(seen, At(1004ms));
    }
    EXPECT_EQ(ticks.StampTime(), At(1004ms));
}

// The real Qt timer on a manual clock: each tick moves the manual clock on, so the timer's
// next wake-up is due at once and the due time each tick sees is decided by the manual
// clock alone.
TEST(QtTimers, EachTickCarriesItsDueTimeAndRestartsCountFromTheTick) {
    ManualClock clock;
    QtTimerFactory factory(&clock.ticks);
    auto timer = factory.CreateTimer("Rythm", 0);

    // Callback times, one per tick (ms), and what each tick does after recording.
    const std::vector<int> callbackAt = {1107, 1212, 1331, 1352};
    std::vector<std::optional<TimePoint>> seen;
    timer->OnTick = [&] {
        seen.push_back(clock.ticks.RunningTickDue());
        const size_t n = seen.size();
        if (n == 3) timer->SetInterval(40);  // counts from this tick's due time
        if (n < callbackAt.size())
            clock.now = At(std::chrono::milliseconds(callbackAt[n]));
        else
            timer->SetEnabled(false);
    };
    timer->SetInterval(100);
    timer->SetEnabled(true);  // outside a tick: from now, 1000
    clock.now = At(std::chrono::milliseconds(callbackAt[0]));
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == callbackAt.size(); }, 10000));

    // 1107 -> due 1100; 1212 -> 1200; 1331 is past 1300 and 1400 is not: due 1300;
    // the new interval counts from 1300, so 1352 -> due 1340.
    const std::vector<TimePoint> expected = {At(1100ms), At(1200ms), At(1300ms), At(1340ms)};
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_TRUE(seen[i]) << "tick " << i;
        EXPECT_EQ(*seen[i], expected[i]) << "tick " << i;
    }
    EXPECT_FALSE(timer->Enabled());
    EXPECT_FALSE(clock.ticks.RunningTickDue());
    EXPECT_EQ(clock.ticks.StampTime(), clock.now);
}

TEST(QtTimers, ATickIsNotReenteredWhileItLetsEventsRun) {
    ManualClock clock;
    QtTimerFactory factory(&clock.ticks);
    QtEventPump pump(&clock.ticks);
    auto timer = factory.CreateTimer("Melody", 10);
    int depth = 0, maxDepth = 0, ticks = 0;
    timer->OnTick = [&] {
        ++ticks;
        maxDepth = std::max(maxDepth, ++depth);
        // Every due time has passed: a timer armed during the tick would fire in here.
        clock.now += 50ms;
        timer->SetInterval(10);
        for (int i = 0; i < 20; ++i) pump.LetEventsRun();
        --depth;
        if (ticks == 3) timer->SetEnabled(false);
    };
    timer->SetEnabled(true);
    clock.now += 10ms;
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks == 3; }, 10000));
    EXPECT_EQ(maxDepth, 1);
}

TEST(QtEventPump, InputHandledWhileATickLetsEventsRunIsStampedNow) {
    ManualClock clock;
    QtEventPump pump(&clock.ticks);
    std::optional<TimePoint> stampInside;
    {
        TickClock::Scope tick(&clock.ticks, At(990ms));
        // A key press waiting in the queue, handled when the tick lets events run.
        QTimer::singleShot(0, [&] { stampInside = clock.ticks.StampTime(); });
        clock.now = At(1003ms);
        for (int i = 0; i < 10 && !stampInside; ++i) pump.LetEventsRun();
        EXPECT_EQ(clock.ticks.StampTime(), At(990ms));  // the tick's stamp is back
    }
    ASSERT_TRUE(stampInside);
    EXPECT_EQ(*stampInside, At(1003ms));
}

}  // namespace
}  // namespace lyrabell
