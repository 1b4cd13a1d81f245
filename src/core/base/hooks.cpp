/*
 * Defines the hooks, which start empty; calling an empty one throws std::bad_function_call.
 */
#include "core/base/hooks.h"

namespace velmora {

std::function<QObject *(QObject *context)> downloadSettingsBuilder;
std::function<void(QObject *context)> onShowUpdate;
std::function<QCoro::Task<>(QString installerPath)> onInstallUpdate;

} // namespace velmora
