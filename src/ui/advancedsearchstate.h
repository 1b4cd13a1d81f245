#pragma once

#include "core/json/models.h"
#include "core/json/optionitem.h"
#include "core/query/pagerequests.h"
#include "core/query/searchquery.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace velmora {

// A search query as QML carries it: its "/search" location parameters, a map
// of texts (SearchQuery::toParams). An empty map is the empty query.
QVariantMap searchQueryToMap(const SearchQuery &query);
SearchQuery searchQueryFromMap(const QVariantMap &params);

class AdvancedSearchState;

// The field rows of the advanced search's main view, in the order of the
// field table; the labels and active flags change with the query.
class AdvancedSearchFields : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        KeyRole = Qt::UserRole + 1, // text: the field's key ("sort", "genre", …)
        NameRole, // text: the field's name
        LabelRole, // text: what the row shows (fieldLabel)
        ActiveRole, // bool: the field holds a filter
    };

    explicit AdvancedSearchFields(AdvancedSearchState *state);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Every row's label and flag may have changed.
    void refresh();

private:
    AdvancedSearchState *state_;
};

// The state of the advanced search dialog: the query being edited, the text
// box's text, which field's option list is open, and the terms of the genre,
// country and release fields. Nothing reaches the caller before result().
class AdvancedSearchState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The query to start from (location parameters); read once, when set.
    Q_PROPERTY(QVariantMap query READ queryMap WRITE setQueryMap NOTIFY changed)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString movieType READ movieType WRITE setMovieType NOTIFY changed)
    Q_PROPERTY(int subOrDub READ subOrDub WRITE setSubOrDub NOTIFY changed)
    // The field rows of the main view.
    Q_PROPERTY(QAbstractListModel *fields READ fieldRows CONSTANT)
    Q_PROPERTY(bool showsClear READ showsClear NOTIFY changed)
    // The open field ("" for the main view) and what its option list shows.
    Q_PROPERTY(QString openKey READ openKey NOTIFY openKeyChanged)
    Q_PROPERTY(QString openName READ openName NOTIFY changed)
    Q_PROPERTY(bool openMulti READ openMulti NOTIFY changed)
    Q_PROPERTY(QString openAllLabel READ openAllLabel NOTIFY changed)
    Q_PROPERTY(QVariantList openOptions READ openOptions NOTIFY changed)
    Q_PROPERTY(bool openLoading READ openLoading NOTIFY changed)
    Q_PROPERTY(QVariant openSelected READ openSelected NOTIFY changed)
    Q_PROPERTY(QVariantList movieTypeChoices READ movieTypeChoiceList CONSTANT)
    Q_PROPERTY(QVariantList languageChoices READ languageChoiceList CONSTANT)

public:
    struct Field
    {
        QString key;
        bool multi;
        QString name;
    };
    // The field rows, in order: sort, genre, country, imdbRate, release.
    static const QList<Field> &fields();
    static const QList<OptionItem> &languageChoices();
    static const QList<OptionItem> &sortChoices();
    static const QList<OptionItem> &ratingChoices();
    // The taxonomies whose terms are loaded, in order.
    static const QStringList &taxonomies();
    static const QString loaderRoute; // "search-options-loader"

    explicit AdvancedSearchState(QObject *parent = nullptr);

    // Starts editing the query; the text box takes its text.
    void setQuery(const SearchQuery &query);
    const SearchQuery &query() const { return query_; }
    QVariantMap queryMap() const { return searchQueryToMap(query_); }
    // The text box takes the map's "s" as it is (the text as typed); the
    // query reads the parameters as a location would.
    void setQueryMap(const QVariantMap &params);

    QString text() const { return text_; }
    void setText(const QString &text);
    QString movieType() const { return query_.movieType.isNull() ? QStringLiteral("") : query_.movieType; }
    void setMovieType(const QString &type);
    int subOrDub() const { return int(query_.subOrDub); }
    void setSubOrDub(int value);

    // Loads the terms of the three taxonomies through the query cache: at
    // once when cached, else in the background. Without the loader route of
    // the session nothing is loaded. Once.
    Q_INVOKABLE void start();

    // The choices of a field as records of whole numbers.
    QList<OptionItem> options(const QString &key) const;
    QString fieldLabel(const QString &key, const QString &name) const;
    Q_INVOKABLE QString fieldLabel(const QString &key) const;
    Q_INVOKABLE bool isActive(const QString &key) const;
    Q_INVOKABLE bool isLoading(const QString &key) const { return terms_.isLoading(key); }
    AdvancedSearchFields *fieldRows() { return &fieldRows_; }
    bool showsClear() const { return query_.activeFilterCount() > 0; }

    QString openKey() const { return openKey_; }
    QString openName() const;
    bool openMulti() const;
    QString openAllLabel() const;
    QVariantList openOptions() const;
    bool openLoading() const { return isLoading(openKey_); }
    QVariant openSelected() const;

    // The movie types with "" (never a null text) for "all", as QML compares.
    static QVariantList movieTypeChoiceList();
    static QVariantList languageChoiceList() { return toVariantList(languageChoices()); }

    // Opens the option list of a field; back() returns to the main view.
    Q_INVOKABLE void open(const QString &key);
    Q_INVOKABLE void back();
    // A change in the open field's list: a whole number for a single field,
    // a list of them for a multiple one. A single field then goes back.
    Q_INVOKABLE void pick(const QString &key, const QVariant &value);
    // Keeps the typed text and empties every filter.
    Q_INVOKABLE void clearFilters();
    // Escape: back to the main view while a field is open (false); true when
    // the dialog is to close without a result.
    Q_INVOKABLE bool escape();

    // What the search button answers: the query with the text as typed.
    SearchQuery submitted() const;
    Q_INVOKABLE QVariantMap result() const { return searchQueryToMap(submitted()); }

signals:
    void changed();
    void textChanged();
    void openKeyChanged();

private:
    const Field *field(const QString &key) const;

    void emitChanged();

    AdvancedSearchFields fieldRows_{this};
    SearchQuery query_;
    QString text_;
    QString openKey_;
    TaxonomyTerms terms_;
    bool started_ = false;
};

} // namespace velmora
