#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QSslConfiguration>
#include <QString>

namespace velmora {

// Where the bundled roots are compiled in.
inline constexpr char bundledRootsResource[] = ":/velmora/assets/certs/cacert.pem";

// Adds the PEM certificates to what the TLS context trusts, keeping what it
// trusted before (the system roots when it had nothing of its own).
// Throws FormatError when the text holds no certificate.
void addRootCertificates(QSslConfiguration &context, const QByteArray &pem);

// Starts adding the bundled roots (or the PEM file at `path`) to the
// process-wide default TLS context on the thread pool and returns at once:
// reading the system roots takes longer than a frame, so start-up does not
// wait for it. A bundle that cannot be loaded or parsed is logged as
// "bundled roots not loaded: " with the error, and the default trust stays.
void startTrustingBundledRoots(QString path = QString::fromLatin1(bundledRootsResource));
// Done once every bundle started above is in the default TLS context (at once
// when none is under way). Every request awaits it before it is sent, so the
// roots are in force before the first request.
QCoro::Task<> bundledRootsReady();

// Both: adds the bundled roots (or those at `path`) and waits until they are
// in force.
QCoro::Task<> trustBundledRoots();
QCoro::Task<> trustBundledRoots(QString path);

} // namespace velmora
