#pragma once

#include <QObject>

// The enumerations of the links panel, in their own namespace so that the
// meta-object of the namespace is defined once and QML can read them.
namespace velmora::linkenums {

Q_NAMESPACE

// The language group of a link row, in declaration order.
enum class SubdubGroup { subtitled, dubbed, original };
Q_ENUM_NS(SubdubGroup)

// What the user chose to do with a link.
enum class LinkMode { play, download };
Q_ENUM_NS(LinkMode)

// The result of the links panel's access check, compared by order.
enum class LinkAccess { ok, login, vip };
Q_ENUM_NS(LinkAccess)

} // namespace velmora::linkenums

namespace velmora {
using linkenums::LinkAccess;
using linkenums::LinkMode;
using linkenums::SubdubGroup;
} // namespace velmora
