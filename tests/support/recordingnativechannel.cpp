/*
 * Records each call first, then settles it by method name: dropped, deferred, scripted, or not
 * implemented, in that order.
 */
#include "support/recordingnativechannel.h"

namespace velmora::testing {

void RecordingNativeChannel::invoke(const std::string &method, const NativeValue &argument, NativeReply reply)
{
    calls_.push_back({method, argument});
    if (dropped_.count(method))
        return;
    // The entry stays after a release, so later calls of the method are held too.
    if (auto held = deferred_.find(method); held != deferred_.end()) {
        held->second.push_back(std::move(reply));
        return;
    }
    if (auto it = answers_.find(method); it != answers_.end())
        reply(it->second);
    else
        reply(NativeResult::notImplemented(method));
}

bool RecordingNativeChannel::release(const std::string &method, NativeResult result)
{
    auto held = deferred_.find(method);
    if (held == deferred_.end() || held->second.empty())
        return false;
    // Taken off the queue before it runs, so a reply that calls back in finds the queue
    // consistent.
    NativeReply reply = std::move(held->second.front());
    held->second.erase(held->second.begin());
    reply(std::move(result));
    return true;
}

} // namespace velmora::testing
