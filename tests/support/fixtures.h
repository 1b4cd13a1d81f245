#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

namespace velmora::testing {

using Json = nlohmann::ordered_json;

// The service answers that tests replay live in tests/fixtures/, one JSON
// file per route key ("post-single.json"), or per route key and case
// ("posts-list-keyed.json"). A fixture that is missing or does not parse
// ends the test program with its path.

// The file's bytes as the service would send them.
QByteArray fixtureBytes(const QString &name);
// The file parsed, its keys in order.
Json fixture(const QString &name);

} // namespace velmora::testing
