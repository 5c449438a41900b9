#pragma once
// The time a sound is meant for. While a playback timer's tick runs, everything the tick
// sends belongs to the moment the tick was due, not to the moment the code got round to
// sending it: the timer marks the tick's due time here, and the sound side stamps its
// events with StampTime() (plus its fixed latency). Outside a tick (mouse, keys, a tick
// that lets window events run) StampTime() is simply Now().
//
// One object, made by the program and handed to the timers, the event pump and the sound
// engine. Ticks run on the window thread; StampTime() asked from any other thread answers
// Now(), so a message sent from elsewhere never borrows a tick's time.
//
// TickSchedule is the arithmetic of a repeating timer: enabled (or given a new interval)
// at time t with interval I, its ticks are due at t+I, t+2I, ... whenever their callbacks
// actually run.

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace lyrabell {

class TickClock {
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;
    using NowFunction = std::function<TimePoint()>;

    // now: the monotonic clock to read (tests inject a manual one); steady_clock when empty.
    // It may be called from the audio thread.
    explicit TickClock(NowFunction now = {});
    TickClock(const TickClock&) = delete;
    TickClock& operator=(const TickClock&) = delete;

    TimePoint Now() const;
    // The running tick's due time on the thread running it, otherwise Now().
    TimePoint StampTime() const;
    // The due time of the tick running on the calling thread, if one runs and is not
    // suspended.
    std::optional<TimePoint> RunningTickDue() const;

    // Sets (a due time) or suspends (nullopt) the tick stamp for the scope's life and puts
    // back what was there before, so scopes nest: a tick that lets events run suspends its
    // stamp, another timer's tick inside that sets its own, and each end restores the one
    // outside it. A null clock makes the scope do nothing.
    class Scope {
    public:
        Scope(TickClock* clock, std::optional<TimePoint> due);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        TickClock* m_clock;
        std::optional<TimePoint> m_previous;
        std::thread::id m_previousThread;
    };

private:
    NowFunction m_now;
    mutable std::mutex m_mutex;
    std::optional<TimePoint> m_due;  // guarded by m_mutex
    std::thread::id m_tickThread;    // the thread m_due belongs to; guarded by m_mutex
};

class TickSchedule {
public:
    using TimePoint = TickClock::TimePoint;
    using Duration = std::chrono::nanoseconds;

    // The count starts again: the first tick is due at from + interval (interval > 0).
    void Restart(TimePoint from, Duration interval);
    TimePoint NextDue() const { return m_start + m_interval * (m_count + 1); }

    // The due time of the tick whose callback runs at now; the count moves on by one.
    // A callback that comes when the tick after it is due as well (more than an interval
    // late: the program was stalled) restarts the schedule from now, and now is its due
    // time: stamping it with the old due time would only put its notes in the past, and
    // firing the missed ticks back to back would rush the song. The ticks after it keep
    // their spacing from the moment the program could run again.
    TimePoint Take(TimePoint now);

private:
    TimePoint m_start{};
    Duration m_interval{1};
    int64_t m_count = 0;  // ticks taken since the start
};

}  // namespace lyrabell
