#pragma once

#include "core/boot/seams.h"
#include "core/json/models.h"
#include "core/json/optionitem.h"
#include "core/query/pagerequests.h"
#include "core/query/searchquery.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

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

} // namespace velmora
