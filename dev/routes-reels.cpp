#include "routekit.h"

namespace velmora::demo {

void installReelRoutes(testing::FakeService &service, const QString &base)
{
    (void)service;
    (void)base;
}

} // namespace velmora::demo
