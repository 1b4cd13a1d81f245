#include "ui/fonts.h"

#include "core/base/applog.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace velmora {

namespace {

FontFamilies &families()
{
    static FontFamilies value;
    return value;
}

QString load(const QString &resource)
{
    const int id = QFontDatabase::addApplicationFont(resource);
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
