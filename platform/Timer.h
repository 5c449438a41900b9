#pragma once
// Window timers as the logic sees them. A timer enabled at time t with interval I ticks
// at t+I, t+2I, ...; setting a new interval or enabling it again restarts the count.
// The logic never sees which clock drives them: Qt's precise timers in the program, a
// virtual clock in the headless tool and in tests.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace lyrabell {

class Timer {
public:
    virtual ~Timer() = default;
    virtual const std::string& Name() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetInterval(int32_t ms) = 0;
    virtual int32_t Interval() const = 0;  // 0 until one is set
    std::function<void()> OnTick;
};

class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    // A disabled timer; intervalMs 0 means "created without an interval".
    virtual std::unique_ptr<Timer> CreateTimer(const std::string& name, int32_t intervalMs) = 0;
};

// "Let pending window events run": called by the sequencers before each read of a step's
// numbered notes, so input can be handled in the middle of a tick.
class EventPump {
public:
    virtual ~EventPump() = default;
    virtual void LetEventsRun() = 0;
};

}  // namespace lyrabell
