#include "core/net/trustedroots.h"

#include "core/base/applog.h"
#include "core/base/errors.h"

#include <QFile>
#include <QSslCertificate>

namespace velmora {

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

QCoro::Task<> trustBundledRoots(QString path)
{
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
        QSslConfiguration context = QSslConfiguration::defaultConfiguration();
        addRootCertificates(context, file.readAll());
        QSslConfiguration::setDefaultConfiguration(context);
    } catch (const std::exception &e) {
        AppLog::write(QStringLiteral("bundled roots not loaded: ") + QString::fromStdString(e.what()));
    }
    co_return;
}

QCoro::Task<> trustBundledRoots()
{
    return trustBundledRoots(QString::fromLatin1(bundledRootsResource));
}

} // namespace velmora
