#pragma once

#include "core/base/json.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

#include <optional>

namespace velmora {

// The user's interface preferences, read from the store when made and
// stored at once on every change: the colour theme, the language titles are
// shown in, and whether the navigation rail is open.
class Prefs : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(AppTheme theme READ theme NOTIFY changed)
    Q_PROPERTY(TitleType titleType READ titleType NOTIFY changed)
    Q_PROPERTY(bool railOpen READ railOpen NOTIFY changed)

public:
    // QML wants enumerators with a capital; they are stored and printed by
    // their lower-case names ("dark", "AppTheme.dark").
    enum class AppTheme { Dark, Light };
    Q_ENUM(AppTheme)
    enum class TitleType { Fa, En };
    Q_ENUM(TitleType)

    // No default argument (Qt 6.4: a QML singleton with a default
    // constructor is made with it, instead of asking create()).
    explicit Prefs(QObject *parent);
    ~Prefs() override;

    // The one instance that the root view makes; QML's singleton is this
    // object (made on first use when the root view has made none).
    static Prefs *instance();
    static Prefs *create(QQmlEngine *, QJSEngine *);

    AppTheme theme() const { return theme_; }
    TitleType titleType() const { return titleType_; }
    bool railOpen() const { return railOpen_; }

    Q_INVOKABLE void toggleTheme();
    Q_INVOKABLE void toggleTitleType();
    Q_INVOKABLE void toggleRail();

    // The title a poster shows: the movie name (fa) or the short title (en),
    // else the post title without a leading "دانلود" and the blanks after it.
    QString titleFor(const std::optional<QString> &movieName, const QString &postTitle,
                     const std::optional<QString> &shortTitle) const;
    // titleFor with the "movie_name", "post_title" and "short_title" of a post object.
    QString titleOf(const Json &post) const;
    Q_INVOKABLE QString titleOf(const QVariantMap &post) const;
    // titleFor with the roles of a post list, where an absent text is empty.
    // A binding that calls it reads titleType too, so that it follows a switch.
    Q_INVOKABLE QString titleOfPost(const QString &movieName, const QString &postTitle,
                                    const QString &shortTitle) const;

    // The stored names ("dark", "fa") and the printed forms ("AppTheme.dark").
    static QString valueName(AppTheme theme);
    static QString valueName(TitleType type);
    static QString toString(AppTheme theme);
    static QString toString(TitleType type);
    // The theme as start-up reads it for the window, straight from the store.
    static AppTheme storedTheme();

signals:
    void changed();

private:
    AppTheme theme_ = AppTheme::Dark;
    TitleType titleType_ = TitleType::Fa;
    bool railOpen_ = true;
};

using AppTheme = Prefs::AppTheme;
using TitleType = Prefs::TitleType;

} // namespace velmora
