// The headers nearly every translation unit of the build parses: compiled
// once (see cmake/pch.cmake). Only what every target that links the core can
// reach: the standard library, QtCore, QCoro's tasks and the JSON library.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <QCoroTask>

#include <nlohmann/json.hpp>
