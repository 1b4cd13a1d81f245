#pragma once

#include "core/boot/seams.h"
#include "core/json/models.h"
#include "core/json/optionitem.h"
#include "core/query/pagerequests.h"
#include "core/query/searchquery.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace velmora {

// Name suggestions of the actor and director fields: 300 ms after the last
// edit of at least two characters (trimmed), the "search-tax-names" route
// answers; only the newest request's answer is used, and a pick drops any
// that are pending.
class NameSuggestState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString tax READ tax WRITE setTax NOTIFY taxChanged)
    Q_PROPERTY(QStringList suggestions READ suggestions NOTIFY suggestionsChanged)

public:
    static std::chrono::milliseconds debounce;
    static constexpr int maxSuggestions = 5;

    explicit NameSuggestState(QObject *parent = nullptr);

    void setSession(SessionLink *session) { session_ = session; }
    QString tax() const { return tax_; }
    void setTax(const QString &tax);
    QStringList suggestions() const { return suggestions_; }
    int generation() const { return generation_; }
    bool pending() const { return timer_.isActive(); }

    // The user changed the field's text.
    Q_INVOKABLE void edited(const QString &text);
    // A suggestion was taken: nothing pending counts any more.
    Q_INVOKABLE void pick();
    // The names of an answer: the first five "name"s of "results", none when "error" is true.
    static QStringList namesOf(const Json &answer);

signals:
    void taxChanged();
    void suggestionsChanged();

private:
    SessionLink *session() const;
    void setSuggestions(const QStringList &names);
    void fire();
    static QCoro::Task<> request(QPointer<NameSuggestState> self, int generation, QString url);

    QString tax_;
    QString text_;
    QStringList suggestions_;
    int generation_ = 0;
    QTimer timer_;
    QPointer<SessionLink> session_;
};

} // namespace velmora
