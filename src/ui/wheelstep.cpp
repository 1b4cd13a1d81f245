#include "ui/wheelstep.h"
#include "ui/eventfilter.h"
#include "ui/keyrules.h"

#include <QHash>
#include <QWheelEvent>

#include <cmath>

namespace velmora {

namespace {

// The hold of each scroll view, by the view.
QHash<const QQuickItem *, WheelStep *> &wheelSteps()
{
    static QHash<const QQuickItem *, WheelStep *> steps;
    return steps;
}

// Set while scrollTo moves a view.
bool scrolling = false;

} // namespace

WheelStep::~WheelStep()
{
    // Its view may be gone already (a WheelStep is its view's child).
    wheelSteps().removeIf([this](const auto &entry) { return entry.value() == this; });
}

void WheelStep::setTarget(QQuickItem *target)
{
    if (target_ == target)
        return;
    if (target_) {
        disconnect(target_, nullptr, this, nullptr);
        if (wheelSteps().value(target_) == this)
            wheelSteps().remove(target_);
    }
    moveEventFilter(this, target_, target);
    hold_ = Hold::Top;
    if (target_) {
        wheelSteps().insert(target_, this);
        connect(target_, &QObject::destroyed, this, [this, view = target_.data()] {
            if (wheelSteps().value(view) == this)
                wheelSteps().remove(view);
        });
        noteContent();
        connect(target_, SIGNAL(contentYChanged()), this, SLOT(contentMoved()));
        for (const char *changed : {SIGNAL(originYChanged()), SIGNAL(contentHeightChanged()), SIGNAL(heightChanged())})
            connect(target_, changed, this, SLOT(contentChanged()));
        // A drag or a fling is the user's: held again where it ends at the top.
        connect(target_, SIGNAL(movementEnded()), this, SLOT(userMoved()));
    }
    emit targetChanged();
}

void WheelStep::scrollTo(QQuickItem *view, double y)
{
    if (!view)
        return;
    const double top = view->property("originY").toDouble();
    const double height = view->property("contentHeight").toDouble();
    y = clampedY(y, view->height(), height, top);
    // Where the user asked to go, read before the move: a list view creates
    // the delegates it moves to at once, and their measured heights move
    // its ends.
    const bool toTop = y <= top + 0.5;
    const bool toEnd = !toTop && y >= clampedY(top + height, view->height(), height, top) - 0.5;
    QMetaObject::invokeMethod(view, "cancelFlick");
    const bool was = scrolling;
    scrolling = true;
    if (toTop && placeHeader(view))
        y = view->property("originY").toDouble();
    view->setProperty("contentY", y);
    scrolling = was;
    if (WheelStep *step = wheelSteps().value(view)) {
        step->userMoved();
        if (toTop)
            step->hold_ = Hold::Top;
        else if (toEnd && view->property("count").isValid())
            step->hold_ = Hold::End;
        if (step->hold_ != Hold::None)
            step->contentChanged();
    }
}

void WheelStep::noteScrolled(QQuickItem *view)
{
    if (WheelStep *step = wheelSteps().value(view))
        step->userMoved();
}

bool WheelStep::isScrolling()
{
    return scrolling;
}

bool WheelStep::placeHeader(QQuickItem *view)
{
    const auto *header = view ? view->property("headerItem").value<QQuickItem *>() : nullptr;
    if (!header || view->property("count").toInt() <= 0)
        return false;
    if (std::abs(header->y() - view->property("originY").toDouble()) <= 0.5)
        return false;
    constexpr int beginning = 1; // ListView.Beginning
    QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, 0), Q_ARG(int, beginning));
    return true;
}

double WheelStep::endY() const
{
    return clampedY(target_->property("originY").toDouble() + target_->property("contentHeight").toDouble(),
                    target_->height(), target_->property("contentHeight").toDouble(),
                    target_->property("originY").toDouble());
}

WheelStep::Hold WheelStep::holdHere() const
{
    const double y = target_->property("contentY").toDouble();
    if (std::abs(y - target_->property("originY").toDouble()) <= 0.5)
        return Hold::Top;
    // Only a list view's end moves as its delegates are measured; another
    // Flickable's grows only with new content, which is not followed.
    if (std::abs(y - endY()) <= 0.5 && target_->property("count").isValid())
        return Hold::End;
    return Hold::None;
}

bool WheelStep::userHolds() const
{
    // Dragged or flung, or its scroll bar pressed.
    if (target_->property("moving").toBool())
        return true;
    const QList<QQuickItem *> children = target_->childItems();
    for (const QQuickItem *child : children)
        if (child->inherits("QQuickScrollBar") && child->property("pressed").toBool())
            return true;
    return false;
}

void WheelStep::noteContent()
{
    seenOrigin_ = target_->property("originY").toDouble();
    seenHeight_ = target_->property("contentHeight").toDouble();
    seenViewHeight_ = target_->height();
    seenCount_ = target_->property("count").toInt();
}

void WheelStep::userMoved()
{
    if (!target_)
        return;
    hold_ = holdHere();
    noteContent();
}

void WheelStep::contentMoved()
{
    if (restoring_ || !target_)
        return;
    if (userHolds()) {
        hold_ = Hold::None;
        return;
    }
    // A list view moved while its content changed: its own move (keeping
    // its delegates in place as its header and delegates are created and
    // measured), which the hold undoes. Another Flickable moves only when asked to (or back
    // within its bounds).
    if (target_->property("count").isValid()
        && (target_->property("originY").toDouble() != seenOrigin_
            || target_->property("contentHeight").toDouble() != seenHeight_ || target_->height() != seenViewHeight_)) {
        contentChanged();
        return;
    }
    // Moved by a program (a scroll into view): held where it rests.
    hold_ = holdHere();
    noteContent();
}

void WheelStep::contentChanged()
{
    if (holdPosted_)
        return;
    holdPosted_ = true;
    QMetaObject::invokeMethod(this, &WheelStep::keepHold, Qt::QueuedConnection);
}

void WheelStep::keepHold()
{
    holdPosted_ = false;
    if (!target_)
        return;
    if (userHolds())
        hold_ = Hold::None;
    // Rows added to a list held at its end (the next page of a list that
    // loads as it is scrolled) leave it where it was: following them would
    // load the next page, and the next.
    const QVariant count = target_->property("count");
    if (hold_ == Hold::End && count.isValid() && count.toInt() != seenCount_)
        hold_ = Hold::None;
    // A few rounds: going to the end creates delegates there, whose
    // measured heights move the end again.
    for (int round = 0; round < 4 && hold_ != Hold::None; ++round) {
        const double y = hold_ == Hold::Top ? target_->property("originY").toDouble() : endY();
        if (std::abs(target_->property("contentY").toDouble() - y) <= 0.5)
            break;
        restoring_ = true;
        QMetaObject::invokeMethod(target_, "cancelFlick");
        target_->setProperty("contentY", y);
        restoring_ = false;
        target_->ensurePolished();
    }
    noteContent();
}

bool WheelStep::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel || watched != target_)
        return false;
    auto *wheel = static_cast<QWheelEvent *>(event);
    if (!isNotchedWheel(wheel->angleDelta(), wheel->pixelDelta(), wheel->phase()))
        return false;
    scrollTo(target_,
             scrolledByWheel(wheel->angleDelta().y(), target_->property("contentY").toDouble(), target_->height(),
                             target_->property("contentHeight").toDouble(), target_->property("originY").toDouble()));
    wheel->accept();
    return true;
}

} // namespace velmora
