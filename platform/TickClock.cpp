/*
 * Keeps the running tick's due time together with the thread it belongs to, and computes when a
 * repeating timer's ticks are due. A Scope swaps both values under the mutex and puts the former
 * pair back when it ends, so scopes must end in reverse order of their start.
 */
#include "platform/TickClock.h"

namespace lyrabell {

TickClock::TickClock(NowFunction now) : m_now(std::move(now)) {
    if (!m_now) m_now = [] { return Clock::now(); };
}

TickClock::TimePoint TickClock::Now() const { return m_now(); }

std::optional<TickClock::TimePoint> TickClock::RunningTickDue() const {
    std::lock_guard lock(m_mutex);
    if (m_due && m_tickThread == std::this_thread::get_id()) return m_due;
    return std::nullopt;
}

TickClock::TimePoint TickClock::StampTime() const {
    if (auto due = RunningTickDue()) return *due;
    return Now();
}

TickClock::Scope::Scope(TickClock* clock, std::optional<TimePoint> due) : m_clock(clock) {
    if (!m_clock) return;
    std::lock_guard lock(m_clock->m_mutex);
    m_previous = m_clock->m_due;
    m_previousThread = m_clock->m_tickThread;
    m_clock->m_due = due;
    m_clock->m_tickThread = std::this_thread::get_id();
}

TickClock::Scope::~Scope() {
    if (!m_clock) return;
    std::lock_guard lock(m_clock->m_mutex);
    m_clock->m_due = m_previous;
    m_clock->m_tickThread = m_previousThread;
}

void TickSchedule::Restart(TimePoint from, Duration interval) {
    m_start = from;
    m_interval = interval > Duration::zero() ? interval : Duration(1);
    m_count = 0;
}

TickSchedule::TimePoint TickSchedule::Take(TimePoint now) {
    const TimePoint due = NextDue();
    // With interval 10 from 0, the first call at 19 returns 10, but at 20 it returns 20 and the
    // next tick is due at 30.
    if (now >= due + m_interval) {
        m_start = now;
        m_count = 0;
        return now;
    }
    ++m_count;
    return due;
}

}  // namespace lyrabell
