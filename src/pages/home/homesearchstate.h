#pragma once

#include "core/boot/seams.h"
#include "core/json/models.h"
#include "core/json/optionitem.h"
#include "core/query/pagerequests.h"
#include "core/query/searchquery.h"

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <vector>

namespace velmora {

// The home page's search panel: the filters chosen so far in one query, the
// terms of the genre, country and release fields, and what each field shows.
// It never sets the search text and never touches the search history.
class HomeSearchState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged)
    // Raised by every change of the query, the terms or their loading; views
    // that read labels through the functions below depend on it.
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    Q_PROPERTY(QString actor READ actor WRITE setActor NOTIFY changed)
    Q_PROPERTY(QString director READ director WRITE setDirector NOTIFY changed)
    // Where the search button goes: SearchQuery.toLocation of the query.
    Q_PROPERTY(QString location READ location NOTIFY changed)

public:
    struct Field
    {
        QString key;
        QString name;
        bool multi;
        int icon;
    };
    // The seven fields, in the panel's order.
    static const QList<Field> &fields();
    static const Field *field(const QString &key);
    // ("همه", ""), ("فیلم", "movie"), ("سریال", "series"), ("انیمه", "anime").
    static const QList<QPair<QString, QString>> &movieTypes();
    static const QStringList &taxonomies();

    explicit HomeSearchState(QObject *parent = nullptr);

    // Loads the terms of "genre", "country" and "release" (cached ones at
    // once), once. Without the loader route the three fields stay empty.
    Q_INVOKABLE void start(SessionLink *session = nullptr);

    bool expanded() const { return expanded_; }
    void setExpanded(bool expanded);
    int revision() const { return revision_; }
    const SearchQuery &query() const { return query_; }
    QString actor() const { return query_.actor; }
    QString director() const { return query_.director; }
    void setActor(const QString &text);
    void setDirector(const QString &text);
    QString location() const { return query_.toLocation(); }

    Q_INVOKABLE QString name(const QString &key) const;
    Q_INVOKABLE bool multi(const QString &key) const;
    Q_INVOKABLE int icon(const QString &key) const;
    // "همه" for the lists, the type and the language; "پیش‌فرض" for the rating and the order.
    Q_INVOKABLE QString allLabel(const QString &key) const;
    QList<OptionItem> optionItems(const QString &key) const;
    Q_INVOKABLE QVariantList options(const QString &key) const;
    // An int (the type as its index in movieTypes) or a list of term ids.
    Q_INVOKABLE QVariant valueOf(const QString &key) const;
    Q_INVOKABLE bool isActive(const QString &key) const;
    Q_INVOKABLE QString labelOf(const QString &key) const;
    Q_INVOKABLE bool isLoading(const QString &key) const { return terms_.isLoading(key); }
    // The grid of the five compact fields: floor((width + 8) / 168) columns,
    // 1 to 10, 8 px apart, and the width of each.
    static int compactColumns(double width);
    Q_INVOKABLE double compactCellWidth(double width) const;
    // A choice of the field's dialog: an int for the single fields, the list of ids for the others.
    Q_INVOKABLE void setValue(const QString &key, const QVariant &value);

signals:
    void expandedChanged();
    void changed();

private:
    void bump();

    bool expanded_ = true;
    bool started_ = false;
    int revision_ = 0;
    SearchQuery query_;
    TaxonomyTerms terms_;
};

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
