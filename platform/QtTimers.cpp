#include "platform/QtTimers.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

namespace lyrabell {

namespace {

class QtTimer : public Timer {
public:
    QtTimer(std::string name, int32_t interval, TickClock& ticks)
        : m_name(std::move(name)), m_interval(interval), m_ticks(ticks) {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Fire(); });
    }
    ~QtTimer() override { *m_alive = false; }

    const std::string& Name() const override { return m_name; }
    bool Enabled() const override { return m_enabled; }
    int32_t Interval() const override { return m_interval; }

    void SetEnabled(bool enabled) override {
        m_enabled = enabled;
        Restart();
    }
    void SetInterval(int32_t ms) override {
        m_interval = ms;
        Restart();
    }

private:
    bool Running() const { return m_enabled && m_interval > 0; }

    // Enabling again or a new interval starts the count again, from the due time of the
    // tick that does it, or from now outside ticks.
    void Restart() {
        if (!Running()) {
            m_timer.stop();
            return;
        }
        m_schedule.Restart(m_ticks.StampTime(), std::chrono::milliseconds(m_interval));
        Arm();
    }

    // Rounded up to whole milliseconds (QTimer's unit), so the wake-up is never early.
    void Arm() {
        if (m_inTick || !Running()) return;
        using namespace std::chrono;
        const auto wait = ceil<milliseconds>(m_schedule.NextDue() - m_ticks.Now());
        m_timer.start(std::max(wait, milliseconds(0)));
    }

    void Fire() {
        if (!Running() || m_inTick) return;
        const TickClock::TimePoint due = m_schedule.Take(m_ticks.Now());
        // OnTick may destroy this timer (the song is closed from its own tick).
        std::shared_ptr<bool> alive = m_alive;
        m_inTick = true;
        {
            TickClock::Scope scope(&m_ticks, due);
            if (OnTick) OnTick();
        }
        if (!*alive) return;
        m_inTick = false;
        Arm();
    }

    std::string m_name;
    int32_t m_interval;
    bool m_enabled = false;
    bool m_inTick = false;
    TickClock& m_ticks;
    TickSchedule m_schedule;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QTimer m_timer;
};

}  // namespace

QtTimerFactory::QtTimerFactory(TickClock* ticks)
    : m_ownTicks(ticks ? nullptr : std::make_unique<TickClock>()),
      m_ticks(ticks ? ticks : m_ownTicks.get()) {}

QtTimerFactory::~QtTimerFactory() = default;

std::unique_ptr<Timer> QtTimerFactory::CreateTimer(const std::string& name, int32_t intervalMs) {
    return std::make_unique<QtTimer>(name, intervalMs, *m_ticks);
}

void QtEventPump::LetEventsRun() {
    TickClock::Scope suspended(m_ticks, std::nullopt);
    QCoreApplication::processEvents();
}

}  // namespace lyrabell
