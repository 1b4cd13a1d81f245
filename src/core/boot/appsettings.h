#pragma once

#include "core/base/json.h"
#include "core/json/models.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <optional>
#include <vector>

namespace velmora {

struct Announcement
{
    bool enabled = false;
    std::optional<QString> id;
    std::optional<qint64> displayCount;
    std::optional<QString> title;
    std::optional<QString> content;
    std::optional<QString> image;
    std::optional<QString> buttonText;
    std::optional<QString> buttonUrl;
    static Announcement fromJson(const Json &json);
};

// The route map "appRouts": route keys to absolute URLs, in the service's order.
class RouteMap
{
public:
    RouteMap() = default;
    explicit RouteMap(const QMap<QString, QString> &map);
    void insert(const QString &key, const QString &url);
    void remove(const QString &key);
    std::optional<QString> value(const QString &key) const;
    bool contains(const QString &key) const { return value(key).has_value(); }
    bool isEmpty() const { return entries_.isEmpty(); }
    qsizetype size() const { return entries_.size(); }
    const QList<QPair<QString, QString>> &entries() const { return entries_; }

private:
    QList<QPair<QString, QString>> entries_;
};

// The server settings of the boot call, copied once.
struct AppSettings
{
    QString appName;
    std::optional<QString> appNameFa;
    std::optional<QString> platform;
    std::optional<QString> minVersion;
    bool tempDown = false;
    std::optional<QString> tempMessageUrl;
    std::optional<QString> tmpDownMessageTitle;
    std::optional<QString> tmpDownMessageContent;
    bool optionalUpdate = false;
    std::optional<QString> optionalUpdateVersion;
    std::optional<QString> optionalUpdateTitle;
    std::optional<QString> optionalUpdateContent;
    std::optional<QString> optionalUpdateUrl;
    std::optional<Announcement> announcement;
    std::optional<QString> vipMessage;
    std::optional<QString> downloadMessage;
    std::optional<QString> supportTelegram;
    std::optional<QString> supportLabel;
    bool freeMode = false;
    std::vector<HomeBlock> homeBlocks;
    RouteMap appRouts;

    // The home blocks wrap objects of the shared answer.
    static AppSettings fromJson(const JsonRef &json);
};

struct OptionalUpdate
{
    QString version;
    QString url;
    std::optional<QString> title;
    std::optional<QString> content;
};

// Whether version text a is newer than b, part by part ("1.10" > "1.9.9").
bool isVersionGreater(const QString &a, const QString &b);
bool isWindowsSettings(const AppSettings &settings);
// The update the service offers without requiring it, for this app's version.
std::optional<OptionalUpdate> optionalUpdate(const AppSettings &settings);
// The update feed: "windows-update", else "app-setting" with its last segment renamed.
std::optional<QString> updateEndpoint(const RouteMap &routes);

} // namespace velmora
