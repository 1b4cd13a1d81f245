#pragma once

#include "core/boot/seams.h"
#include "core/query/pagedlist.h"
#include "pages/browse/browse.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace velmora {

// The state of a browse page: its fixed title, route parameters and filter
// bar flag, the current filters, and the post list that every filter change
// makes anew (a late answer for the old list is dropped with it).
class BrowsePageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the route table for its location")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool showFilters READ showFilters CONSTANT)
    Q_PROPERTY(velmora::PagedList *list READ list NOTIFY listChanged)
    Q_PROPERTY(int sort READ sort NOTIFY filtersChanged)
    Q_PROPERTY(int genre READ genre NOTIFY filtersChanged)
    Q_PROPERTY(int release READ release NOTIFY filtersChanged)
    Q_PROPERTY(int subOrDub READ subOrDub NOTIFY filtersChanged)
    Q_PROPERTY(int imdbRate READ imdbRate NOTIFY filtersChanged)
    Q_PROPERTY(bool filtered READ filtered NOTIFY filtersChanged)
    Q_PROPERTY(QVariantList genreChoices READ genreChoices NOTIFY termsChanged)
    Q_PROPERTY(QVariantList releaseChoices READ releaseChoices NOTIFY termsChanged)

public:
    enum FilterField {
        Sort = Filters::Sort,
        Genre = Filters::Genre,
        Release = Filters::Release,
        SubOrDub = Filters::SubOrDub,
        ImdbRate = Filters::ImdbRate
    };
    Q_ENUM(FilterField)

    BrowsePageState(QString title, QueryItems params, bool showFilters, SessionLink *session,
                    QObject *parent = nullptr);

    QString title() const { return title_; }
    bool showFilters() const { return showFilters_; }
    PagedList *list();
    const Filters &filters() const { return filters_; }
    int sort() const { return filters_.sort; }
    int genre() const { return filters_.genre; }
    int release() const { return filters_.release; }
    int subOrDub() const { return filters_.subOrDub; }
    int imdbRate() const { return filters_.imdbRate; }
    bool filtered() const { return !filters_.isEmpty(); }
    QVariantList genreChoices() const { return genreChoices_; }
    QVariantList releaseChoices() const { return releaseChoices_; }

    // The address the current list asks.
    QString requestUrl() const;

    // One field chosen in the bar (also the value already set): a new list.
    Q_INVOKABLE void setFilter(FilterField field, int value);
    // "حذف فیلترها": every field back to 0 in one change.
    Q_INVOKABLE void clearFilters();
    void setFilters(const Filters &filters);
    // Loads the genre and release terms of the bar once; without the route
    // or on failure the selects offer only their label row.
    QCoro::Task<> loadTerms();

signals:
    void listChanged();
    void filtersChanged();
    void termsChanged();

private:
    void makeList(bool announce = true);

    QString title_;
    QueryItems params_;
    bool showFilters_ = false;
    QPointer<SessionLink> session_;
    Filters filters_;
    std::unique_ptr<PagedList> list_;
    QVariantList genreChoices_;
    QVariantList releaseChoices_;
};

} // namespace velmora
