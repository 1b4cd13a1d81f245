#pragma once

#include "platform/nativechannel.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace velmora {

// The calls over the native method channel "velmora/native". No failure
// reaches a caller: a failed call, and an answer of another type than the
// caller expects, writes "native <method> failed: <error>" to the log and
// answers absent.
class Native
{
public:
    Native() = delete;

    static const QString channelName;
    static const QString notifyTitle;

    // Start-up installs the desktop's back-end; without one every call fails
    // as "not connected".
    static void setChannel(std::shared_ptr<platform::NativeChannel> channel);
    static platform::NativeChannel *channel();

    // A desktop notice titled "دانلود تمام شد" with the body.
    static QCoro::Task<> notify(QString body);
    // The taskbar progress, 0..100; absent clears it (sent as -1).
    static QCoro::Task<> setTaskbarProgress(std::optional<int> percent);
    // Shows the file in the file manager; false when that did not happen.
    static QCoro::Task<bool> reveal(QString path);
    // The folder the user chose, or absent when cancelled or unavailable.
    static QCoro::Task<std::optional<QString>> pickFolder(QString initial);

    // What the answer of a call must be; null always counts as absent.
    enum class Answer { None, Bool, Text };
    // One call: the answer, absent after a failure (which is logged) and for
    // a null answer.
    static QCoro::Task<std::optional<platform::NativeValue>> call(QString method, platform::NativeValue argument,
                                                                  Answer expected);
};

} // namespace velmora
