#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

namespace velmora {

// The installer hook that start-up fills: starts the verified installer
// (see startInstaller) and then runs the close handler. Absent until then;
// AppUpdater::install fails with "installer launcher not set" without it.
using InstallUpdateHook = std::function<QCoro::Task<>(QString installerPath)>;
extern InstallUpdateHook onInstallUpdate;

// The switches the installer runs with: silent, no message boxes, no restart,
// as an update.
const QStringList &installerSwitches();

// Starts the installer with installerSwitches(), without a shell or console
// window, and does not wait for it. Throws AppError when it cannot be started.
void startInstaller(const QString &installerPath);

} // namespace velmora
