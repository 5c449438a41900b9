#include "platform/SingleInstance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace lyrabell {

SingleInstance::SingleInstance(const std::string& name, const std::string& folder) {
    QString dir = QString::fromStdString(folder);
    if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir)) dir = QDir::tempPath();
    m_path = QDir(dir).filePath(QString::fromStdString(name) + ".lock").toStdString();
    m_lock = std::make_unique<QLockFile>(QString::fromStdString(m_path));
    // Held for the whole run: never stale by age, only when its owner no longer runs.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::TryAcquire() {
    if (m_lock->isLocked()) return true;
    // tryLock removes a lock whose process is gone; a short wait covers two copies
    // started in the same instant.
    return m_lock->tryLock(100);
}

}  // namespace lyrabell
