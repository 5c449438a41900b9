#pragma once
// Timers of the running program: QTimer with Qt::PreciseTimer on the window thread. A timer
// without an interval does not run even when enabled (QTimer would fire at every pass of the
// event loop); it starts as soon as it gets one.

#include <memory>
#include <string>

#include "platform/Timer.h"

namespace lyrabell {

class QtTimerFactory : public TimerFactory {
public:
    std::unique_ptr<Timer> CreateTimer(const std::string& name, int32_t intervalMs) override;
};

// Pending window events are processed on the spot (input, paints, other timers).
class QtEventPump : public EventPump {
public:
    void LetEventsRun() override;
};

}  // namespace lyrabell
