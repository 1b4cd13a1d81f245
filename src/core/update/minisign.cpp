/*
 * Verifies a file against a minisign signature and yields the trusted comment only after each
 * check has passed. The longer verifyMinisign drives the order: key, signature text, signer, then
 * the file's bytes, so a malformed or foreign signature is rejected before the file is opened. The
 * parsing steps cut decoded base64 into fixed-size fields, which the later steps take as they are.
 * The only state kept between calls is libsodium's own initialisation, which must come before the
 * crypto calls.
 */
#include "core/update/minisign.h"

#include "core/base/errors.h"

#include <velmora/settings.h>

#include <QCoroTimer>
#include <QFile>
#include <QStringDecoder>
#include <QTimer>

#include <sodium.h>

namespace velmora {

namespace {

// The file is read 1 MiB at a time, so a file of 2.5 MiB takes three reads and three pauses.
constexpr qint64 chunkBytes = 1 << 20;
const QString commentPrefix = QStringLiteral("trusted comment: ");

// Stops at the first character outside the base64 alphabet, line breaks and blanks included, so
// callers trim their text first. Characters that toLatin1 cannot represent arrive as "?" and are
// rejected here too.
QByteArray strictBase64(const QByteArray &text)
{
    auto result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        throw FormatError(QStringLiteral("not valid base64"));
    return *result;
}

bool verify(const QByteArray &signature, const QByteArray &message, const QByteArray &publicKey)
{
    // libsodium is given bare pointers for the signature and the key and reads fixed lengths from
    // them. Without this check a short array would be read past its end; a wrong length simply
    // counts as a failed verification.
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                       reinterpret_cast<const unsigned char *>(message.constData()),
                                       quint64(message.size()),
                                       reinterpret_cast<const unsigned char *>(publicKey.constData()))
        == 0;
}

// Lets the event loop run between chunks of a long file.
QCoro::Task<> yieldToLoop()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
}

} // namespace

QStringList _lines(const QString &base64Text)
{
    const QByteArray bytes = strictBase64(base64Text.trimmed().toLatin1());
    // Stateless makes a multi-byte character cut off at the end an error, instead of holding it
    // back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        throw FormatError(QStringLiteral("not valid UTF-8"));
    QStringList out;
    for (const QString &line : decoded.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            out << trimmed;
    }
    return out;
}

bool _sameBytes(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size() && a == b;
}

MinisignKey parseMinisignKey(const QString &publicKeyText)
{
    // 1. The trusted key.
    QByteArray key;
    // Text that cannot be decoded and text without lines both leave the key empty, so they end in
    // the same "bad public key" as a wrong length.
    try {
        const QStringList keyLines = _lines(publicKeyText);
        // The key is the last line, so a bare key works as well as one with a comment line above
        // it.
        if (!keyLines.isEmpty())
            key = strictBase64(keyLines.last().toLatin1());
    } catch (const FormatError &) {
        key.clear();
    }
    // 42 bytes are 2 of algorithm, 8 of key id and 32 of public key, which the mid calls below cut
    // at offsets 2 and 10.
    if (key.size() != 42 || !key.startsWith("Ed"))
        throw SignatureException(QStringLiteral("bad public key"));
    return MinisignKey{key.mid(2, 8), key.mid(10, 32)};
}

MinisignSignature parseMinisignSignature(const QString &signatureText)
{
    // 2. The signature file.
    QStringList lines;
    try {
        lines = _lines(signatureText);
    } catch (const FormatError &) {
        throw SignatureException(QStringLiteral("bad signature encoding"));
    }
    // Empty lines are already gone, so the positions are fixed: the first line is not looked at,
    // and lines after the fourth are ignored.
    if (lines.size() < 4)
        throw SignatureException(QStringLiteral("incomplete signature"));

    // 3-4. The signature line.
    const QByteArray signatureLine = strictBase64(lines[1].toLatin1());
    // 74 bytes are 2 of algorithm, 8 of key id and 64 of signature. With the length settled here,
    // the slices below cannot come out short.
    if (signatureLine.size() != 74)
        throw SignatureException(QStringLiteral("bad signature length"));
    const QByteArray algorithm = signatureLine.left(2);
    // The two forms differ only in the case of the second letter, so the comparison must stay
    // case-sensitive.
    const bool prehashed = algorithm == "ED";
    if (!prehashed && algorithm != "Ed")
        throw SignatureException(QStringLiteral("unknown algorithm"));
    return MinisignSignature{prehashed, signatureLine.mid(2, 8), signatureLine.mid(10, 64), lines[2], lines[3]};
}

void checkMinisignSigner(const MinisignKey &key, const MinisignSignature &signature)
{
    // 5. The key the file was signed with.
    if (!_sameBytes(signature.keyId, key.keyId))
        throw SignatureException(QStringLiteral("signed with another key"));
}

QString checkMinisignMessage(const MinisignKey &key, const MinisignSignature &signature, const QByteArray &message)
{
    // 7. The file's signature.
    if (!verify(signature.signature, message, key.publicKey))
        throw SignatureException(QStringLiteral("signature does not match the file"));

    // 8-9. The trusted comment, bound to the signature by the global signature.
    if (!signature.trustedLine.startsWith(commentPrefix))
        throw SignatureException(QStringLiteral("missing trusted comment"));
    const QString comment = signature.trustedLine.mid(commentPrefix.size());
    const QByteArray globalSignature = strictBase64(signature.globalLine.toLatin1());
    // The global signature covers the 64 raw signature bytes followed by the comment without its
    // prefix. A comment taken from another signature therefore fails, even when the same key
    // signed both.
    if (!verify(globalSignature, signature.signature + comment.toUtf8(), key.publicKey))
        throw SignatureException(QStringLiteral("trusted comment signature does not match"));
    return comment;
}

QCoro::Task<QString> verifyMinisign(QString file, QString signatureText)
{
    auto check =
        verifyMinisign(std::move(file), std::move(signatureText), QString::fromLatin1(settings::updatePublicKey));
    co_return co_await std::move(check);
}

// The strings are taken by value because the coroutine can suspend while hashing, and its frame
// must own them until it resumes.
QCoro::Task<QString> verifyMinisign(QString file, QString signatureText, QString publicKeyText)
{
    // A repeated call returns 1, which is success; only a negative result is a failure.
    if (sodium_init() < 0)
        throw AppError(QStringLiteral("libsodium could not be initialised"));

    const MinisignKey key = parseMinisignKey(publicKeyText);
    const MinisignSignature signature = parseMinisignSignature(signatureText);
    checkMinisignSigner(key, signature);

    // 6. The message: the file's BLAKE2b-512 digest, streamed, or the whole file.
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("cannot read %1: %2").arg(file, input.errorString()));
    QByteArray message;
    if (signature.prehashed) {
        crypto_generichash_state state;
        crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
        for (;;) {
            const QByteArray chunk = input.read(chunkBytes);
            // An empty chunk means the end of the file or a read error; the error check after the
            // branches tells them apart.
            if (chunk.isEmpty())
                break;
            crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(chunk.constData()),
                                      quint64(chunk.size()));
            auto pause = yieldToLoop();
            co_await std::move(pause);
        }
        message.resize(crypto_generichash_BYTES_MAX);
        crypto_generichash_final(&state, reinterpret_cast<unsigned char *>(message.data()), size_t(message.size()));
    } else {
        // The legacy form signs the file itself, so all of it is held in memory and read without a
        // pause.
        message = input.readAll();
    }
    // Checked before the signature, so a failed read is reported as such and not as a mismatch.
    if (input.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("cannot read %1: %2").arg(file, input.errorString()));
    input.close();

    const QString comment = checkMinisignMessage(key, signature, message);
    co_return comment;
}

} // namespace velmora
