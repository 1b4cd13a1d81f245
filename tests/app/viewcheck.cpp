#include "viewcheck.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QMetaObject>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace velmora::testing {

namespace {

// The type names of an item, most derived first, without the suffix QML
// gives the types of its files ("Btn_QMLTYPE_12" is "Btn").
QStringList typeNames(const QObject *object)
{
    QStringList names;
    for (const QMetaObject *m = object->metaObject(); m; m = m->superClass()) {
        QString name = QString::fromLatin1(m->className());
        const qsizetype suffix = name.indexOf(QLatin1String("_QML"));
        if (suffix > 0)
            name.truncate(suffix);
        names << name;
    }
    return names;
}

bool isOneOf(const QStringList &names, std::initializer_list<const char *> kinds)
{
    for (const QString &name : names)
        for (const char *kind : kinds)
            if (name == QLatin1String(kind))
                return true;
    return false;
}

// Texts, pictures and what a user presses.
bool isChecked(const QStringList &names)
{
    for (const QString &name : names) {
        if (name.endsWith(QLatin1String("Btn")) || name.endsWith(QLatin1String("Button")))
            return true;
    }
    return isOneOf(names,
                   {"QQuickText", "QQuickImageBase", "velmora::PictureItem", "QQuickAbstractButton", "HoverBox",
                    "MoreLink", "ShelfArrow", "AppChip", "HistoryChip", "LinkChip", "OptionRow", "MenuEntry",
                    "CategoryTile", "TextBox", "SelectBox", "Segmented"});
}

// Whether the item's "status" enumeration reads `status` (Image, Loader and
// PictureItem each have their own enumeration).
bool hasStatus(const QQuickItem *item, const char *status)
{
    const QMetaObject *m = item->metaObject();
    const QMetaProperty p = m->property(m->indexOfProperty("status"));
    if (!p.isValid() || !p.isEnumType())
        return false;
    const char *key = p.enumerator().valueToKey(p.read(item).toInt());
    return key && qstrcmp(key, status) == 0;
}

bool isBusy(const QQuickItem *item, const QStringList &names, bool fades)
{
    if (isOneOf(names, {"Spinner", "Skeleton", "PosterCardSkeleton"}))
        return true;
    // A picture that came in fades in (NetPicture): its animation lives in
    // a view a Repeater or a list made, which is no QObject child of the
    // window, so the window's animations do not show it.
    if (fades && isOneOf(names, {"velmora::PictureItem"}) && hasStatus(item, "Ready") && item->opacity() > 0
        && item->opacity() < 1)
        return true;
    return isOneOf(names, {"QQuickImageBase", "velmora::PictureItem", "QQuickLoader"}) && hasStatus(item, "Loading");
}

bool marksLeftToRight(const QQuickItem *item)
{
    const QVariant marker = item->property("keepsLeftToRight");
    return marker.isValid() && marker.toBool();
}

// Faded-out items and parts laid out left to right are passed over unless
// seeAll is set: a picture waits at opacity 0 until it has loaded, and a
// poster's picture lies in a part that keeps its corners in both layouts.
template <class Visit>
void walk(QQuickItem *item, QRectF visible, QQuickItem *root, const Visit &visit, bool seeAll = false)
{
    if (!item->isVisible() || (!seeAll && (item->opacity() < 0.01 || marksLeftToRight(item))))
        return;
    const QRectF box = item->mapRectToItem(root, QRectF(0, 0, item->width(), item->height()));
    if (item->clip())
        visible = visible.intersected(box);
    if (visible.isEmpty())
        return;
    visit(item, box, visible);
    for (QQuickItem *child : item->childItems())
        walk(child, visible, root, visit, seeAll);
}

QString rectText(const QRectF &r)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(std::lround(r.x()))
        .arg(std::lround(r.y()))
        .arg(std::lround(r.width()))
        .arg(std::lround(r.height()));
}

bool near(qreal a, qreal b)
{
    return std::abs(a - b) <= 1.0;
}

} // namespace

QString describeItem(QQuickItem *item)
{
    QString out = item->objectName();
    const QStringList names = typeNames(item);
    const QString type = names.value(0);
    if (out.isEmpty())
        out = type;
    else
        out += u'(' + type + u')';
    // The nearest named ancestor says where the item is.
    for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("page:"))) {
            out += QStringLiteral(" in ") + p->objectName();
            break;
        }
    }
    const QVariant text = item->property("text").isValid() ? item->property("text") : item->property("label");
    if (text.isValid() && !text.toString().isEmpty()) {
        QString t = text.toString().simplified();
        t.remove(QChar(0x200F));
        t.remove(QChar(0x200E));
        t.remove(QChar(0x202B));
        t.remove(QChar(0x202C));
        if (t.size() > 24)
            t = t.left(24) + QStringLiteral("…");
        out += QStringLiteral(" \"") + t + u'"';
    }
    return out;
}

Boxes checkedBoxes(QQuickItem *root)
{
    Boxes boxes;
    const QRectF rootRect(0, 0, root->width(), root->height());
    walk(root, rootRect, root, [&](QQuickItem *item, const QRectF &box, const QRectF &) {
        if (item == root || box.width() < 1 || box.height() < 1)
            return;
        if (isChecked(typeNames(item)))
            boxes.insert(item, box);
    });
    return boxes;
}

QStringList busyParts(QQuickItem *root, bool fades)
{
    QStringList busy;
    const QRectF rootRect(0, 0, root->width(), root->height());
    walk(
        root, rootRect, root,
        [&](QQuickItem *item, const QRectF &, const QRectF &) {
            if (isBusy(item, typeNames(item), fades))
                busy << describeItem(item);
        },
        true);
    return busy;
}

namespace {

// Whether an animation runs towards an end: a colour fading in after a
// choice, a panel sliding open. Animations that loop for ever (a spinner's
// turn) and the parts of an animation group are left out.
bool runsToAnEnd(const QObject *object)
{
    if (!object->inherits("QQuickAbstractAnimation") || !object->property("running").toBool())
        return false;
    if (object->parent() && object->parent()->inherits("QQuickAnimationGroup"))
        return false;
    return object->property("loops").toInt() >= 0;
}

// Whether such an animation runs under the item: among its objects (a
// Behavior's animation lies in the Behavior) and those of the items shown
// in it. The delegates a Repeater or a list created are no QObject children of
// the window: they are reached through the items.
bool animationRuns(QQuickItem *root)
{
    const QList<QObject *> objects = root->findChildren<QObject *>();
    if (std::any_of(objects.cbegin(), objects.cend(), runsToAnEnd))
        return true;
    std::function<bool(QObject *)> inObjects = [&](QObject *object) {
        for (QObject *child : object->children()) {
            if (qobject_cast<QQuickItem *>(child))
                continue;
            if (runsToAnEnd(child) || inObjects(child))
                return true;
        }
        return false;
    };
    std::function<bool(QQuickItem *)> inItems = [&](QQuickItem *item) {
        if (!item->isVisible())
            return false;
        if (inObjects(item))
            return true;
        const QList<QQuickItem *> children = item->childItems();
        return std::any_of(children.cbegin(), children.cend(), inItems);
    };
    return inItems(root);
}

} // namespace

QStringList waitSettled(QQuickWindow *window, QQuickItem *root, std::chrono::milliseconds limit, bool animations)
{
    const QPointer<QQuickItem> guard(root);
    QDeadlineTimer deadline(limit);
    // A picture taken mid-fade shows colours the view never rests in; an
    // animation that keeps starting again (a carousel) holds the view up
    // for this long after the last busy part at most and is not reported.
    QDeadlineTimer fading(animations ? std::min<std::chrono::milliseconds>(limit, std::chrono::seconds(3))
                                     : std::chrono::milliseconds(0));
    Boxes last;
    bool first = true;
    QStringList busy;
    while (true) {
        // Events run while polishing: the view may go away meanwhile.
        QQuickTest::qWaitForPolish(window, 5000);
        if (!guard)
            return {QStringLiteral("the view went away")};
        // Boxes only (animations off): a fade moves no box.
        busy = busyParts(root, animations);
        // A picture that has just come in fades in from here.
        if (animations && !busy.isEmpty())
            fading = QDeadlineTimer(std::min<std::chrono::milliseconds>(limit, std::chrono::seconds(3)));
        const Boxes now = checkedBoxes(root);
        const bool still = !first && now == last;
        // The whole window: the shell's rail fades its last page's mark out.
        const bool animating = !fading.hasExpired() && animationRuns(window->contentItem());
        if (busy.isEmpty() && still && !animating && !QQuickTest::qIsPolishScheduled(window))
            return {};
        if (deadline.hasExpired())
            break;
        first = false;
        last = now;
        // One more frame: animations move on, pictures come in.
        window->update();
        QTest::qWait(40);
    }
    if (busy.isEmpty())
        busy << QStringLiteral("moving");
    return busy;
}

void setMirroring(QQuickItem *item, bool enabled)
{
    QQmlContext *context = qmlContext(item);
    QQmlProperty mirror(item, QStringLiteral("LayoutMirroring.enabled"), context);
    QQmlProperty inherit(item, QStringLiteral("LayoutMirroring.childrenInherit"), context);
    mirror.write(enabled);
    inherit.write(true);
}

QStringList mirrorFailures(QQuickWindow *window, QQuickItem *root)
{
    const QPointer<QQuickItem> guard(root);
    const Boxes rtl = checkedBoxes(root);
    // Boxes only: waiting for fades here gives a carousel time to move on
    // between the two layouts.
    setMirroring(root, false);
    waitSettled(window, root, std::chrono::seconds(10), false);
    if (!guard)
        return {QStringLiteral("the view went away")};
    const Boxes ltr = checkedBoxes(root);
    const qreal width = root->width();
    setMirroring(root, true);
    waitSettled(window, root, std::chrono::seconds(10), false);
    if (!guard)
        return {QStringLiteral("the view went away")};

    // Lazy lists make and drop delegates as the layout changes: only what
    // still stands after the round trip is compared (and described).
    const Boxes now = checkedBoxes(root);
    QStringList failures;
    for (auto it = rtl.cbegin(); it != rtl.cend(); ++it) {
        const auto other = ltr.constFind(it.key());
        if (other == ltr.cend() || !now.contains(it.key()))
            continue;
        const QRectF r = it.value();
        const QRectF l = other.value();
        const qreal mirroredX = width - l.x() - l.width();
        if (near(r.x(), mirroredX) && near(r.y(), l.y()) && near(r.width(), l.width()) && near(r.height(), l.height()))
            continue;
        failures
            << QStringLiteral("%1 at %2, mirror of %3 expected").arg(describeItem(it.key()), rectText(r), rectText(l));
    }
    failures.sort();
    return failures;
}

double relativeLuminance(const QColor &color)
{
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor c = color.toRgb();
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::optional<Contrast> renderedContrast(QQuickWindow *window, QQuickItem *item)
{
    const QImage with = window->grabWindow().convertToFormat(QImage::Format_RGB32);
    const qreal opacity = item->opacity();
    item->setOpacity(0);
    const QImage without = window->grabWindow().convertToFormat(QImage::Format_RGB32);
    item->setOpacity(opacity);
    if (with.isNull() || with.size() != without.size())
        return std::nullopt;

    // What the ink of the item is drawn with: its colour at its opacity and
    // those of the items it lies in.
    qreal alpha = 1;
    for (QQuickItem *p = item; p; p = p->parentItem())
        alpha *= p->opacity();
    const QColor color = item->property("color").value<QColor>();
    alpha *= color.alphaF();

    const qreal ratio = with.devicePixelRatio();
    const QRect box = QRectF(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).topLeft() * ratio,
                             QSizeF(item->width(), item->height()) * ratio)
                          .toAlignedRect()
                          .intersected(with.rect());
    std::optional<Contrast> lowest;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb a = with.pixel(x, y);
            const QRgb b = without.pixel(x, y);
            // Ink: a pixel the glyphs change (faint edges and noise apart).
            const int change =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            if (change < 24)
                continue;
            const QColor behind = QColor::fromRgb(b);
            const QColor ink = QColor::fromRgbF(float(color.redF() * alpha + behind.redF() * (1 - alpha)),
                                                float(color.greenF() * alpha + behind.greenF() * (1 - alpha)),
                                                float(color.blueF() * alpha + behind.blueF() * (1 - alpha)));
            const double r = contrastRatio(ink, behind);
            if (!lowest || r < lowest->ratio)
                lowest = Contrast{r, ink, behind, QPoint(x, y)};
        }
    }
    return lowest;
}

} // namespace velmora::testing
