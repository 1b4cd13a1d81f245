/*
 * Decides the shell's keys, account texts and rail entries in free functions that depend only on
 * their arguments. ShellRules puts them within reach of QML by turning plain integers into Qt
 * flags and returning enums and records as integers and variant maps. Only toggleMaximize() acts
 * on something outside, the window it is given.
 */
#include "shell/shellrules.h"

#include "ui/icons.h"

#include <QJSEngine>
#include <QVariantMap>
#include <QWindow>

namespace velmora {

ShellKeyAction shellKeyAction(int key, Qt::KeyboardModifiers modifiers)
{
    // Masks out flags such as the keypad's before the exact comparisons. Ctrl+Shift+K leaves Ctrl
    // and Shift, which is not equal to Ctrl alone, so it gives None.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (key == Qt::Key_K && held == Qt::ControlModifier)
        return ShellKeyAction::FocusSearch;
    if (key == Qt::Key_Left && held == Qt::AltModifier)
        return ShellKeyAction::Back;
    if (key == Qt::Key_Back && held == Qt::NoModifier)
        return ShellKeyAction::Back;
    return ShellKeyAction::None;
}

bool isBackButtonPress(Qt::MouseButtons buttons)
{
    // Equality, not a bit test: the back button held together with the left one does not count.
    return buttons == Qt::BackButton;
}

namespace {
// Treats blank text as absent, but hands back present text untrimmed.
std::optional<QString> present(const std::optional<QString> &text)
{
    if (text && !text->trimmed().isEmpty())
        return text;
    return std::nullopt;
}
} // namespace

QString accountLabel(bool signedIn, const std::optional<UserInfo> &user)
{
    if (!signedIn)
        return QStringLiteral("ورود");
    if (user) {
        // A blank display name falls through: "  " with the login "user7" gives "user7", and both
        // blank give the general label below.
        if (auto name = present(user->displayName()))
            return *name;
        if (auto login = present(user->userLogin()))
            return *login;
    }
    return QStringLiteral("حساب کاربری");
}

bool accountIsVip(const std::optional<UserInfo> &user, bool freeMode)
{
    return user && user->vipUser() && !freeMode;
}

QString appNameFa(const AppSettings &settings)
{
    return present(settings.appNameFa).value_or(QStringLiteral("ولمورا"));
}

QString updateTooltip(const OptionalUpdate &offer)
{
    QStringList parts;
    if (auto title = present(offer.title))
        parts << *title;
    if (auto content = present(offer.content))
        parts << *content;
    // Joining only the present parts avoids a stray dash: title "A" with blank content gives "A",
    // both give "A — B", and neither gives an empty string.
    return parts.join(QStringLiteral(" — "));
}

QList<RailEntry> railEntries(bool freeMode)
{
    // The list order is the display order, and entries of one group stand together. The last field
    // marks the downloads entry; the others keep its default, false.
    QList<RailEntry> entries{
        {RailEntry::Main, Icons::Home, QStringLiteral("خانه"), QStringLiteral("/")},
        {RailEntry::Main, Icons::Film, QStringLiteral("فیلم"), QStringLiteral("/movies")},
        {RailEntry::Main, Icons::Tv, QStringLiteral("سریال"), QStringLiteral("/series")},
        {RailEntry::Main, Icons::Clapperboard, QStringLiteral("ریلز"), QStringLiteral("/reels")},
        {RailEntry::Main, Icons::Grid, QStringLiteral("دسته‌بندی"), QStringLiteral("/categories")},
        {RailEntry::Main, Icons::Library, QStringLiteral("کالکشن‌ها"), QStringLiteral("/collections")},
        {RailEntry::Main, Icons::ListVideo, QStringLiteral("لیست‌های عمومی"), QStringLiteral("/lists")},
        {RailEntry::Personal, Icons::Bookmark, QStringLiteral("ذخیره‌ها"), QStringLiteral("/watchlist")},
        {RailEntry::Personal, Icons::Download, QStringLiteral("دانلودها"), QStringLiteral("/downloads"), true},
    };
    // Inserted here so that it leads the account group: 12 entries normally, 11 in free mode.
    if (!freeMode)
        entries.append({RailEntry::Account, Icons::Crown, QStringLiteral("اشتراک ویژه"), QStringLiteral("/vip")});
    entries.append({RailEntry::Account, Icons::Dashboard, QStringLiteral("داشبورد"), QStringLiteral("/profile")});
    entries.append({RailEntry::Account, Icons::Settings, QStringLiteral("تنظیمات"), QStringLiteral("/settings")});
    return entries;
}

ShellRules *ShellRules::create(QQmlEngine *, QJSEngine *)
{
    return new ShellRules();
}

int ShellRules::keyAction(int key, int modifiers)
{
    // Maps by name, so the two enums may be renumbered independently. A new action needs a case
    // here, or QML receives NoAction for it.
    switch (shellKeyAction(key, Qt::KeyboardModifiers(modifiers))) {
    case ShellKeyAction::FocusSearch: return FocusSearch;
    case ShellKeyAction::Back: return Back;
    case ShellKeyAction::None: break;
    }
    return NoAction;
}

bool ShellRules::isBackButton(int buttons)
{
    return isBackButtonPress(Qt::MouseButtons(buttons));
}

QVariantList ShellRules::railEntries(bool freeMode)
{
    QVariantList list;
    for (const RailEntry &e : velmora::railEntries(freeMode)) {
        // QML reads the records by these key strings, so a renamed key has to change there as
        // well.
        list.append(QVariantMap{{QStringLiteral("group"), int(e.group)},
                                {QStringLiteral("icon"), e.icon},
                                {QStringLiteral("label"), e.label},
                                {QStringLiteral("to"), e.to},
                                {QStringLiteral("downloads"), e.downloads}});
    }
    return list;
}

void ShellRules::toggleMaximize(QWindow *window)
{
    if (!window)
        return;
    // Any state other than maximized, full screen included, leads to a maximized window.
    if (window->visibility() == QWindow::Maximized)
        window->showNormal();
    else
        window->showMaximized();
}

} // namespace velmora
