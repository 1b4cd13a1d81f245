#pragma once

// The native method channel: the client's one door to what the desktop
// offers (notifications, taskbar progress, showing a file, a folder picker).
// Plain C++17 without the toolkit, so that any back-end, a Win32 one
// included, implements it with the system's own API.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmora::platform {

// A value of the channel's standard codec: null, a boolean, an integer, a
// UTF-8 text or a map from texts to values.
struct NativeValue
{
    enum class Type { Null, Bool, Integer, Text, Map };

    Type type = Type::Null;
    bool boolean = false;
    std::int64_t integer = 0;
    std::string text;
    std::vector<std::pair<std::string, NativeValue>> map;

    static NativeValue null() { return {}; }
    static NativeValue of(bool b)
    {
        NativeValue v;
        v.type = Type::Bool;
        v.boolean = b;
        return v;
    }
    static NativeValue of(std::int64_t i)
    {
        NativeValue v;
        v.type = Type::Integer;
        v.integer = i;
        return v;
    }
    static NativeValue of(std::string s)
    {
        NativeValue v;
        v.type = Type::Text;
        v.text = std::move(s);
        return v;
    }
    static NativeValue of(std::vector<std::pair<std::string, NativeValue>> m)
    {
        NativeValue v;
        v.type = Type::Map;
        v.map = std::move(m);
        return v;
    }

    // The entry of a map, or null for a missing key or a value that is no map.
    const NativeValue *find(const std::string &key) const
    {
        for (const auto &entry : map) {
            if (entry.first == key)
                return &entry.second;
        }
        return nullptr;
    }
};

// How one call ended: an answer, or a failure with its text (the method is
// unknown, the desktop refused, the channel is not connected).
struct NativeResult
{
    bool ok = true;
    NativeValue value;
    std::string error;

    static NativeResult success(NativeValue v = {}) { return {true, std::move(v), {}}; }
    static NativeResult failure(std::string text) { return {false, {}, std::move(text)}; }
    static NativeResult notImplemented(const std::string &method)
    {
        return failure("no implementation of \"" + method + "\" on channel velmora/native");
    }
};

using NativeReply = std::function<void(NativeResult)>;

// The runner's side of "velmora/native". Methods and their arguments:
//   "notify"      {"title": text, "body": text}  -> null
//   "setProgress" integer percent 0..100, -1 clears  -> null
//   "reveal"      the file's path as text  -> boolean (the file was shown)
//   "pickFolder"  the folder to start in as text  -> text, or null on cancel
// `reply` is called exactly once, on the thread that called `invoke` (the UI
// thread), either before `invoke` returns or later from that thread's event
// loop. An unknown method replies NativeResult::notImplemented.
class NativeChannel
{
public:
    virtual ~NativeChannel() = default;
    virtual void invoke(const std::string &method, const NativeValue &argument, NativeReply reply) = 0;
};

// The main window's native handle (an HWND on Windows), asked at every call
// that needs one; null before the window exists.
using WindowHandle = std::function<void *()>;

// The back-end of this build. Start-up installs it (Native::setChannel).
std::unique_ptr<NativeChannel> makeNativeChannel(WindowHandle mainWindow);

} // namespace velmora::platform
