// The title's comments as the page's own list view, against the fake
// service: delegates only for the comments in sight, in their places wherever
// the page is scrolled, a comment's state kept while its delegate is gone, and
// the user's place kept through the reload after a change.

#include "pages/title/commentformstate.h"
#include "pages/title/commentitemstate.h"
#include "pages/title/commentrows.h"
#include "pages/title/commentsstate.h"

#include "core/boot/seams.h"
#include "core/net/request.h"
#include "support/fakeservice.h"
#include "support/testutil.h"
#include "support/waits.h"
#include "ui/fonts.h"
#include "ui/wheelstep.h"

#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQmlIncubationController>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>

Q_IMPORT_QML_PLUGIN(Velmora_CorePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_UiPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_StatePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_PagesPlugin)

using namespace velmora;
using velmora::testing::FakeService;

namespace {

constexpr int commentCount = 300;

// Comments of one to four lines, the first a spoiler.
Json comments()
{
    Json list = Json::array();
    for (int i = 1; i <= commentCount; ++i) {
        std::string content = "نظر " + std::to_string(i);
        for (int k = 0; k < i % 4; ++k)
            content +=
                " متنی بلندتر که در ستون نظرها به سطر بعد می‌رود و ارتفاع "
                "نظر "
                "را "
                "بیشتر "
                "می‌کند.";
        list.push_back(Json{{"comment_ID", std::to_string(i)},
                            {"comment_author", "کاربر " + std::to_string(i)},
                            {"comment_content", content},
                            {"spoile", i == 1}});
    }
    return list;
}

const char *scene = R"(
import QtQuick
import Velmora.Pages.Title

Item {
    id: page
    width: 900
    height: 700
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    CommentsSection {
        objectName: "section"
        anchors.fill: parent
        postId: 77
        // What the title page shows above its comments.
        head: Component {
            Item { height: 250 }
        }
    }
}
)";

// The boxes of every shown item of the section, in the page's coordinates.
QHash<QQuickItem *, QRectF> commentsViewBoxes(QQuickItem *page, QQuickItem *section)
{
    QHash<QQuickItem *, QRectF> boxes;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (!item->isVisible())
            return;
        const QRectF box = item->mapRectToItem(page, QRectF(0, 0, item->width(), item->height()));
        if (box.width() >= 1 && box.height() >= 1 && box.bottom() > 0 && box.top() < page->height())
            boxes.insert(item, box);
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(section);
    return boxes;
}

void commentsViewMirror(QQuickItem *page, bool enabled)
{
    QQmlProperty(page, QStringLiteral("LayoutMirroring.enabled"), qmlContext(page)).write(enabled);
}

} // namespace

class TestCommentsView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void onlyCommentsInSightHaveViews();
    void commentsWhereThePageShowsThem_data();
    void commentsWhereThePageShowsThem();
    void stateOutlivesItsView();
    void pageRestsOnceScrolled_data();
    void pageRestsOnceScrolled();
    void mirroredLayoutIsTheMirrorImage_data();
    void mirroredLayoutIsTheMirrorImage();
    void tabWalksEveryComment();
    void reloadKeepsThePlace_data();
    void reloadKeepsThePlace();

private:
    // The comments with a delegate on screen, by id, with their top and bottom
    // in the page's viewport.
    struct Shown
    {
        QString id;
        qreal top = 0;
        qreal bottom = 0;
    };
    QList<Shown> shown() const;
    QList<QQuickItem *> commentItems() const;
    void scrollTo(qreal fraction);

    std::unique_ptr<FakeService> service;
    std::unique_ptr<SessionLink> link;
    std::unique_ptr<QQuickView> view;
    QQuickItem *page = nullptr;
    // The list view: the page's scroller.
    QQuickItem *list = nullptr;
    CommentsState *state = nullptr;
    Json served;
};

void TestCommentsView::initTestCase()
{
    setSigningKey(velmora::testing::testKey);
    registerFonts();
}

void TestCommentsView::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    service = std::make_unique<FakeService>();
    QVERIFY(service->listen());
    service->setSigningKey(velmora::testing::testKey);
    served = comments();
    service->route("/r/post-comments", [this](const velmora::testing::FakeRequest &) {
        return velmora::testing::FakeResponse::json(Json{{"comments", served}, {"has_more", false}});
    });
    link = std::make_unique<SessionLink>();
    link->route = [this](const QString &key) -> std::optional<QString> { return service->url("/r/" + key); };
    link->isLoggedIn = [] { return false; };
    sessionLink = link.get();

    view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    view->resize(900, 700);
    QQmlComponent component(view->engine());
    component.setData(scene, QUrl(QStringLiteral("scene.qml")));
    auto *root = qobject_cast<QQuickItem *>(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    root->setParentItem(view->contentItem());
    root->setParent(view.get());
    page = root;
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    list = root->findChild<QQuickItem *>(QStringLiteral("section"));
    QVERIFY(list);
    state = list->property("comments").value<CommentsState *>();
    QVERIFY(state);
    QTRY_COMPARE(state->list()->count(), commentCount);
}

void TestCommentsView::cleanup()
{
    // What the section makes over frames is done before the window goes.
    if (view && view->incubationController())
        QTRY_COMPARE_WITH_TIMEOUT(view->incubationController()->incubatingObjectCount(), 0, 30000);
    view.reset();
    sessionLink = nullptr;
    QVERIFY2(service->problems().isEmpty(), qPrintable(service->problems().join('\n')));
}

QList<QQuickItem *> TestCommentsView::commentItems() const
{
    // A list view's delegates are in the item tree, not among the QObject children.
    QList<QQuickItem *> out;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (item->objectName() == QLatin1String("comment"))
            out.append(item);
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(page);
    return out;
}

QList<TestCommentsView::Shown> TestCommentsView::shown() const
{
    QList<Shown> out;
    for (QQuickItem *item : commentItems()) {
        if (!item->isVisible() || !item->parentItem())
            continue;
        auto *s = item->property("commentState").value<CommentItemState *>();
        const qreal top = item->mapToItem(page, QPointF(0, 0)).y();
        if (s && top + item->height() > 0 && top < page->height())
            out.append({s->commentId(), top, top + item->height()});
    }
    return out;
}

void TestCommentsView::scrollTo(qreal fraction)
{
    // From the list's top (its head above 0) to its end.
    const qreal top = list->property("originY").toReal();
    const qreal end = top + list->property("contentHeight").toReal() - list->height();
    list->setProperty("contentY", top + std::max(0.0, fraction * (end - top)));
}

void TestCommentsView::onlyCommentsInSightHaveViews()
{
    // The list is as tall as all its comments…
    QTRY_VERIFY(list->property("contentHeight").toReal() > commentCount * 40);
    // …but only a screenful of them has delegates, also once scrolled through.
    QVERIFY2(commentItems().size() < 40, qPrintable(QString::number(commentItems().size())));
    for (qreal f = 0; f <= 1.0; f += 0.1) {
        scrollTo(f);
        QTest::qWait(0);
    }
    QVERIFY2(commentItems().size() < 60, qPrintable(QString::number(commentItems().size())));
}

void TestCommentsView::commentsWhereThePageShowsThem_data()
{
    QTest::addColumn<qreal>("fraction");
    QTest::newRow("top") << 0.0;
    QTest::newRow("a third") << 0.33;
    QTest::newRow("middle") << 0.5;
    QTest::newRow("end") << 1.0;
}

void TestCommentsView::commentsWhereThePageShowsThem()
{
    QFETCH(qreal, fraction);
    // The estimate of the comments' height settles as the page scrolls:
    // scrolled again until every line of the list in sight shows a comment
    // (or the gap between two) and the comments follow each other in order.
    auto settled = [&] {
        scrollTo(fraction);
        QList<Shown> rows = shown();
        if (rows.isEmpty())
            return false;
        std::sort(rows.begin(), rows.end(), [](const Shown &a, const Shown &b) { return a.top < b.top; });
        for (qsizetype i = 1; i < rows.size(); ++i) {
            if (rows[i].id.toInt() != rows[i - 1].id.toInt() + 1)
                return false;
            if (rows[i].top - rows[i - 1].bottom > 15)
                return false;
        }
        // The viewport is filled, but for the head above the comments and
        // the foot below them.
        const bool fromTop = rows.front().top <= (rows.front().id.toInt() == 1 ? page->height() : 15);
        const bool toEnd = rows.back().bottom >= page->height() - 1 || rows.back().id.toInt() == commentCount;
        return fromTop && toEnd;
    };
    QTRY_VERIFY(settled());
    if (fraction == 1.0) {
        const QList<Shown> rows = shown();
        const auto last = std::find_if(rows.begin(), rows.end(),
                                       [](const Shown &s) { return s.id == QString::number(commentCount); });
        QVERIFY(last != rows.end());
        // Just above the 48 px under the comments: nothing blank below it.
        QVERIFY2(std::abs(last->bottom - (page->height() - 48)) <= 1, qPrintable(QString::number(last->bottom)));
    }
}

void TestCommentsView::stateOutlivesItsView()
{
    CommentItemState *first = state->stateAt(0);
    QVERIFY(first->covered());
    first->reveal();
    // Away to the end, where the first comment's delegate is gone or pooled…
    QTRY_VERIFY((scrollTo(1.0), !shown().isEmpty() && shown().front().id.toInt() > 100));
    // …and back: it shows uncovered.
    QTRY_VERIFY((scrollTo(0.0), !shown().isEmpty() && shown().front().id == QStringLiteral("1")));
    for (QQuickItem *item : commentItems()) {
        auto *s = item->property("commentState").value<CommentItemState *>();
        if (item->isVisible() && s && s->commentId() == QStringLiteral("1")) {
            QVERIFY(!s->covered());
            auto *glass = item->findChild<QQuickItem *>(QStringLiteral("spoilerGlass"));
            // The cover is gone, or at least hidden.
            QVERIFY(!glass || !glass->isVisible());
            return;
        }
    }
    QFAIL("no view for the first comment");
}

void TestCommentsView::pageRestsOnceScrolled_data()
{
    QTest::addColumn<qreal>("fraction");
    // Scrolled to the place again at every look (as a dragged scroll bar
    // holds it), until the list's height holds still between two looks.
    QTest::addColumn<bool>("held");
    QTest::newRow("top") << 0.0 << false;
    QTest::newRow("a third") << 0.33 << false;
    QTest::newRow("a third, held") << 0.33 << true;
    QTest::newRow("middle") << 0.5 << false;
    QTest::newRow("end") << 1.0 << false;
}

void TestCommentsView::pageRestsOnceScrolled()
{
    // Scrolled once and left alone, the page stops drawing: the section
    // neither moves its list nor creates delegates in frame after frame.
    QFETCH(qreal, fraction);
    QFETCH(bool, held);
    int frames = 0;
    connect(view.get(), &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
    scrollTo(fraction);
    qreal height = -1;
    if (held)
        QTRY_VERIFY_WITH_TIMEOUT((scrollTo(fraction), QQuickTest::qWaitForPolish(view.get()),
                                  std::exchange(height, list->property("contentHeight").toReal())
                                      == list->property("contentHeight").toReal()),
                                 60000);
    // Quiet: no frame drawn between two looks, twice in a row (the first
    // look only starts the count). A page that keeps asking for a polish
    // draws a frame for each one and never gets there.
    int stillLooks = 0;
    auto still = [&] {
        stillLooks = std::exchange(frames, 0) == 0 ? stillLooks + 1 : 0;
        return stillLooks >= 3;
    };
    QTRY_VERIFY_WITH_TIMEOUT(still(), 60000);
    QVERIFY(!QQuickTest::qIsPolishScheduled(view.get()));
    QVERIFY(!shown().isEmpty());
    // Nothing left over that asks for another frame.
    QCoreApplication::processEvents();
    QVERIFY(!QQuickTest::qIsPolishScheduled(view.get()));
    QCOMPARE(frames, 0);
}

void TestCommentsView::mirroredLayoutIsTheMirrorImage_data()
{
    QTest::addColumn<qreal>("fraction");
    QTest::newRow("top") << 0.0;
    QTest::newRow("a third") << 0.33;
}

void TestCommentsView::mirroredLayoutIsTheMirrorImage()
{
    // Laid out left to right and back, every shown part of the section
    // (the comments' texts and buttons, the list's height and what lies
    // under it) stands where the mirror of the other layout puts it.
    QFETCH(qreal, fraction);
    QQuickItem *section = list;
    const auto listHeight = [this] { return list->property("contentHeight").toReal(); };
    // Scrolled until the list's height holds still between two looks and
    // what the rows make over their next frames (a comment's actions) is
    // made: a row made between the two layouts would change its height.
    qreal height = -1;
    const auto making = [&] {
        return view->incubationController() ? view->incubationController()->incubatingObjectCount() : 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT((scrollTo(fraction), QQuickTest::qWaitForPolish(view.get()),
                              std::exchange(height, listHeight()) == listHeight() && making() == 0),
                             30000);
    const qreal y = list->property("contentY").toReal();

    const QHash<QQuickItem *, QRectF> rtl = commentsViewBoxes(page, section);
    const qreal rtlHeight = listHeight();
    commentsViewMirror(page, false);
    QTRY_VERIFY_WITH_TIMEOUT(QQuickTest::qWaitForPolish(view.get()) && making() == 0, 30000);
    const QHash<QQuickItem *, QRectF> ltr = commentsViewBoxes(page, section);
    const qreal ltrHeight = listHeight();
    commentsViewMirror(page, true);
    QTRY_VERIFY_WITH_TIMEOUT(QQuickTest::qWaitForPolish(view.get()) && making() == 0, 30000);
    const QHash<QQuickItem *, QRectF> back = commentsViewBoxes(page, section);

    QCOMPARE(ltrHeight, rtlHeight);
    QCOMPARE(listHeight(), rtlHeight);
    // The list stood where it was: no row made again at its top.
    QCOMPARE(list->property("contentY").toReal(), y);
    QStringList wrong;
    int compared = 0;
    for (auto it = rtl.cbegin(); it != rtl.cend(); ++it) {
        const auto other = ltr.constFind(it.key());
        if (other == ltr.cend()) {
            wrong << QStringLiteral("%1 gone in the left-to-right layout").arg(it.key()->metaObject()->className());
            continue;
        }
        ++compared;
        const QRectF r = it.value();
        const QRectF l = other.value();
        const QRectF b = back.value(it.key());
        const qreal mirroredX = page->width() - l.x() - l.width();
        if (std::abs(r.x() - mirroredX) > 1 || std::abs(r.y() - l.y()) > 1 || std::abs(r.width() - l.width()) > 1
            || std::abs(r.height() - l.height()) > 1 || b != r)
            wrong << QStringLiteral("%1 %2 at %3,%4 %5x%6; left to right %7,%8; back %9,%10")
                         .arg(it.key()->metaObject()->className(), it.key()->objectName())
                         .arg(r.x())
                         .arg(r.y())
                         .arg(r.width())
                         .arg(r.height())
                         .arg(l.x())
                         .arg(l.y())
                         .arg(b.x())
                         .arg(b.y());
    }
    QVERIFY(compared > 20);
    wrong.sort();
    QVERIFY2(wrong.isEmpty(), qPrintable(QString::number(wrong.size()) + u'\n' + wrong.mid(0, 20).join(u'\n')));
}

void TestCommentsView::tabWalksEveryComment()
{
    // The comment (its index) holding the focus, or -1.
    const auto focusedComment = [&]() -> int {
        for (QQuickItem *up = view->activeFocusItem(); up; up = up->parentItem())
            if (up->objectName() == QLatin1String("comment"))
                return up->property("index").toInt();
        return -1;
    };
    const auto commentOf = [](QQuickItem *item) {
        while (item && item->objectName() != QLatin1String("comment"))
            item = item->parentItem();
        return item;
    };
    // The focused control shows its ring and lies in the list's view.
    const auto inSight = [&]() -> QString {
        QQuickItem *focused = view->activeFocusItem();
        if (!commentOf(focused))
            return QStringLiteral("the focus left the comments");
        const QRectF box = focused->mapRectToItem(page, QRectF(0, 0, focused->width(), focused->height()));
        if (box.top() < -0.5 || box.bottom() > page->height() + 0.5)
            return QStringLiteral("%1 of comment %2 at %3 to %4")
                .arg(focused->objectName())
                .arg(focusedComment())
                .arg(box.top())
                .arg(box.bottom());
        const QList<QQuickItem *> rings = focused->findChildren<QQuickItem *>(QStringLiteral("focusRing"));
        if (std::none_of(rings.begin(), rings.end(), [&](QQuickItem *ring) {
                return ring->isVisible() && ring->property("control").value<QQuickItem *>() == focused;
            }))
            return QStringLiteral("no ring on %1 of comment %2").arg(focused->objectName()).arg(focusedComment());
        return {};
    };
    // The keys go straight to the window, without the turn of the event
    // loop QTest gives each: the walk looks at the page itself, waiting for
    // the state it checks.
    const auto press = [&](bool forward) {
        const int key = forward ? Qt::Key_Tab : Qt::Key_Backtab;
        const Qt::KeyboardModifiers modifiers = forward ? Qt::NoModifier : Qt::ShiftModifier;
        QKeyEvent down(QEvent::KeyPress, key, modifiers);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers);
        QCoreApplication::sendEvent(view.get(), &down);
        QCoreApplication::sendEvent(view.get(), &up);
    };
    // Presses Tab (or Shift+Tab) until `done`, each comment the focus
    // reaches in sight and in order, into `walked`.
    const auto walk = [&](bool forward, QList<int> &walked, const std::function<bool()> &done) {
        for (int i = 0; i < 20 * commentCount && !done(); ++i) {
            press(forward);
            const int at = focusedComment();
            if (at < 0)
                continue;
            QString wrong;
            QTRY_VERIFY2_WITH_TIMEOUT((wrong = inSight()).isEmpty(), qPrintable(wrong), 30000);
            if (walked.isEmpty() || walked.last() != at) {
                QCOMPARE(at, forward ? int(walked.size()) : commentCount - 1 - int(walked.size()));
                walked << at;
            }
        }
    };

    auto *before = page->findChild<QQuickItem *>(QStringLiteral("spoilerCheck"));
    QVERIFY(before);
    before->forceActiveFocus(Qt::TabFocusReason);
    QList<int> walked;
    walk(true, walked, [&] { return walked.size() == commentCount && focusedComment() < 0; });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(walked.size(), commentCount);
    // Past the last comment the focus left the list; Shift+Tab comes back
    // to the last and walks them all back to the field above.
    QList<int> back;
    walk(false, back, [&] { return before->hasActiveFocus(); });
    if (QTest::currentTestFailed())
        return;
    QVERIFY(before->hasActiveFocus());
    QCOMPARE(back.size(), commentCount);
}

void TestCommentsView::reloadKeepsThePlace_data()
{
    // Where the change is made: the form of a new comment in the list's
    // head, the reply form of a comment down the list, a reply deleted deep
    // in a thread, or a top-level comment deleted (the one after it takes
    // its place).
    QTest::addColumn<QString>("change");
    QTest::newRow("new comment") << "send";
    QTest::newRow("reply") << "reply";
    QTest::newRow("reply deleted") << "delete reply";
    QTest::newRow("comment deleted") << "delete comment";
}

void TestCommentsView::reloadKeepsThePlace()
{
    QFETCH(QString, change);
    constexpr int row = 40;
    const QString id = QString::number(row + 1);
    served[row]["replies"] = Json::array({Json{{"comment_ID", "r1"},
                                               {"comment_author", "پاسخ‌دهنده"},
                                               {"comment_content", "موافقم."},
                                               {"replies", Json::array()}}});
    service->route("/r/send-comment", [](const velmora::testing::FakeRequest &) {
        return velmora::testing::FakeResponse::json(Json{{"error", false}, {"message", "ثبت شد"}});
    });
    state->reload();
    QTRY_VERIFY(state->rows()->count() == commentCount && !state->list()->loading());

    // The item whose place is kept: the head's form, or the row's comment.
    const auto rowView = [&](const QString &commentId) -> QQuickItem * {
        for (QQuickItem *item : commentItems()) {
            auto *s = item->property("commentState").value<CommentItemState *>();
            if (item->isVisible() && s && s->commentId() == commentId)
                return item;
        }
        return nullptr;
    };
    const auto form = [&]() -> QQuickItem * { return list->findChild<QQuickItem *>(QStringLiteral("commentForm")); };
    const bool inHead = change == u"send";
    QQuickItem *kept = nullptr;
    // Moved as a user moves it (the wheel, the keys): the view is held
    // where it is put, not at its top.
    if (inHead) {
        QTRY_VERIFY((kept = form()) && kept->height() > 0);
        // The form 120 px below the view's top.
        WheelStep::scrollTo(list, kept->mapToItem(list->property("contentItem").value<QQuickItem *>(), {}).y() - 120);
    } else {
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 0 /* Beginning */));
        WheelStep::noteScrolled(list);
        QTRY_VERIFY((kept = rowView(id)));
        WheelStep::scrollTo(list, list->property("contentY").toReal() - 90);
    }
    QTRY_VERIFY(view->incubationController()->incubatingObjectCount() == 0);
    QQuickTest::qWaitForPolish(view.get());
    const qreal before = kept->mapToItem(page, {}).y();

    int generation = state->list()->generation();
    if (inHead) {
        // A new comment on top of the list.
        served.insert(served.begin(), Json{{"comment_ID", "0"}, {"comment_author", "تازه"}, {"comment_content", "نو"}});
        auto *formState = kept->findChild<CommentFormState *>();
        QVERIFY(formState);
        formState->setName(QStringLiteral("مهمان"));
        formState->setEmail(QStringLiteral("a@b.c"));
        formState->setText(QStringLiteral("نو"));
        formState->send();
    } else if (change == u"reply") {
        CommentItemState *thread = state->stateAt(row);
        thread->setReplying(true);
        QQuickItem *reply = nullptr;
        QTRY_VERIFY((reply = rowView(id)->findChild<QQuickItem *>(QStringLiteral("replyForm")))
                    && reply->property("item").value<QQuickItem *>());
        served[row]["replies"].push_back(
            Json{{"comment_ID", "r2"}, {"comment_author", "مهمان"}, {"comment_content", "نو"}});
        auto *formState = reply->property("item").value<QQuickItem *>()->findChild<CommentFormState *>();
        QVERIFY(formState);
        formState->setName(QStringLiteral("مهمان"));
        formState->setEmail(QStringLiteral("a@b.c"));
        formState->setText(QStringLiteral("نو"));
        formState->send();
    } else if (change == u"delete reply") {
        auto *nested = qobject_cast<CommentItemState *>(state->stateAt(row)->replyStates().front());
        QVERIFY(nested);
        served[row]["replies"] = Json::array();
        // What the item does once the service took the deletion.
        emit nested->listStale();
    } else {
        served.erase(served.begin() + row);
        emit state->stateAt(row)->listStale();
    }
    QTRY_VERIFY(state->list()->generation() > generation && !state->list()->loading());
    QTRY_VERIFY(view->incubationController()->incubatingObjectCount() == 0);
    QQuickTest::qWaitForPolish(view.get());

    // The same place: the form, the thread, or the comment that followed
    // the deleted one, stands where the user had it.
    if (change == u"delete comment")
        kept = rowView(QString::number(row + 2));
    else if (!inHead)
        kept = rowView(id);
    else
        kept = form();
    QVERIFY(kept);
    const qreal after = kept->mapToItem(page, {}).y();
    QVERIFY2(std::abs(after - before) <= 1, qPrintable(QStringLiteral("%1 before, %2 after").arg(before).arg(after)));
    if (change == u"reply")
        QTRY_COMPARE(state->stateAt(row)->replyStates().size(), 2);
}

QTEST_MAIN(TestCommentsView)
#include "tst_commentsview.moc"
