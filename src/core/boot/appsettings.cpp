/*
 * Reads the settings JSON into plain values, then derives from them whether an update is on offer
 * and where its feed is. An absent document gives default settings rather than a failure. Routes
 * are kept as a list of pairs in the order they were added, and insert keeps their keys unique.
 * The update decision compares the offered version with the global appVersion.
 */
#include "core/boot/appsettings.h"

#include "core/base/appinfo.h"
#include "core/json/coercion.h"

namespace velmora {

Announcement Announcement::fromJson(const Json &json)
{
    Announcement a;
    a.enabled = boolean(field(json, "enabled"));
    a.id = nonEmpty(field(json, "id"));
    a.displayCount = integer(field(json, "displayCount"));
    a.title = nonEmpty(field(json, "title"));
    a.content = nonEmpty(field(json, "content"));
    a.image = nonEmpty(field(json, "image"));
    a.buttonText = nonEmpty(field(json, "buttonText"));
    a.buttonUrl = nonEmpty(field(json, "buttonUrl"));
    return a;
}

// QMap iterates in key order and holds each key once, so these entries start sorted and unique.
RouteMap::RouteMap(const QMap<QString, QString> &map)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        entries_.append({it.key(), it.value()});
}

void RouteMap::remove(const QString &key)
{
    entries_.removeIf([&](const QPair<QString, QString> &entry) { return entry.first == key; });
}

// A known key keeps its place and takes the new url: inserting a, b and a again leaves a, b with
// the later url for a.
void RouteMap::insert(const QString &key, const QString &url)
{
    for (auto &entry : entries_) {
        if (entry.first == key) {
            entry.second = url;
            return;
        }
    }
    entries_.append({key, url});
}

std::optional<QString> RouteMap::value(const QString &key) const
{
    for (const auto &entry : entries_) {
        if (entry.first == key)
            return entry.second;
    }
    return std::nullopt;
}

AppSettings AppSettings::fromJson(const JsonRef &ref)
{
    AppSettings s;
    if (!ref)
        return s;
    const Json &json = *ref;
    const auto opt = [&](std::string_view key) { return nonEmpty(field(json, key)); };
    // Unlike the optional texts below, a missing name becomes the empty text.
    s.appName = str(field(json, "appName")).value_or(QString());
    s.appNameFa = opt("appNameFa");
    s.platform = opt("platform");
    s.minVersion = opt("minVersion");
    s.tempDown = boolean(field(json, "tempDown"));
    s.tempMessageUrl = opt("tempMessageUrl");
    s.tmpDownMessageTitle = opt("tmpDownMessageTitle");
    s.tmpDownMessageContent = opt("tmpDownMessageContent");
    s.optionalUpdate = boolean(field(json, "optionalUpdate"));
    s.optionalUpdateVersion = opt("optionalUpdateVersion");
    s.optionalUpdateTitle = opt("optionalUpdateTitle");
    s.optionalUpdateContent = opt("optionalUpdateContent");
    s.optionalUpdateUrl = opt("optionalUpdateUrl");
    s.announcement = parse(field(json, "announcement"), &Announcement::fromJson);
    s.vipMessage = opt("vipMessage");
    s.downloadMessage = opt("downloadMessage");
    s.supportTelegram = opt("supportTelegram");
    s.supportLabel = opt("supportLabel");
    s.freeMode = boolean(field(json, "freeMode"));
    for (const Json *o : objList(field(json, "homePostsList")))
        s.homeBlocks.emplace_back(subRef(ref, o));
    if (const Json *routes = obj(field(json, "appRouts"))) {
        for (auto it = routes->begin(); it != routes->end(); ++it) {
            // A route whose value does not read as a text is left out; the others are still taken.
            if (const auto url = str(it.value()))
                s.appRouts.insert(fromStd(it.key()), *url);
        }
    }
    return s;
}

// Compares the parts as numbers from the left, and the first difference decides. "1.10" is greater
// than "1.9" because 10 exceeds 9, while "1.2" and "1.2.0" are equal because a missing part counts
// as 0.
bool isVersionGreater(const QString &a, const QString &b)
{
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    const auto part = [](const QStringList &parts, qsizetype i) -> qint64 {
        if (i >= parts.size())
            return 0;
        bool ok = false;
        // A part that is not a whole number counts as 0, so "1.3b" reads as 1.0 and is not greater
        // than "1.1".
        const qint64 v = ecmaTrim(parts.at(i)).toLongLong(&ok);
        return ok ? v : 0;
    };
    const qsizetype n = std::max(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 x = part(pa, i), y = part(pb, i);
        if (x != y)
            return x > y;
    }
    return false;
}

bool isWindowsSettings(const AppSettings &settings)
{
    return settings.platform == QStringLiteral("windows");
}

std::optional<OptionalUpdate> optionalUpdate(const AppSettings &s)
{
    // Version and url are tested here because both are dereferenced below; title and content may
    // stay absent.
    if (!isWindowsSettings(s) || !s.optionalUpdate || !s.optionalUpdateVersion || !s.optionalUpdateUrl)
        return std::nullopt;
    // Strictly greater, so the running version is not offered to itself.
    if (!isVersionGreater(*s.optionalUpdateVersion, appVersion))
        return std::nullopt;
    return OptionalUpdate{*s.optionalUpdateVersion, *s.optionalUpdateUrl, s.optionalUpdateTitle,
                          s.optionalUpdateContent};
}

std::optional<QString> updateEndpoint(const RouteMap &routes)
{
    // An explicit feed route wins by being present, even if its url is empty.
    if (auto feed = routes.value(QStringLiteral("windows-update")))
        return feed;
    auto setting = routes.value(QStringLiteral("app-setting"));
    if (!setting)
        return std::nullopt;
    static const QString tail = QStringLiteral("app-setting");
    // Swaps the last 11 characters, so "/api/app-setting" becomes "/api/windows-update".
    if (setting->endsWith(tail))
        return setting->left(setting->size() - tail.size()) + QStringLiteral("windows-update");
    // With a different ending, such as a query string, the settings url is returned unchanged.
    return setting;
}

} // namespace velmora
