// The update's signature: the minisign key and signature parsers, the
// verifier over a message, and the versions a trusted comment names.
#include "fuzzsupport.h"

#include "core/base/errors.h"
#include "core/update/appupdater.h"
#include "core/update/minisign.h"

#include <sodium.h>

using namespace velmora;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (sodium_init() < 0)
        abort();
    return 0;
}

// A comment signs at most one version, in the one form, and names it.
void checkSignedVersion(const QString &comment)
{
    const std::optional<QString> version = AppUpdater::signedVersion(comment);
    if (!version)
        return;
    if (version->isEmpty() || !version->front().isDigit() || version->front().unicode() > u'9'
        || !comment.contains(QStringLiteral("version ") + *version))
        fuzzing::fail("a version was taken that the comment does not sign alone");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The public-key text, the signature text and the message, apart at 0x00.
    // The texts go in as they are and as base64, as the feed carries them.
    const QList<QByteArray> parts = fuzzing::partsOf(data, size, 3);
    for (const bool encode : {false, true}) {
        const QString keyText = QString::fromLatin1(encode ? parts[0].toBase64() : parts[0]);
        const QString signatureText = QString::fromLatin1(encode ? parts[1].toBase64() : parts[1]);
        try {
            (void)_lines(signatureText);
        } catch (const FormatError &) { }
        try {
            const MinisignKey key = parseMinisignKey(keyText);
            if (key.keyId.size() != 8 || key.publicKey.size() != 32)
                fuzzing::fail("a key of the wrong size was taken");
            const MinisignSignature signature = parseMinisignSignature(signatureText);
            if (signature.keyId.size() != 8 || signature.signature.size() != 64)
                fuzzing::fail("a signature of the wrong size was taken");
            checkMinisignSigner(key, signature);
            // The message of a prehashed signature is the file's digest, as verifyMinisign makes it.
            QByteArray message = parts[2];
            if (signature.prehashed) {
                message = QByteArray(crypto_generichash_BYTES_MAX, '\0');
                crypto_generichash(reinterpret_cast<unsigned char *>(message.data()), size_t(message.size()),
                                   reinterpret_cast<const unsigned char *>(parts[2].constData()),
                                   quint64(parts[2].size()), nullptr, 0);
            }
            const QString comment = checkMinisignMessage(key, signature, message);
            if (comment.isEmpty() && !signature.trustedLine.startsWith(u"trusted comment: "))
                fuzzing::fail("a signature without a trusted comment passed");
            checkSignedVersion(comment);
        } catch (const SignatureException &) {
        } catch (const FormatError &) { }
    }
    checkSignedVersion(fuzzing::textOf(data, size));
    return 0;
}
