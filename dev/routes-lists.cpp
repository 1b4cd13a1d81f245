#include "routekit.h"

namespace velmora::demo {

void installListRoutes(testing::FakeService &service, const QString &base)
{
    (void)service;
    (void)base;
}

} // namespace velmora::demo
