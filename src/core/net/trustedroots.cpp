#include "core/net/trustedroots.h"

#include "core/base/applog.h"
#include "core/base/errors.h"
#include "core/base/tasks.h"

#include <QCoroFuture>
#include <QFile>
#include <QMutex>
#include <QSslCertificate>

namespace velmora {

namespace {

// Bundles being added, in the order they were started (UI thread only).
QList<QFuture<bool>> &runningBundles()
{
    static QList<QFuture<bool>> jobs;
    return jobs;
}

// Runs on the thread pool; two bundles are added one after the other.
bool addBundle(const QString &path)
{
    static QMutex adding;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
        const QByteArray pem = file.readAll();
        QMutexLocker lock(&adding);
        QSslConfiguration context = QSslConfiguration::defaultConfiguration();
        addRootCertificates(context, pem);
        QSslConfiguration::setDefaultConfiguration(context);
        return true;
    } catch (const std::exception &e) {
        AppLog::write(QStringLiteral("bundled roots not loaded: ") + QString::fromStdString(e.what()));
    } catch (...) {
        AppLog::write(QStringLiteral("bundled roots not loaded: unknown error"));
    }
    return false;
}

} // namespace

void addRootCertificates(QSslConfiguration &context, const QByteArray &pem)
{
    const QList<QSslCertificate> extra = QSslCertificate::fromData(pem, QSsl::Pem);
    if (extra.isEmpty())
        throw FormatError(QStringLiteral("no certificate in PEM text"));
    // Adding to an empty list would turn off the on-demand loading of the
    // system roots, so they are named explicitly.
    QList<QSslCertificate> roots = context.caCertificates();
    if (roots.isEmpty())
        roots = QSslConfiguration::systemCaCertificates();
    for (const QSslCertificate &c : extra)
        if (!roots.contains(c))
            roots << c;
    context.setCaCertificates(roots);
}

void startTrustingBundledRoots(QString path)
{
    runningBundles().append(offThread<bool>([path = std::move(path)] { return addBundle(path); }));
}

QCoro::Task<> bundledRootsReady()
{
    const QList<QFuture<bool>> jobs = runningBundles();
    for (QFuture<bool> job : jobs) {
        if (!job.isFinished())
            co_await job;
    }
    runningBundles().removeIf([](const QFuture<bool> &job) { return job.isFinished(); });
}

QCoro::Task<> trustBundledRoots(QString path)
{
    startTrustingBundledRoots(std::move(path));
    auto ready = bundledRootsReady();
    co_await std::move(ready);
}

QCoro::Task<> trustBundledRoots()
{
    return trustBundledRoots(QString::fromLatin1(bundledRootsResource));
}

} // namespace velmora
