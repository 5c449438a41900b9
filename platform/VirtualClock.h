#pragma once
// Timers on virtual time, for the headless tool and the tests. Time moves only when told.
// Due timers fire in order of due time, ties in the order they were enabled. A timer enabled
// at time t with interval I fires at t+I, t+2I, ...; setting a new interval or enabling it
// again restarts the count from the current time. A timer without an interval (0 or less)
// never fires.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Timer.h"

namespace lyrabell {

class VirtualClock : public TimerFactory {
public:
    VirtualClock();
    ~VirtualClock() override;

    std::unique_ptr<Timer> CreateTimer(const std::string& name, int32_t intervalMs) override;

    int64_t Now() const { return m_now; }
    // Fires every tick due up to Now() + ms, then stands at Now() + ms.
    void Advance(int64_t ms);
    // Fires ticks until done() answers true (asked before each tick) or Now() would pass
    // limitMs; answers true when done() was met.
    bool RunUntil(const std::function<bool()>& done, int64_t limitMs);

    // Observers for recorders: a timer's enabled state or interval changed; a tick starts.
    std::function<void(const Timer&)> OnTimerChanged;
    std::function<void(const Timer&)> OnTickStarting;

private:
    class VirtualTimer;
    VirtualTimer* NextDue() const;
    void Fire(VirtualTimer& timer);

    int64_t m_now = 0;
    uint64_t m_enableCount = 0;
    std::vector<VirtualTimer*> m_timers;
};

// Letting events run does nothing on virtual time: nothing else is waiting.
class NoEventPump : public EventPump {
public:
    void LetEventsRun() override {}
};

}  // namespace lyrabell
