#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QSslConfiguration>

namespace velmora {

// Where the bundled roots are compiled in.
inline constexpr char bundledRootsResource[] = ":/velmora/assets/certs/cacert.pem";

// Adds the PEM certificates to what the TLS context trusts, keeping what it
// trusted before (the system roots when it had nothing of its own).
// Throws FormatError when the text holds no certificate.
void addRootCertificates(QSslConfiguration &context, const QByteArray &pem);

// Adds the bundled roots to the process-wide default TLS context, once at
// start-up before the first request. A bundle that cannot be loaded or parsed
// is logged as "bundled roots not loaded: " with the error, and the default
// trust stays.
QCoro::Task<> trustBundledRoots();
// The same with another resource or file (tests).
QCoro::Task<> trustBundledRoots(QString path);

} // namespace velmora
