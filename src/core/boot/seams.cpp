/*
 * Defines the process-wide session link, which turns null when its object dies.
 */
#include "core/boot/seams.h"

namespace velmora {

QPointer<SessionLink> sessionLink;

int currentAuthVersion()
{
    return sessionLink ? sessionLink->authVersion() : 0;
}

} // namespace velmora
