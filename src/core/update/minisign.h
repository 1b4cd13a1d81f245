#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace velmora {

// Checks a file against the base64 text of its minisign signature file, with
// the trusted key supplied with the application (or the given base64 text of
// a public-key file). Throws SignatureException with a fixed message for the
// first step that fails, FormatError for a signature line that is not base64,
// and AppError when the file cannot be read. Both the prehashed "ED" form
// (BLAKE2b-512 of the file) and the legacy "Ed" form are accepted; the trusted
// comment must carry a valid global signature.
QCoro::Task<> verifyMinisign(QString file, QString signatureText);
QCoro::Task<> verifyMinisign(QString file, QString signatureText, QString publicKeyText);

// The base64 text decoded as UTF-8 and split into trimmed, non-empty lines.
// Throws FormatError when the text is not base64 or not UTF-8.
QStringList _lines(const QString &base64Text);
bool _sameBytes(const QByteArray &a, const QByteArray &b);

} // namespace velmora
