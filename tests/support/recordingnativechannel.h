#pragma once

#include "platform/nativechannel.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace velmora::testing {

// A channel for tests: it records every call and answers from a script.
// A method without a scripted answer replies "not implemented"; a method
// marked deferred keeps its reply until `release` is called.
class RecordingNativeChannel : public platform::NativeChannel
{
public:
    using NativeReply = platform::NativeReply;
    using NativeResult = platform::NativeResult;
    using NativeValue = platform::NativeValue;

    struct Call
    {
        std::string method;
        NativeValue argument;
    };

    void invoke(const std::string &method, const NativeValue &argument, NativeReply reply) override;

    void answer(const std::string &method, NativeResult result) { answers_[method] = std::move(result); }
    void defer(const std::string &method) { deferred_[method]; }
    // Discards the replies of the method without calling them.
    void drop(const std::string &method) { dropped_.insert(method); }
    // Sends the oldest held reply of the method; false when none is held.
    bool release(const std::string &method, NativeResult result);

    const std::vector<Call> &calls() const { return calls_; }
    void clear() { calls_.clear(); }

private:
    std::vector<Call> calls_;
    std::map<std::string, NativeResult> answers_;
    std::map<std::string, std::vector<NativeReply>> deferred_;
    std::set<std::string> dropped_;
};

} // namespace velmora::testing
