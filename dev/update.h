#pragma once

#include "support/fakeservice.h"

#include <QByteArray>
#include <QString>

namespace velmora::demo {

using Json = nlohmann::ordered_json;

// What the demo service offers of the self-update. Off by default, so that a
// normal run shows no update.
struct UpdateDemo
{
    enum class Mode { Off, Optional, Required };
    // What the feed and the installer download answer.
    enum class Answer { Offer, None, Error, Slow, BadSignature, NoLength };

    Mode mode = Mode::Off;
    Answer answer = Answer::Offer;

    // "optional" or "required"; "offer", "none", "error", "slow",
    // "bad-signature" or "no-length". False for another text.
    bool setMode(const QString &text);
    bool setAnswer(const QString &text);
};

// The version offered: the next minor version of the running build.
QString offeredVersion();
// The signed installer stand-in, as built: its bytes and the base64 of its
// minisign signature file. Empty when the build did not make them.
QByteArray standInBytes();
QString standInSignature();

// The server settings with the update offered as the mode asks: an optional
// update, or a minimum version above the running one (the boot is blocked).
void applyUpdateSettings(Json &settings, const UpdateDemo &demo, const QString &base);
// The feed answer, the installer download and the site's download page.
void installUpdateRoutes(testing::FakeService &service, const QString &base, const QString &feedPath,
                         const UpdateDemo &demo);

} // namespace velmora::demo
