#pragma once

#include "core/json/models.h"
#include "core/links/linkgrouping.h"
#include "core/query/querybuilder.h"
#include "core/query/watchhistory.h"
#include "pages/title/linksstate.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace velmora {

// The names of a term list joined with "، "; absent for an empty list.
std::optional<QString> namesOf(const std::vector<Term> &terms);

// The hero's facts line: the IMDb item (score and count) when the score is
// worth showing, then the plain texts in order.
struct FactsLine
{
    std::optional<QString> score;
    QString count; // formatted, empty when there is none
    QStringList texts;
};
FactsLine factsOf(const PostDetail &post);

// The cast shelf's role label of a taxonomy.
QString roleLabelOf(const QString &taxonomy);
struct CastEntry
{
    qint64 id = 0;
    QString name;
    QString role;
    QString thumb;
    QString location;
};
// Directors, then actors, then writers, duplicates kept.
std::vector<CastEntry> castOf(const PostDetail &post);

// The note cards: the dub note and the quality note, each when its trimmed
// text is not empty.
struct PostNote
{
    QString kind; // "dub" or "quality"
    QString title;
    QString text;
};
std::vector<PostNote> notesOf(const std::optional<QString> &dubInfo, const std::optional<QString> &qualityInfo);

// What one title's view shows once loaded: the hero's texts, the watch-list
// mark, the cast and the links section. It lives while the page shows data
// of the same title; a reload that goes through the loading view makes a new
// one.
class TitleView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the title page")
    Q_PROPERTY(double postId READ qmlPostId CONSTANT)
    Q_PROPERTY(QVariantMap post READ post NOTIFY postChanged)
    Q_PROPERTY(QString title READ title NOTIFY postChanged)
    Q_PROPERTY(QString shortTitle READ shortTitle NOTIFY postChanged)
    Q_PROPERTY(bool isSerial READ isSerial CONSTANT)
    Q_PROPERTY(QString thumbnail READ thumbnail NOTIFY postChanged)
    Q_PROPERTY(QString score READ score NOTIFY postChanged)
    Q_PROPERTY(QString scoreCount READ scoreCount NOTIFY postChanged)
    Q_PROPERTY(QStringList facts READ facts NOTIFY postChanged)
    // [{name, location}]
    Q_PROPERTY(QVariantList genres READ genres NOTIFY postChanged)
    Q_PROPERTY(QString plot READ plot NOTIFY postChanged)
    // [{kind, title, text}]
    Q_PROPERTY(QVariantList notes READ notes NOTIFY postChanged)
    Q_PROPERTY(QString update READ update NOTIFY postChanged)
    Q_PROPERTY(bool hasTrailer READ hasTrailer NOTIFY postChanged)
    Q_PROPERTY(bool saved READ saved NOTIFY savedChanged)
    // [{name, role, thumb, location}]
    Q_PROPERTY(QVariantList cast READ cast NOTIFY postChanged)
    Q_PROPERTY(QString downloadMessage READ downloadMessage CONSTANT)
    Q_PROPERTY(velmora::LinksState *links READ links CONSTANT)

public:
    TitleView(PostDetail post, std::optional<LinkLocator> resume, QObject *parent = nullptr);

    const PostDetail &detail() const { return post_; }
    void setPost(PostDetail post);

    PostId postId() const { return post_.id(); }
    double qmlPostId() const { return toQmlPostId(postId()); }
    QVariantMap post() const;
    QString title() const;
    QString shortTitle() const;
    bool isSerial() const { return post_.isSerial(); }
    QString thumbnail() const { return post_.post().thumbnail().value_or(QString()); }
    QString score() const { return facts_.score.value_or(QString()); }
    QString scoreCount() const { return facts_.count; }
    QStringList facts() const { return facts_.texts; }
    QVariantList genres() const;
    QString plot() const;
    QVariantList notes() const;
    QString update() const { return post_.post().update().value_or(QString()); }
    // Only a web address plays; any other trailer gets no button.
    bool hasTrailer() const;
    bool saved() const { return saved_; }
    QVariantList cast() const;
    QString downloadMessage() const;
    LinksState *links() const { return links_; }
    const std::optional<LinkLocator> &resumeTarget() const { return resume_; }

    // The optimistic watch-list toggle; taps while its request runs are ignored.
    Q_INVOKABLE void toggleWatchlist();
    QCoro::Task<> toggleWatchlistTask();
    Q_INVOKABLE void playTrailer();

signals:
    void postChanged();
    void savedChanged();

private:
    PostDetail post_;
    FactsLine facts_;
    std::optional<LinkLocator> resume_;
    bool saved_ = false;
    bool toggling_ = false;
    LinksState *links_ = nullptr;
};

} // namespace velmora
