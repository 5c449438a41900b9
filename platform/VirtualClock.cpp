/*
 * Runs timers on a counter of milliseconds that moves only while ticks are fired or time is
 * advanced. Each timer holds its own next due time and enters itself in the clock's list; NextDue
 * picks the earliest and Fire moves the time there before calling it. Timers belong to whoever
 * created them, while the clock holds plain pointers, so a timer must be destroyed before its
 * clock.
 */
#include "platform/VirtualClock.h"

#include <algorithm>

namespace lyrabell {

class VirtualClock::VirtualTimer : public Timer {
public:
    VirtualTimer(VirtualClock& clock, std::string name, int32_t interval)
        : m_clock(clock), m_name(std::move(name)), m_interval(interval) {}
    ~VirtualTimer() override {
        auto& list = m_clock.m_timers;
        // Without this the clock's list would keep a dangling pointer that NextDue reads.
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }

    const std::string& Name() const override { return m_name; }
    bool Enabled() const override { return m_enabled; }
    int32_t Interval() const override { return m_interval; }

    void SetEnabled(bool enabled) override {
        if (enabled) {
            // Enabling an already enabled timer also takes a new number, so it moves behind others
            // due at the same time.
            m_order = ++m_clock.m_enableCount;
            Restart();
        }
        // The count has restarted by now; observers hear only of a real change of state.
        if (enabled == m_enabled) return;
        m_enabled = enabled;
        Changed();
    }
    void SetInterval(int32_t ms) override {
        const bool changed = ms != m_interval;
        m_interval = ms;
        if (m_enabled) Restart();
        if (changed) Changed();
    }

    bool Due() const { return m_enabled && m_interval > 0; }
    int64_t NextAt() const { return m_next; }
    uint64_t Order() const { return m_order; }
    void Advanced() { m_next += m_interval; }

private:
    void Restart() { m_next = m_clock.m_now + m_interval; }
    void Changed() {
        if (m_clock.OnTimerChanged) m_clock.OnTimerChanged(*this);
    }

    VirtualClock& m_clock;
    std::string m_name;
    int32_t m_interval;
    bool m_enabled = false;
    int64_t m_next = 0;
    uint64_t m_order = 0;
};

VirtualClock::VirtualClock() = default;
VirtualClock::~VirtualClock() = default;

std::unique_ptr<Timer> VirtualClock::CreateTimer(const std::string& name, int32_t intervalMs) {
    auto timer = std::make_unique<VirtualTimer>(*this, name, intervalMs);
    m_timers.push_back(timer.get());
    return timer;
}

VirtualClock::VirtualTimer* VirtualClock::NextDue() const {
    VirtualTimer* best = nullptr;
    for (VirtualTimer* timer : m_timers) {
        if (!timer->Due()) continue;
        if (!best || timer->NextAt() < best->NextAt() ||
            (timer->NextAt() == best->NextAt() && timer->Order() < best->Order()))
            best = timer;
    }
    return best;
}

void VirtualClock::Fire(VirtualTimer& timer) {
    m_now = timer.NextAt();
    // The next tick is counted before this one runs, so a tick that disables, re-enables or
    // re-times its own timer restarts the count from now.
    timer.Advanced();
    if (OnTickStarting) OnTickStarting(timer);
    if (timer.OnTick) timer.OnTick();
}

void VirtualClock::Advance(int64_t ms) {
    const int64_t until = m_now + ms;
    // The next timer is looked up afresh each round, because a tick may enable, re-time or destroy
    // timers. With interval 10, Advance(25) from 0 fires at 10 and 20 and ends at 25.
    while (VirtualTimer* timer = NextDue()) {
        if (timer->NextAt() > until) break;
        Fire(*timer);
    }
    m_now = until;
}

bool VirtualClock::RunUntil(const std::function<bool()>& done, int64_t limitMs) {
    while (!done()) {
        VirtualTimer* timer = NextDue();
        // limitMs is a point in virtual time, not a span. On failure the clock stays at the last
        // tick fired.
        if (!timer || timer->NextAt() > limitMs) return false;
        Fire(*timer);
    }
    return true;
}

}  // namespace lyrabell
