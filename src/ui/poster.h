#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The rules of the poster views.

// The year a card shows: the first run of four ASCII digits in the year
// text ("2019-2023" gives "2019"); empty when there is none (Persian digits
// are not ASCII digits).
QString posterYear(const QString &year);

// The text of a card's language badge: "دوبله + زیرنویس", "دوبله فارسی",
// "زیرنویس", or empty for none.
QString subDubLabel(bool dubbed, bool subtitle);

// The width in device pixels a picture is decoded at: `fixed` when the caller
// gives one (above 0); else, for a finite maximum width, the width times the
// device pixel ratio raised to a multiple of 64 and held to 64..2048; else 0,
// the picture's own size (an unbounded width, NaN included). A ratio that is
// not a positive number counts as 1.
int pictureDecodeWidth(double maxWidth, double devicePixelRatio, int fixed);

// The rules above for QML, and the picture sources of the image cache.
class PosterRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QString year(const QString &text) { return posterYear(text); }
    Q_INVOKABLE static QString badge(bool dubbed, bool subtitle) { return subDubLabel(dubbed, subtitle); }
    Q_INVOKABLE static int decodeWidth(double maxWidth, double devicePixelRatio, int fixed)
    {
        return pictureDecodeWidth(maxWidth, devicePixelRatio, fixed);
    }
    // The image source of a picture URL through the image cache; empty for
    // an empty URL.
    Q_INVOKABLE static QUrl source(const QString &url);
    // The fall-back picture to show for `asset`: the fall-back poster has a
    // light drawing beside it for light pages (a dark slab stands out
    // there); any other asset is shown as it is.
    Q_INVOKABLE static QUrl fallback(const QUrl &asset, bool dark);
    // The browse page of a collection (browseLink of the taxonomy "collection").
    Q_INVOKABLE static QString collectionLink(double id, const QString &name);
};

} // namespace velmora
