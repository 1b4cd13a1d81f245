/*
 * Gathers the texts shown under an item, then judges them one at a time against a picture of the
 * window taken without that text. The ink's alpha is scaled by the opacity of the whole parent
 * chain, and the lowest contrast in the text's box decides. Each text costs one window grab.
 */
#include "support/quick/readability.h"

#include "support/contrast.h"

#include <QFont>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtMath>

namespace velmora::testing {

namespace {

// Opacities multiply up the parent chain: 0.5 on the item inside a parent at 0.5 gives 0.25.
double effectiveOpacity(const QQuickItem *item)
{
    double opacity = 1;
    for (; item; item = item->parentItem())
        opacity *= item->opacity();
    return opacity;
}

void collectTexts(QQuickItem *item, QList<QQuickItem *> &out)
{
    // Returning here skips the whole subtree, since children of a hidden or transparent item are
    // not seen either.
    if (!item->isVisible() || item->opacity() <= 0.01)
        return;
    const bool text = item->inherits("QQuickText") || item->inherits("QQuickTextEdit");
    if (text && !item->property("text").toString().trimmed().isEmpty())
        out.append(item);
    for (QQuickItem *child : item->childItems())
        collectTexts(child, out);
}

double worstOver(const QImage &picture, const QRect &box, const QColor &ink)
{
    // Starts above any possible ratio, so the first pixel replaces it; the caller skips empty
    // boxes, which would leave it as is.
    double worst = 1e9;
    for (int py = box.top(); py <= box.bottom(); ++py)
        for (int px = box.left(); px <= box.right(); ++px)
            worst = std::min(worst, velmora::testing::contrast(ink, QColor(picture.pixel(px, py))));
    return worst;
}

} // namespace

QStringList unreadableTexts(QQuickItem *root)
{
    QStringList failures;
    if (!root || !root->window())
        return {QStringLiteral("no item in a window")};
    QList<QQuickItem *> texts;
    collectTexts(root, texts);
    if (texts.isEmpty())
        return {QStringLiteral("no text shown")};
    QQuickWindow *window = root->window();
    for (QQuickItem *text : texts) {
        const double opacity = effectiveOpacity(text);
        QColor ink = text->property("color").value<QColor>();
        ink.setAlphaF(float(ink.alphaF() * opacity));
        const QFont font = text->property("font").value<QFont>();
        const bool icon = text->property("glyph").isValid();
        // A font sized in points has no pixel size; 4/3 converts at 96 dpi, so 12 pt counts as 16
        // px.
        const double px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 4 / 3;
        const bool large = px >= 24 || (px >= 18.66 && font.weight() >= QFont::Bold);
        const double needed = icon || large ? 3.0 : 4.5;

        // Opacity, unlike visibility, keeps the text's place in a layout, so the background stays
        // where it was.
        const qreal before = text->opacity();
        text->setOpacity(0);
        const QImage picture = window->grabWindow();
        text->setOpacity(before);
        const qreal dpr = picture.devicePixelRatio();
        const QRectF area = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
        // Scene units become picture pixels, rounded outwards. QRect's second corner is inclusive,
        // hence the -1: 10.2 to 20.5 at a ratio of 2 covers columns 20 to 40.
        const QRect box = QRect(QPoint(qFloor(area.left() * dpr), qFloor(area.top() * dpr)),
                                QPoint(qCeil(area.right() * dpr) - 1, qCeil(area.bottom() * dpr) - 1))
                              .intersected(picture.rect());
        // A text wholly outside the window has no pixels to compare and is not reported.
        if (box.isEmpty())
            continue;
        const double ratio = worstOver(picture, box, ink);
        if (ratio < needed)
            failures.append(QStringLiteral("%1 \"%2\": %3:1 < %4:1")
                                .arg(text->objectName().isEmpty() ? QStringLiteral("text") : text->objectName(),
                                     text->property("text").toString().left(24), QString::number(ratio, 'f', 2),
                                     QString::number(needed, 'f', 1)));
    }
    return failures;
}

} // namespace velmora::testing
