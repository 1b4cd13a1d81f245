#pragma once

#include "core/boot/appsettings.h"
#include "core/json/models.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;

class QJSEngine;

namespace velmora {

// What a key press does in the shell.
enum class ShellKeyAction { None, FocusSearch, Back };

// Ctrl+K focuses the search field; Alt+Left and the keyboard's browser-back
// key pop the router. The modifiers must match exactly: no other of Ctrl,
// Shift, Alt or Meta may be down (the keypad flag does not count).
ShellKeyAction shellKeyAction(int key, Qt::KeyboardModifiers modifiers);
// Whether a press is the mouse's back button alone.
bool isBackButtonPress(Qt::MouseButtons buttons);

// The account button's text: the display name, else the login name, else
// "حساب کاربری" while signed in; "ورود" while signed out.
QString accountLabel(bool signedIn, const std::optional<UserInfo> &user);
// Gold account button: a VIP user while the service is not in free mode.
bool accountIsVip(const std::optional<UserInfo> &user, bool freeMode);
// The application's Persian name, or the built-in one.
QString appNameFa(const AppSettings &settings);
// The update pill's tooltip: title and content, those present, joined by " — ".
QString updateTooltip(const OptionalUpdate &offer);

// One entry of the navigation rail.
struct RailEntry
{
    enum Group { Main, Personal, Account };
    Group group;
    int icon;
    QString label;
    QString to;
    bool downloads = false;
};
// The rail's entries, top to bottom; free mode leaves "/vip" out.
QList<RailEntry> railEntries(bool freeMode);

// The shell's fixed numbers and rules for QML.
class ShellRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int compactBelow READ compactBelow CONSTANT)
    Q_PROPERTY(int pageFadeInMs MEMBER pageFadeInMs CONSTANT)
    Q_PROPERTY(int pageFadeOutMs MEMBER pageFadeOutMs CONSTANT)

public:
    // The title bar is compact while narrower than this.
    static constexpr int titleBarCompactBelow = 1150;
    static constexpr int pageFadeInMs = 140;
    static constexpr int pageFadeOutMs = 100;

    enum KeyAction { NoAction, FocusSearch, Back };
    Q_ENUM(KeyAction)

    static ShellRules *create(QQmlEngine *, QJSEngine *);

    static int compactBelow() { return titleBarCompactBelow; }
    Q_INVOKABLE static bool isCompact(double width) { return width < titleBarCompactBelow; }
    Q_INVOKABLE static int keyAction(int key, int modifiers);
    Q_INVOKABLE static bool isBackButton(int buttons);
    // Records of "group" (0 main, 1 personal, 2 account), "icon", "label",
    // "to" and "downloads".
    Q_INVOKABLE static QVariantList railEntries(bool freeMode);
    // Restores a maximized window, else maximizes it.
    Q_INVOKABLE static void toggleMaximize(QWindow *window);

private:
    explicit ShellRules(QObject *parent = nullptr) : QObject(parent) { }
};

} // namespace velmora
