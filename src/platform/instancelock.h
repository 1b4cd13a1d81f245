#pragma once

#include <QString>

#include <memory>

namespace velmora::platform {

// The lock that makes a client the only one of its data folder while it
// runs; a lock whose process has ended (even by a crash) is free again.
// Windows: a named mutex of the session, named after the key. Elsewhere:
// the lock file "instance.lock" in the support folder, naming the process.
class InstanceLock
{
public:
    virtual ~InstanceLock() = default;
};

enum class InstanceLockResult {
    Taken,
    HeldElsewhere, // another running process holds it
    Unavailable, // no lock can be made (the folder cannot be written)
};

// Tries once, without waiting; the lock when taken.
std::unique_ptr<InstanceLock> takeInstanceLock(const QString &supportFolder, const QString &key,
                                               InstanceLockResult *result);

} // namespace velmora::platform
