#include "platform/QtTimers.h"

#include <QCoreApplication>
#include <QTimer>

namespace lyrabell {

namespace {

class QtTimer : public Timer {
public:
    QtTimer(std::string name, int32_t interval) : m_name(std::move(name)), m_interval(interval) {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setSingleShot(false);
        if (interval > 0) m_timer.setInterval(interval);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (OnTick) OnTick();
        });
    }

    const std::string& Name() const override { return m_name; }
    bool Enabled() const override { return m_enabled; }
    int32_t Interval() const override { return m_interval; }

    void SetEnabled(bool enabled) override {
        m_enabled = enabled;
        Apply();
    }
    void SetInterval(int32_t ms) override {
        m_interval = ms;
        if (ms > 0) m_timer.setInterval(ms);
        Apply();
    }

private:
    // start() on a running QTimer restarts its count, as enabling again must.
    void Apply() {
        if (m_enabled && m_interval > 0)
            m_timer.start();
        else
            m_timer.stop();
    }

    std::string m_name;
    int32_t m_interval;
    bool m_enabled = false;
    QTimer m_timer;
};

}  // namespace

std::unique_ptr<Timer> QtTimerFactory::CreateTimer(const std::string& name, int32_t intervalMs) {
    return std::make_unique<QtTimer>(name, intervalMs);
}

void QtEventPump::LetEventsRun() { QCoreApplication::processEvents(); }

}  // namespace lyrabell
