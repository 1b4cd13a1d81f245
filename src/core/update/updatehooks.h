#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace velmora {

// The installer hook itself is onInstallUpdate (core/hooks.h): start-up fills
// it with startInstaller followed by the close handler.

// The switches the installer runs with: silent, no message boxes, no restart,
// as an update.
const QStringList &installerSwitches();

// Starts the installer with installerSwitches(), without a shell or console
// window, and does not wait for it. Throws AppError when it cannot be started.
void startInstaller(const QString &installerPath);

} // namespace velmora
