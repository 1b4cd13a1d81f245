/*
 * Maps method names to calls of the Win32 layer and answers before invoke returns, unlike a
 * back-end that waits for a bus. Each branch checks or reads its argument, makes the call and
 * replies once. A wrong argument type gives a failure for all but pickFolder, which treats it as
 * no starting text.
 */
#include "nativechannel.h"

#include "win32api.h"

namespace velmora::win32 {

using platform::NativeResult;
using platform::NativeValue;

namespace {

std::string textOf(const NativeValue *value)
{
    return value && value->type == NativeValue::Type::Text ? value->text : std::string();
}

} // namespace

Win32NativeChannel::Win32NativeChannel(std::function<void *()> mainWindow) : mainWindow_(std::move(mainWindow)) { }

void Win32NativeChannel::invoke(const std::string &method, const NativeValue &argument, platform::NativeReply reply)
{
    void *window = mainWindow_ ? mainWindow_() : nullptr;
    if (method == "notify") {
        if (argument.type != NativeValue::Type::Map)
            return reply(NativeResult::failure("notify takes a map of title and body"));
        // Missing or non-text entries become empty strings; only the map itself is required.
        if (!showNotification(widen(textOf(argument.find("title"))), widen(textOf(argument.find("body")))))
            return reply(NativeResult::failure("the notification could not be shown"));
        return reply(NativeResult::success());
    }
    if (method == "setProgress") {
        if (argument.type != NativeValue::Type::Integer)
            return reply(NativeResult::failure("setProgress takes an integer percent"));
        const std::int64_t percent = argument.integer;
        // A negative percent removes the progress display. Other values are limited to 100 before
        // the division, so 45 gives 0.45 and 150 gives 1.0.
        const bool done = percent < 0
            ? setTaskbarProgress(window, ProgressState::None, 0)
            : setTaskbarProgress(window, ProgressState::Normal, double(percent > 100 ? 100 : percent) / 100.0);
        if (!done)
            return reply(NativeResult::failure("taskbar progress is not available"));
        return reply(NativeResult::success());
    }
    if (method == "reveal") {
        if (argument.type != NativeValue::Type::Text || argument.text.empty())
            return reply(NativeResult::failure("reveal takes a file path"));
        // A file that is not there is not shown; explorer is not started for it.
        const std::wstring file = widen(argument.text);
        // False covers both a missing file and a failed start of explorer, and is still a success
        // of the call.
        return reply(NativeResult::success(NativeValue::of(fileExists(file) && revealFile(file))));
    }
    if (method == "pickFolder") {
        const auto folder = pickFolder(window, std::wstring(), widen(textOf(&argument)));
        // No folder is answered with an explicit null value, so the caller can tell it from an
        // error.
        return reply(NativeResult::success(folder ? NativeValue::of(narrow(*folder)) : NativeValue::null()));
    }
    reply(NativeResult::notImplemented(method));
}

} // namespace velmora::win32
