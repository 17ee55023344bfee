#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace lum {

// One copy of the program per working folder: a lock file held for the run.
// A second copy learns that another one was already running when it started.
class SingleInstance {
public:
    explicit SingleInstance(const QString &folder);
    ~SingleInstance();
    // True when another live copy held the lock when this one started.
    bool anotherWasRunning() const { return m_another; }

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_another = false;
};

} // namespace lum
