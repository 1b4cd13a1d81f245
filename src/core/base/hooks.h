#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

class QObject;

namespace velmora {

// Process-wide callbacks through which pages reach heavy services. Each is
// absent until start-up fills it; every caller handles an absent hook itself.

// Builds the download settings panel for the settings page (view context in, view out).
extern std::function<QObject *(QObject *context)> downloadSettingsBuilder;
// Opens the update dialog from the settings page.
extern std::function<void(QObject *context)> onShowUpdate;
// Starts a downloaded installer and shuts the application down.
extern std::function<QCoro::Task<>(QString installerPath)> onInstallUpdate;

} // namespace velmora
