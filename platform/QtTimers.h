#pragma once
// Timers of the running program: Qt::PreciseTimer on the window thread. A timer without an
// interval does not run even when enabled (QTimer would fire at every pass of the event
// loop); it starts as soon as it gets one.
//
// Each tick knows when it was due: enabled (or given a new interval) at time t with
// interval I, the ticks are due at t+I, t+2I, ... by the tick clock, whenever the callback
// actually runs, and the tick clock carries that due time while the tick runs (the sound
// side stamps with it). A timer (re)started inside a tick counts from that tick's due
// time, as on virtual time. Qt is asked for one wake-up at a time, for the next due time:
// a repeating QTimer would count its restarts from the moment start() ran, and its
// schedule would drift away from the due times by every tick's lateness. A tick more than
// an interval late restarts the schedule from its callback (see TickSchedule).
//
// A tick is never re-entered: while it runs (also while it lets events run) its timer is
// not armed; it is armed again when the tick returns.

#include <memory>
#include <string>

#include "platform/TickClock.h"
#include "platform/Timer.h"

namespace lyrabell {

class QtTimerFactory : public TimerFactory {
public:
    // ticks: where due times are read from and marked; an own steady clock when null.
    // It must outlive the timers.
    explicit QtTimerFactory(TickClock* ticks = nullptr);
    ~QtTimerFactory() override;
    std::unique_ptr<Timer> CreateTimer(const std::string& name, int32_t intervalMs) override;

private:
    std::unique_ptr<TickClock> m_ownTicks;
    TickClock* m_ticks;
};

// Pending window events are processed on the spot (input, paints, other timers). Input
// handled there is not part of the tick that let it run: the tick stamp is suspended
// meanwhile and restored after.
class QtEventPump : public EventPump {
public:
    explicit QtEventPump(TickClock* ticks = nullptr) : m_ticks(ticks) {}
    void LetEventsRun() override;

private:
    TickClock* m_ticks;
};

}  // namespace lyrabell
