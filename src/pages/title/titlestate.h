#pragma once

#include "core/json/models.h"
#include "core/links/linkgrouping.h"
#include "core/query/querybuilder.h"
#include "core/query/watchhistory.h"
#include "pages/title/linksstate.h"
#include "pages/title/titleview.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace velmora {

// The resume target of a title: the locator of its newest continue-watching
// entry when the page was opened to resume; an entry without a locator gives
// an empty one.
std::optional<LinkLocator> resumeTargetOf(const std::vector<PlayedEntry> &played, qint64 postId, bool resume);

// The query key of a title: "post:<id>:<signed in>".
QString postQueryKey(qint64 postId, bool signedIn);
// The fetch of the title: the first object of "posts", else a StateError.
QCoro::Task<Json> fetchPostDetail(QString url, qint64 postId);
QCoro::Task<Json> fetchRelatedPosts(QString url, qint64 postId);

// The title page's state: the title's query, its related titles, and the
// view of the loaded title.
class TitleState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(double postId READ qmlPostId WRITE setQmlPostId NOTIFY postIdChanged)
    Q_PROPERTY(bool resume READ resume WRITE setResume NOTIFY resumeChanged)
    Q_PROPERTY(velmora::QueryBuilder *query READ query CONSTANT)
    Q_PROPERTY(velmora::TitleView *view READ view NOTIFY viewChanged)
    // The related titles' raw objects.
    Q_PROPERTY(QVariantList related READ related NOTIFY relatedChanged)

public:
    explicit TitleState(QObject *parent = nullptr);
    ~TitleState() override;

    PostId postId() const { return postId_; }
    void setPostId(PostId id);
    double qmlPostId() const { return toQmlPostId(postId_); }
    void setQmlPostId(double id) { setPostId(fromQmlPostId(id)); }
    bool resume() const { return resume_; }
    void setResume(bool resume);
    QueryBuilder *query() const { return query_; }
    TitleView *view() const { return view_; }
    QVariantList related() const;

    // The session the queries follow; the process-wide link when none is set.
    void setSession(SessionLink *session);

    // Made by QML, it loads once every property is set (the resume flag
    // before the first answer, also a cached one).
    void classBegin() override { building_ = true; }
    void componentComplete() override;

signals:
    void postIdChanged();
    void resumeChanged();
    void viewChanged();
    void relatedChanged();

private:
    void describe();
    void onQuery();
    static void retire(TitleView *view);
    SessionLink *session() const;

    PostId postId_ = 0;
    bool resume_ = false;
    bool building_ = false;
    QPointer<SessionLink> session_;
    QueryBuilder *query_ = nullptr;
    QueryBuilder *related_ = nullptr;
    TitleView *view_ = nullptr;
};

} // namespace velmora
