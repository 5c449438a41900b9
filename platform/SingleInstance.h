#pragma once
// One running copy per user: a lock file in the per-user runtime folder (the temporary
// folder when there is none). The lock is held for the life of this object; a lock left
// behind by a copy that died is recognised by its process id and taken over.

#include <memory>
#include <string>

class QLockFile;

namespace lyrabell {

class SingleInstance {
public:
    // folder empty: the per-user runtime folder.
    explicit SingleInstance(const std::string& name = "lyrabell", const std::string& folder = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now holds the lock; false when another running copy does.
    bool TryAcquire();
    std::string LockPath() const { return m_path; }

private:
    std::string m_path;
    std::unique_ptr<QLockFile> m_lock;
};

}  // namespace lyrabell
