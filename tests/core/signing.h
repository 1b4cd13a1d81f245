/*
 * Signs byte arrays in memory with libsodium, or has the minisign tool sign a file on disk. A
 * SigningKey carries the raw key parts; makeSignature signs the content with it and fills a
 * SignatureParts, whose lines stay open to change until text() joins and encodes them. Both ways
 * end in the same form: the base64 of the whole signature file.
 */
#pragma once

// Minisign signatures made in the tests, with libsodium and with the
// minisign tool, under the fixture key whose public half the build trusts.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

#include <sodium.h>

namespace velmora::testing {

inline QString fixturePath(const QString &name)
{
    return QStringLiteral(VELMORA_TEST_FIXTURES "/") + name;
}

struct SigningKey
{
    QByteArray keyId; // 8 bytes
    QByteArray secretKey; // 64 bytes
    QByteArray publicKey; // 32 bytes

    // The fixture key: an unencrypted minisign secret-key file.
    static SigningKey fixtureKey()
    {
        QFile f(fixturePath(QStringLiteral("update-test.key")));
        f.open(QIODevice::ReadOnly);
        // The first line of the file is a comment, the second the key data. value(1) gives an
        // empty array when that line is missing.
        const QByteArray bytes = QByteArray::fromBase64(f.readAll().split('\n').value(1));
        SigningKey k;
        // The id follows 54 bytes of header: three 2-byte algorithm names, a 32-byte salt and two
        // 8-byte limits (6 + 32 + 16).
        k.keyId = bytes.mid(54, 8);
        k.secretKey = bytes.mid(62, 64);
        // libsodium keeps an Ed25519 secret key as 32 bytes of seed followed by the 32 bytes of
        // the public key.
        k.publicKey = k.secretKey.mid(32);
        return k;
    }

    // A new key pair on each call, but with a fixed key id unless one is passed. Passing another
    // key's id gives a key that agrees with it in the id alone. The key is empty when libsodium
    // cannot start.
    static SigningKey random(const QByteArray &keyId = {})
    {
        if (sodium_init() < 0)
            return {};
        SigningKey k;
        k.publicKey.resize(32);
        k.secretKey.resize(64);
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(k.publicKey.data()),
                            reinterpret_cast<unsigned char *>(k.secretKey.data()));
        k.keyId = keyId.isEmpty() ? QByteArray::fromHex("0102030405060708") : keyId;
        return k;
    }

    QByteArray sign(const QByteArray &message) const
    {
        QByteArray sig(64, 0);
        crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(message.constData()), quint64(message.size()),
                             reinterpret_cast<const unsigned char *>(secretKey.constData()));
        return sig;
    }

    // The base64 text of a public-key file.
    QString publicKeyText() const
    {
        // Encoded twice: first the 42 bytes of algorithm, id and key (2 + 8 + 32), then the whole
        // two-line file.
        return QString::fromLatin1(
            ("untrusted comment: test key\n" + ("Ed" + keyId + publicKey).toBase64() + "\n").toBase64());
    }
};

inline QByteArray blake2b512(const QByteArray &data)
{
    QByteArray out(64, 0);
    crypto_generichash(reinterpret_cast<unsigned char *>(out.data()), 64,
                       reinterpret_cast<const unsigned char *>(data.constData()), quint64(data.size()), nullptr, 0);
    return out;
}

// The four lines of a signature file over the content.
struct SignatureParts
{
    QByteArray untrusted = "untrusted comment: signature from a test";
    QByteArray signatureLine; // base64
    QByteArray trustedLine; // "trusted comment: ..."
    QByteArray globalLine; // base64

    QByteArray file(const QByteArray &eol = "\n") const
    {
        return untrusted + eol + signatureLine + eol + trustedLine + eol + globalLine + eol;
    }
    QString text(const QByteArray &eol = "\n") const { return QString::fromLatin1(file(eol).toBase64()); }
};

inline SignatureParts makeSignature(const QByteArray &content, const SigningKey &key, bool prehashed,
                                    const QString &comment)
{
    // The two letters tell the verifier what was signed: "ED" the BLAKE2b-512 hash of the content,
    // "Ed" the content itself.
    const QByteArray algorithm = prehashed ? "ED" : "Ed";
    const QByteArray signature = key.sign(prehashed ? blake2b512(content) : content);
    SignatureParts parts;
    parts.signatureLine = (algorithm + key.keyId + signature).toBase64();
    parts.trustedLine = "trusted comment: " + comment.toUtf8();
    // The global signature covers the 64 raw signature bytes and the comment without its "trusted
    // comment: " prefix, so a changed comment no longer verifies.
    parts.globalLine = key.sign(signature + comment.toUtf8()).toBase64();
    return parts;
}

// The signature text the minisign tool makes for a file with the fixture key.
inline QString minisignTool(const QString &file, bool legacy, const QString &comment)
{
    // Removed first, so that a signature left by an earlier call cannot be read as this one's.
    QFile::remove(file + ".minisig");
    QStringList args{"-S", "-s", fixturePath(QStringLiteral("update-test.key")), "-m", file, "-t", comment};
    if (legacy)
        args << "-l";
    QProcess p;
    p.start(QStringLiteral("minisign"), args);
    // With its input closed, a tool that asks for something meets the end of the input instead of
    // waiting for an answer.
    p.closeWriteChannel();
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QFile sig(file + ".minisig");
    if (!sig.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(sig.readAll().toBase64());
}

} // namespace velmora::testing
