#pragma once

#include <QString>

namespace velmora {

// The bearer token under "userToken", kept in the platform's protected form.

// The stored token, or the empty text. A plain value left by an older
// version is read and rewritten in the protected form; one that cannot be
// recovered is removed.
QString readStoredToken();
void storeToken(const QString &token);
void removeStoredToken();

} // namespace velmora
