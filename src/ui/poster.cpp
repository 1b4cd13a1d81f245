/*
 * Small rules behind the poster views, with no state kept between calls. The free functions work
 * out a card's texts and the decode width; the PosterRules methods turn URLs and ids into picture
 * sources and links.
 */
#include "ui/poster.h"

#include "core/net/imagecache.h"
#include "core/query/pagerequests.h"

#include <cmath>

namespace velmora {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

double ratioOr1(double ratio)
{
    return std::isfinite(ratio) && ratio > 0 ? ratio : 1.0;
}

} // namespace

QString posterYear(const QString &year)
{
    int run = 0;
    for (qsizetype i = 0; i < year.size(); ++i) {
        // Any other character starts the count again, so "12-2019" gives "2019"; the fourth digit
        // ends the search, so "20195" does too.
        run = isAsciiDigit(year.at(i)) ? run + 1 : 0;
        if (run == 4)
            return year.mid(i - 3, 4);
    }
    return {};
}

QString subDubLabel(bool dubbed, bool subtitle)
{
    if (dubbed && subtitle)
        return QStringLiteral("دوبله + زیرنویس");
    if (dubbed)
        return QStringLiteral("دوبله فارسی");
    if (subtitle)
        return QStringLiteral("زیرنویس");
    return {};
}

int pictureDecodeWidth(double maxWidth, double devicePixelRatio, int fixed)
{
    constexpr double step = 64;
    constexpr double least = 64;
    constexpr double most = 2048;
    if (fixed > 0)
        return fixed;
    if (!std::isfinite(maxWidth))
        return 0;
    const double pixels = std::max(0.0, maxWidth) * ratioOr1(devicePixelRatio);
    // Caught before the cast, which is undefined for a double beyond int. Below it, 150 at ratio
    // 1.5 is 225 pixels, about 3.5 steps, raised to 4: 256.
    if (!(pixels < most)) // also a product too large to be finite
        return int(most);
    return int(std::clamp(std::ceil(pixels / step) * step, least, most));
}

QUrl PosterRules::source(const QString &url)
{
    return url.isEmpty() ? QUrl() : NetImage{url}.source();
}

QUrl PosterRules::fallback(const QUrl &asset, bool dark)
{
    static const QString poster = QStringLiteral("noimage.jpg");
    if (dark || asset.fileName() != poster)
        return asset;
    QString path = asset.path();
    path.chop(poster.size());
    QUrl light = asset;
    light.setPath(path + QStringLiteral("noimage-light.jpg"));
    return light;
}

QString PosterRules::collectionLink(double id, const QString &name)
{
    // Whole numbers below 9.0e15 are exact in a double; NaN, infinities and larger ids become 0,
    // and a fraction is cut off.
    const qint64 whole = std::isfinite(id) && std::abs(id) < 9.0e15 ? qint64(id) : 0;
    return browseLink(QStringLiteral("collection"), whole, name);
}

} // namespace velmora
