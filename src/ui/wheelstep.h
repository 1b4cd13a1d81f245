#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// Gives a Flickable the desktop's wheel: one notch of a mouse wheel moves it
// by a fixed step (Qt 6.4: a Flickable flings on a wheel notch, further
// with every notch that follows). Touchpad scrolling is left to the
// Flickable.
//
// It also holds the view at its top, or at its end, while the view rests
// there: a view opens at its top, header in sight, and stays there whatever
// its content does while it is made (Qt 6.4: a list view's header or
// delegates growing move its originY, and the view leaves its contentY where
// it was, that is inside the header); sent to its end (End, or the wheel and
// Page Down all the way) it stays at the end as the delegates created there
// are measured and move it. Scrolled away from either, it is held no more
// until it comes back. Scrolled means by the user (the wheel, the keys, the
// scroll bar, a drag, Tab: see scrollTo and noteScrolled) or by a program
// setting contentY (of a list view, while its content stands still: a
// program that moves a list view as it changes goes through scrollTo).
class WheelStep : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)

public:
    using QObject::QObject;
    ~WheelStep() override;

    QQuickItem *target() const { return target_; }
    void setTarget(QQuickItem *target);

    // Moves a Flickable to `y` (kept between its top and its end) as the
    // user asked it to: a fling stops, and its hold at the top follows.
    static void scrollTo(QQuickItem *view, double y);
    // Tells the view's hold that the view was moved as the user asked (a
    // scroll into view for Tab), once contentY is set.
    static void noteScrolled(QQuickItem *view);
    // Whether scrollTo is moving a view (the wheel, the scroll keys).
    static bool isScrolling();
    // Qt 6.4: a list view places its header exactly above its first
    // delegate only while it has laid that delegate out; moved up from
    // delegates far below (Home, or Tab to a control of the header) it
    // places the header by its estimate of the rows above them, and can
    // leave the header away from its originY, above it out of reach of
    // every scroll (a header taller than the view and its cache buffer has
    // no delegate laid out at the top). Such a view is laid out anew from
    // its first row, the header exactly above it (positionViewAtIndex);
    // whether it was.
    static bool placeHeader(QQuickItem *view);
    // Whether the view is held at its top, at its end (for tests).
    Q_INVOKABLE bool holdsTop() const { return hold_ == Hold::Top; }
    Q_INVOKABLE bool holdsEnd() const { return hold_ == Hold::End; }

signals:
    void targetChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void contentMoved();
    void contentChanged();
    void userMoved();

private:
    enum class Hold { None, Top, End };
    void keepHold();
    double endY() const;
    Hold holdHere() const;
    bool userHolds() const;
    void noteContent();

    QPointer<QQuickItem> target_;
    Hold hold_ = Hold::Top;
    bool restoring_ = false;
    bool holdPosted_ = false;
    // The content's origin and height, and the view's, when the hold last
    // looked: a move of contentY while they changed is the view's own.
    double seenOrigin_ = 0;
    double seenHeight_ = 0;
    double seenViewHeight_ = 0;
    int seenCount_ = 0;
};

} // namespace velmora
