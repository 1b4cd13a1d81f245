/*
 * Loads recorded answers from the directory compiled in as VELMORA_TEST_FIXTURES_DIR, either raw
 * or, built on that, as parsed JSON.
 */
#include "support/fixtures.h"

#include <QDir>
#include <QFile>

namespace velmora::testing {

namespace {

QString pathOf(const QString &name)
{
    return QDir(QStringLiteral(VELMORA_TEST_FIXTURES_DIR)).filePath(name + QStringLiteral(".json"));
}

} // namespace

QByteArray fixtureBytes(const QString &name)
{
    const QString path = pathOf(name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture %s cannot be read: %s", qPrintable(path), qPrintable(file.errorString()));
    return file.readAll();
}

Json fixture(const QString &name)
{
    const QByteArray bytes = fixtureBytes(name);
    // With exceptions off, a parse error comes back as a discarded value, so the failure below can
    // name the path.
    Json value = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (value.is_discarded())
        qFatal("fixture %s is not JSON", qPrintable(pathOf(name)));
    return value;
}

} // namespace velmora::testing
