#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace velmora {

// Opens the update dialog over the window of the context item, from C++
// (the boot screen's required update, the title bar's pill, the settings
// page's hook), through the QML singleton FeatureDialogs. The dialog checks
// the feed by itself; nothing waits for it. False, with a log line, when the
// context is not an object of a QML engine.
bool showUpdateDialog(QObject *context, const std::optional<QString> &endpoint, const std::optional<QString> &siteUrl,
                      bool required = false, const std::optional<QString> &title = std::nullopt);

} // namespace velmora
