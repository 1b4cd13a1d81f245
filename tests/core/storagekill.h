#pragma once

#include <string>

namespace velmora::testing {

// The payload the store writer keeps with a round: large enough that a write
// takes a while, and different in every round.
inline std::string payloadOf(long long gen)
{
    std::string payload(1 << 18, char('a' + gen % 26));
    payload += std::to_string(gen);
    return payload;
}

} // namespace velmora::testing
