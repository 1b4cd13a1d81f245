#pragma once

#include "catalogue.h"
#include "support/fakeservice.h"
#include "update.h"

#include <QString>
#include <QStringList>

namespace velmora::demo {

// The token of the demo account ("demo" / "demo").
inline const QString demoToken = QStringLiteral("demo-7a3c9e51b2d84f06");

// Every route key the client knows, in the order of the service's map.
const QStringList &routeKeys();
// The address of a route key on the demo service at base.
QString routeUrl(const QString &base, const QString &key);

// The endpoint directory's answer, pointing back at base.
Json directoryJson(const QString &base);
// The home page's blocks: one of every kind the home page knows, then, up to
// `count` blocks in all, shelves with banners and notices among them (a
// long home page).
Json homeBlocksJson(const QString &base, int count = 0);
// The boot call's answer, with the complete route map pointing back at base
// and homeBlocksJson(base, homeBlocks) for the home page.
Json appSettingsJson(const QString &base, const UpdateDemo &update = {}, int homeBlocks = 0);

// Installs the directory, the boot call, the routes that have answers, the
// update feed as asked, the posters and, from the media folder when one is
// given, the clips (with byte ranges, as a media server serves them); the
// home page gets homeBlocks blocks (homeBlocksJson).
void installRoutes(testing::FakeService &service, const QString &base, const UpdateDemo &update = {},
                   const QString &mediaFolder = {}, int homeBlocks = 0);

// Long account lists, for the long pages of the walk over the client: the
// answers of the tickets and of the content requests carry `count` more
// items after the demo account's own (0, the default: none more).
void setLongAccountLists(int count);

// Long account lists, for the long pages of the walk over the client: the
// answers of the tickets and of the content requests carry `count` more
// items after the demo account's own (0, the default: none more).
void setLongAccountLists(int count);

} // namespace velmora::demo
