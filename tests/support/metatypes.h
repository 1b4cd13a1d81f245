#pragma once

// Meta types that the data tables of several tests use, declared once here:
// test files are compiled several to a translation unit, where a second
// declaration of the same type is an error.

#include "core/base/json.h"
#include "support/fakeservice.h"

#include <QMetaType>
#include <QString>

#include <optional>

Q_DECLARE_METATYPE(velmora::Json)
Q_DECLARE_METATYPE(velmora::testing::FakeResponse)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qint64>)
