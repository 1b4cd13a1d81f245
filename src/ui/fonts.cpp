#include "ui/fonts.h"

#include "core/base/applog.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QResource>

namespace velmora {

namespace {

FontFamilies &families()
{
    static FontFamilies value;
    return value;
}

// The font's bytes: the resource itself when it is stored uncompressed (the
// font database and FreeType then read it in place, where a file name would
// have it copied whole onto the heap), else its uncompressed copy.
QByteArray fontBytes(const QString &resource)
{
    const QResource stored(resource);
    if (!stored.isValid())
        return {};
    if (stored.compressionAlgorithm() == QResource::NoCompression)
        return QByteArray::fromRawData(reinterpret_cast<const char *>(stored.data()), qsizetype(stored.size()));
    return stored.uncompressedData();
}

QString load(const QString &resource)
{
    const QByteArray bytes = fontBytes(resource);
    const int id = bytes.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(bytes);
    const QStringList names = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (names.isEmpty()) {
        AppLog::write(QStringLiteral("font ") + resource + QStringLiteral(" failed to load"));
        return {};
    }
    return names.first();
}

} // namespace

QStringList textFontFamilies()
{
    return {QStringLiteral("Vazirmatn"), QStringLiteral("Segoe UI"), QStringLiteral("Tahoma")};
}

const FontFamilies &registerFonts()
{
    static bool done = false;
    if (done)
        return families();
    done = true;
    const QString base = QStringLiteral(":/Velmora/Ui/fonts/");
    FontFamilies &f = families();
    f.text = load(base + QStringLiteral("Vazirmatn-Regular.ttf"));
    load(base + QStringLiteral("Vazirmatn-Bold.ttf"));
    f.icons = load(base + QStringLiteral("lucide.ttf"));
    f.filledIcons = load(base + QStringLiteral("material-icons-round.woff"));

    QFont font = QGuiApplication::font();
    font.setFamilies(textFontFamilies());
    QGuiApplication::setFont(font);
    return f;
}

const FontFamilies &fontFamilies()
{
    return families();
}

} // namespace velmora
