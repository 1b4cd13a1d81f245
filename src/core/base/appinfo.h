#pragma once

#include <QString>

namespace velmora {

// Process-wide values, set by start-up and sign-in and read by everyone.

// The app's version number from its package information.
extern QString appVersion;
// The signed-in user's bearer token; empty when signed out.
extern QString authToken;
// The API base found at boot; empty until then. Site-relative image URLs
// are resolved against it.
extern QString apiBase;
// Seconds added to the local clock when signing requests.
extern qint64 serverClockOffset;

// The user agent of every request the client makes.
QString userAgent();

} // namespace velmora
