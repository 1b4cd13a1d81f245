#pragma once

#include "core/query/searchquery.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmora {

class AppRouter;

// The state of the title bar's search field: the box's text, which mirrors
// the search text of the current "/search" location while the box is not
// focused; the recent searches shown while the focused box is empty; and the
// searches it starts. QML reports the focus and asks to give it away.
class SearchFieldState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool focused READ focused WRITE setFocused NOTIFY focusedChanged)
    Q_PROPERTY(QStringList history READ history NOTIFY historyChanged)
    Q_PROPERTY(bool panelWanted READ panelWanted NOTIFY panelWantedChanged)
    Q_PROPERTY(int filterCount READ filterCount NOTIFY routeChanged)

public:
    explicit SearchFieldState(QObject *parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString &text);
    bool focused() const { return focused_; }
    // Gaining the focus reloads the history and undoes "بستن".
    void setFocused(bool focused);
    QStringList history() const { return history_; }
    bool dismissed() const { return dismissed_; }
    // The recent-searches panel: focused, not closed, a blank text and some history.
    bool panelWanted() const;
    // The filters of the current search location, 0 elsewhere.
    int filterCount() const;

    // The query of the current location when its path is "/search".
    std::optional<SearchQuery> current() const;

    // Enter in the box: gives the focus away, then searches the text alone.
    Q_INVOKABLE void submit();
    // A row of the panel: searches its text alone.
    Q_INVOKABLE void searchText(const QString &text);
    // The advanced search's answer (location parameters).
    Q_INVOKABLE void searchParams(const QVariantMap &params);
    void search(const SearchQuery &query);
    // Gives the focus away and tells where the advanced search starts: the
    // current search on a search page, else the box's text alone.
    Q_INVOKABLE QVariantMap advancedStart();
    Q_INVOKABLE void removeHistory(const QString &text);
    Q_INVOKABLE void clearHistory();
    // "بستن": the panel stays closed until the box next gains the focus.
    Q_INVOKABLE void dismiss();

signals:
    void textChanged();
    void focusedChanged();
    void historyChanged();
    void panelWantedChanged();
    void routeChanged();
    // The box is to give up the keyboard focus.
    void releaseFocus();

private:
    void watchRouter();
    void syncRoute();
    void setHistory(const QStringList &history);
    void updatePanel();

    QPointer<AppRouter> router_;
    QString text_;
    bool focused_ = false;
    QStringList history_;
    bool dismissed_ = false;
    bool panelWanted_ = false;
    std::optional<QString> lastRouteText_;
};

} // namespace velmora
