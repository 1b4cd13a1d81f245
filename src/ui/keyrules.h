#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

namespace velmora {

// How the keyboard and the mouse wheel move the page area and press buttons.
namespace scrollsteps {
inline constexpr double line = 20; // one line of page text (13 px at 1.6)
inline constexpr double arrow = 2 * line; // Up and Down
inline constexpr double wheelNotch = 3 * line; // one notch (120 eighths of a degree) of a mouse wheel
inline constexpr double pageKeep = 2 * line; // Page Up and Down keep this much of what was in view
inline constexpr int notchAngle = 120;
} // namespace scrollsteps

// Enter, Return (the keypad's too) and Space without modifiers press the
// focused button.
bool isPressKey(int key, Qt::KeyboardModifiers modifiers);

enum class ScrollKey { None, LineUp, LineDown, PageUp, PageDown, Home, End };
// Up, Down, Page Up, Page Down, Home and End without modifiers.
ScrollKey scrollKeyOf(int key, Qt::KeyboardModifiers modifiers);

// The one scroll rule of every scroll view: its top is its originY (a list
// view's header lies above 0, and rows measured above the first ones made
// move it), its end originY + contentHeight - viewHeight (its top when the
// content is shorter than the view). Where the view is asked to go is kept
// between the two.
double clampedY(double y, double viewHeight, double contentHeight, double originY);

// Where a view of viewHeight showing contentHeight from contentY comes to
// rest after the key: always between its top and its end.
double scrolledByKey(ScrollKey key, double contentY, double viewHeight, double contentHeight, double originY = 0);

// Where a mouse wheel's turn of angleDeltaY (eighths of a degree, positive
// away from the user, that is up) takes the view: a fixed step per notch,
// in proportion for the finer steps of high-resolution wheels.
double scrolledByWheel(int angleDeltaY, double contentY, double viewHeight, double contentHeight, double originY = 0);

// A wheel event comes from a notched mouse wheel, not from a touchpad: no
// pixel distance, no scroll phase, and a vertical turn only. Touchpads
// (pixel distances or phases) keep the view's own smooth scrolling.
bool isNotchedWheel(QPoint angleDelta, QPoint pixelDelta, Qt::ScrollPhase phase);

// The rules for QML, and the page area's scrolling by keys.
class KeyRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static bool isPressKey(int key, int modifiers);
    // The page scroll view shown in the area: the last visible item below it
    // that is marked as one (its "pageScroll" property), so the top page's
    // when two are drawn; null when there is none.
    Q_INVOKABLE static QQuickItem *pageScrollIn(QQuickItem *area);
    // Scrolls the view (a Flickable) for a scroll key; false for other keys
    // and without a view, so the key goes on.
    Q_INVOKABLE static bool scrollByKey(QQuickItem *view, int key, int modifiers);
};

// Where a view showing [viewStart, viewStart + viewSize) along one axis comes
// to rest so that [itemStart, itemEnd) shows with `margin` around it (its
// start when it is larger than the view), moving the least it takes, and
// never past [minStart, maxStart].
double revealedStart(double viewStart, double viewSize, double itemStart, double itemEnd, double margin,
                     double minStart, double maxStart);

// Brings what takes the keyboard focus into view: when the focus moves to
// an item inside the target Flickable (Tab, Shift+Tab), every Flickable
// from the item up to the target, the target included, scrolls the least
// it takes to show the item (a shelf sideways, then the page). A list that
// does not scroll itself (not interactive) is left to the page that moves
// it: only the title page's comments and the home page's blocks are still
// such lists, and the exception goes with them (see ListTab's page path).
class FocusReveal : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)

public:
    using QObject::QObject;

    QQuickItem *target() const { return target_; }
    void setTarget(QQuickItem *target);
    // Scrolls the Flickables from `item` up to `until` to show it.
    static void reveal(QQuickItem *item, QQuickItem *until);

signals:
    void targetChanged();

private:
    void watchWindow(QQuickWindow *window);
    void focusMoved();

    QPointer<QQuickItem> target_;
    QPointer<QQuickWindow> window_;
};

// Tab and Shift+Tab along a ListView's rows in the order of its model: the
// view makes rows only near the screen and reuses them, so the focus chain
// alone holds only some rows, in no set order. Tab from a row goes to the
// next one (the view makes it and scrolls to it; a view that does not scroll
// itself, a list inside a page that moves it, has the page scroll instead,
// until the row lies in the page's sight), Shift+Tab to the one before;
// past either end the focus leaves the rows (staying inside the item above
// the view marked "tabArea", as FocusWrap keeps Tab there). Tab from before
// the rows enters at the first, Shift+Tab from after them at the last.
// Stops inside one row, and the view's head and foot, keep the focus chain.
class ListTab : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged)

public:
    using QObject::QObject;

    QQuickItem *view() const { return view_; }
    void setView(QQuickItem *view);
    // Moves the focus one stop on (forward) or back from where it is; false
    // when the rows have no say in the step.
    bool step(bool forward);

signals:
    void viewChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void pageMoved();
    void viewMoved();

private:
    void watchWindow(QQuickWindow *window);
    // The row of the view that holds `item` and its index: noRow outside the
    // rows (the head and the foot included), unplacedRow in a row the view
    // keeps for reuse.
    static constexpr int noRow = -1;
    static constexpr int unplacedRow = -2;
    int rowOf(QQuickItem *item, QQuickItem **row = nullptr) const;
    // The first (forward) or last stop of the row at `index`, made and
    // brought into sight when the view has none; null when it has no stop.
    QQuickItem *stopAt(int index, bool forward);
    // The page path: a list placed inside its page's scroll view (not
    // interactive), which the page moves. Only the title page's comments
    // and the home page's blocks are still so; it goes, with FocusReveal's
    // exception for such a list, once they are one list view each.
    //
    // The Flickable that moves a view which does not scroll itself (a list
    // inside a page scroll); null for a view that scrolls.
    QQuickItem *pageOf() const;
    // The shown row at `index`, or null.
    QQuickItem *shownRow(int index) const;
    // The row at `index`, made by scrolling the view to it and kept made as
    // the view's current row.
    QQuickItem *rowInView(int index);
    // The row at `index`, made and in the page's sight by scrolling the page.
    QQuickItem *rowInPage(int index, QQuickItem *page);
    // Of the rows the view shows, the one nearest to `index`; -1 for none.
    int nearestShownRow(int index) const;
    // Scrolls the page to show `box` (in its content's coordinates); whether
    // it moved.
    bool revealInPage(QQuickItem *page, const QRectF &box);
    void showInPage(QQuickItem *page, QQuickItem *row, QQuickItem *stop);
    void focusRow(QQuickItem *stop, Qt::FocusReason reason);
    // While the focus stays in the row Tab gave it to, the focused stop is
    // kept in sight as the view settles, until the view (or the page that
    // places it) is scrolled otherwise: a view placed by its page makes
    // rows and its estimate of the others' heights changes, which moves the
    // rows in the page; in a view that scrolls itself a row above the one
    // in sight that grows moves the rows below it.
    void follow(QQuickItem *row);
    void keepInSight();

    QPointer<QQuickItem> view_;
    QPointer<QQuickWindow> window_;
    QPointer<QQuickItem> followed_;
    QPointer<QQuickItem> followedPage_;
    bool revealing_ = false;
    bool checkPosted_ = false;
};

// Gives a Flickable the desktop's wheel: one notch of a mouse wheel moves it
// by a fixed step instead of a fling that grows with every notch. Touchpad
// scrolling is left to the Flickable.
//
// It also holds the view at its top, or at its end, while the view rests
// there: a view opens at its top, head in sight, and stays there whatever
// its content does while it is made (a list's header or rows growing move
// its originY, which a list view follows by leaving its contentY where it
// was, that is inside the head); sent to its end (End, or the wheel and
// Page Down all the way) it stays at the end as the rows made there are
// measured and move it. Scrolled away from either, it is held no more until
// it comes back. Scrolled means by the user (the wheel, the keys, the scroll
// bar, a drag, Tab: see scrollTo and noteScrolled) or by a program setting
// contentY (of a list view, while its content stands still: a program that
// moves a list view as it changes goes through scrollTo).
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
