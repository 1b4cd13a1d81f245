#pragma once

// What the downloads page's states share; not for use outside this folder.

#include <QString>
#include <QVariantMap>

namespace velmora::downloads {

// One choice of a select box: its label and value.
inline QVariantMap choice(const QString &label, int value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

} // namespace velmora::downloads
