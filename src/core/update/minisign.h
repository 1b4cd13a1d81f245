#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace velmora {

// Checks a file against the base64 text of its minisign signature file, with
// the trusted key supplied with the application (or the given base64 text of
// a public-key file), and gives the trusted comment (after "trusted comment: ").
// Throws SignatureException with a fixed message for the first step that
// fails, FormatError for a signature line that is not base64, and AppError
// when the file cannot be read. Both the prehashed "ED" form (BLAKE2b-512 of
// the file) and the legacy "Ed" form are accepted; the trusted comment must
// carry a valid global signature.
QCoro::Task<QString> verifyMinisign(QString file, QString signatureText);
QCoro::Task<QString> verifyMinisign(QString file, QString signatureText, QString publicKeyText);

// The steps of verifyMinisign without the file, in their order: the key
// (step 1), the signature file (steps 2 to 4), the signer (step 5), and the
// message with the trusted comment (steps 7 to 9). The message is the
// file's BLAKE2b-512 digest for a prehashed signature, else the file.
struct MinisignKey
{
    QByteArray keyId; // 8 bytes
    QByteArray publicKey; // 32 bytes
};
struct MinisignSignature
{
    bool prehashed = false;
    QByteArray keyId; // 8 bytes
    QByteArray signature; // 64 bytes
    QString trustedLine; // the third line, as it is
    QString globalLine; // the fourth line, base64
};
MinisignKey parseMinisignKey(const QString &publicKeyText);
MinisignSignature parseMinisignSignature(const QString &signatureText);
void checkMinisignSigner(const MinisignKey &key, const MinisignSignature &signature);
// Gives the trusted comment.
QString checkMinisignMessage(const MinisignKey &key, const MinisignSignature &signature, const QByteArray &message);

// The base64 text decoded as UTF-8 and split into trimmed, non-empty lines.
// Throws FormatError when the text is not base64 or not UTF-8.
QStringList _lines(const QString &base64Text);
bool _sameBytes(const QByteArray &a, const QByteArray &b);

} // namespace velmora
