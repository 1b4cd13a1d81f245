#pragma once

#include "core/json/models.h"

#include <QCoroTask>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmora {

class SessionLink;

// The users' rating of a title: the average and vote count shown, the star
// picked and not sent yet, and sending it once per device (the store keeps
// "user-postRate-" and the post id after a vote the service took).
class RatingState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The title's detail record as QML holds it (a map of its fields); read once.
    Q_PROPERTY(QVariant post READ post WRITE setPost NOTIFY postChanged)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(qint64 count READ count NOTIFY changed)
    Q_PROPERTY(int selected READ selected NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)

public:
    // Reads the post when QML sets it; the process-wide session link.
    explicit RatingState(QObject *parent = nullptr);
    RatingState(const PostDetail &detail, SessionLink *session, QObject *parent = nullptr);

    QVariant post() const { return post_; }
    // The first post given sets the average and the count; later ones are kept
    // for QML but read no more, so a vote's answer stays on screen.
    void setPost(const QVariant &post);

    // "-" for no average, else one decimal without a trailing ".0".
    QString label() const;
    double average() const;
    qint64 count() const { return count_; }
    // The picked star, 0 when none.
    int selected() const { return selected_.value_or(0); }
    bool busy() const { return busy_; }
    // " (" count " رای) · امتیاز بدید".
    QString summary() const;
    // Star i (1 to 5) is drawn filled.
    Q_INVOKABLE bool filled(int star) const;
    // A tap on star i; ignored while a vote is being sent.
    Q_INVOKABLE void select(int star);
    Q_INVOKABLE void send();
    QCoro::Task<> submit();

    static QString voteKey(qint64 postId);

signals:
    void changed();
    void postChanged();

private:
    qint64 postId_ = 0;
    std::optional<QString> value_;
    qint64 count_ = 0;
    std::optional<int> selected_;
    bool busy_ = false;
    SessionLink *session_ = nullptr;
    QVariant post_;
    bool read_ = false;
};

} // namespace velmora
