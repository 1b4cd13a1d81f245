/*
 * Signs a generated payload, then checks that verifyMinisign accepts it or refuses it with the
 * exact expected error text. initTestCase has to run first: it starts libsodium, loads the fixture
 * key and writes the two payloads that later tests read. outcome() turns each verification into a
 * string, empty for success, so the data tables can hold both results in one column. Most rows
 * build a signature in memory with makeSignature and spoil one part of it; minisignTool() takes
 * its signatures from the helper of the same name instead.
 */
#include "core/base/errors.h"
#include "core/base/tasks.h"
#include "core/update/minisign.h"

#include "signing.h"

#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace velmora::testing;

namespace {

// Serves as the trusted comment. It lies outside ASCII, so a check over anything but its UTF-8
// bytes would not match.
const QString persian = QStringLiteral("نسخه ۲.۰ برای ویندوز");

} // namespace

class TestMinisign : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    // Holds exactly the bytes of content_, so a signature made from memory fits the file on disk.
    QString file_;
    QString otherFile_;
    QByteArray content_;
    // Signatures made with this key pass when verifyMinisign is called without a key argument.
    SigningKey key_;

    // "" when the file verifies, else the failure's text form.
    QString outcome(const QString &file, const QString &signature, const QString &publicKey = {})
    {
        // An empty key selects the call without a key, so a test of a blank key must pass some
        // other text, as publicKey() does.
        try {
            if (publicKey.isEmpty())
                velmora::waitFor(verifyMinisign(file, signature));
            else
                velmora::waitFor(verifyMinisign(file, signature, publicKey));
        } catch (const std::exception &e) {
            // The text begins with the exception's type, as in "SignatureException: bad public
            // key", so one comparison covers type and message.
            return QString::fromStdString(e.what());
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        // sodium_init returns 0 the first time and 1 when already initialised; only a negative
        // value is a failure.
        QVERIFY(sodium_init() >= 0);
        key_ = SigningKey::fixtureKey();
        QCOMPARE(key_.secretKey.size(), 64);
        // Bigger than one read chunk, so the digest is streamed in pieces.
        content_.resize(3 * 1024 * 1024 + 17);
        // i * 7 alone would repeat every 256 bytes. Adding i / 1024 shifts the pattern by one per
        // KiB: byte 0 is 0, byte 1024 is 1, so neighbouring blocks differ in the digest.
        for (qsizetype i = 0; i < content_.size(); ++i)
            content_[i] = char(i * 7 + i / 1024);
        file_ = dir_.filePath(QStringLiteral("installer.exe"));
        otherFile_ = dir_.filePath(QStringLiteral("other.exe"));
        QFile f(file_);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content_);
        f.close();
        QFile o(otherFile_);
        QVERIFY(o.open(QIODevice::WriteOnly));
        // The destructor flushes and closes this one on return, before a test reads it.
        o.write("another file");
    }

    void minisignTool_data()
    {
        QTest::addColumn<bool>("legacy");
        QTest::newRow("prehashed ED") << false;
        QTest::newRow("legacy Ed") << true;
    }
    void minisignTool()
    {
        QFETCH(bool, legacy);
        // Inside the class the bare name means this test slot, so the helper needs its full
        // namespace.
        const QString signature = velmora::testing::minisignTool(file_, legacy, persian);
        // Without this check, an empty result would show up below as "incomplete signature" and
        // hide that the helper produced nothing.
        QVERIFY(!signature.isEmpty());
        QCOMPARE(outcome(file_, signature), QString());
        // The same signature does not fit another file.
        QCOMPARE(outcome(otherFile_, signature),
                 QStringLiteral("SignatureException: signature does not match the file"));
    }

    void verification_data()
    {
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QString>("expected");
        // The blocks below copy one of these two and change a single field. The other fields stay
        // valid, so the expected message can be traced to that field.
        const SignatureParts ed = makeSignature(content_, key_, true, persian);
        const SignatureParts legacy = makeSignature(content_, key_, false, persian);
        auto b64 = [](const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); };
        const QString prefix = QStringLiteral("SignatureException: ");

        QTest::newRow("prehashed") << ed.text() << QString();
        QTest::newRow("legacy") << legacy.text() << QString();
        // The signature is base64 of a whole four-line text. Blank lines must not count towards
        // the four, and blanks around a line must not reach its decoder.
        QTest::newRow("windows line ends, blank lines, indent")
            << b64("\r\n  " + ed.untrusted + "\r\n\r\n" + ed.signatureLine + "  \r\n" + ed.trustedLine + "\r\n\r\n"
                   + ed.globalLine + "\r\n")
            << QString();
        QTest::newRow("lines after the fourth ignored") << b64(ed.file() + "junk\nmore\n") << QString();
        QTest::newRow("base64 text with blanks around") << "  " + ed.text() + "\n" << QString();

        QTest::newRow("not base64") << "%%%not base64%%%" << prefix + "bad signature encoding";
        // The base64 layer decodes here; the bytes inside are what fails, with the same message as
        // broken base64.
        QTest::newRow("not UTF-8") << b64("\xff\xfe\xfd\nx\ny\nz\n") << prefix + "bad signature encoding";
        QTest::newRow("three lines") << b64(ed.untrusted + "\n" + ed.signatureLine + "\n" + ed.trustedLine + "\n")
                                     << prefix + "incomplete signature";
        QTest::newRow("empty") << "" << prefix + "incomplete signature";
        {
            SignatureParts p = ed;
            // A full line decodes to 74 bytes: 2 for the algorithm, 8 for the key id and 64 for
            // the signature. 73 is one short.
            p.signatureLine = QByteArray::fromBase64(p.signatureLine).left(73).toBase64();
            QTest::newRow("short signature line") << p.text() << prefix + "bad signature length";
        }
        {
            SignatureParts p = ed;
            QByteArray raw = QByteArray::fromBase64(p.signatureLine);
            // The second algorithm byte is 'D' for prehashed and 'd' for legacy, so 'X' is
            // neither.
            raw[1] = 'X';
            p.signatureLine = raw.toBase64();
            QTest::newRow("unknown algorithm") << p.text() << prefix + "unknown algorithm";
        }
        QTest::newRow("another key") << makeSignature(content_, SigningKey::random(), true, persian).text()
                                     << prefix + "signed with another key";
        // With the same id the key comparison passes, and the refusal has to come from the
        // signature itself.
        QTest::newRow("another key with the same id")
            << makeSignature(content_, SigningKey::random(key_.keyId), true, persian).text()
            << prefix + "signature does not match the file";
        QTest::newRow("signature of another file") << makeSignature("another file", key_, true, persian).text()
                                                   << prefix + "signature does not match the file";
        {
            // A legacy signature relabelled as prehashed no longer fits.
            SignatureParts p = legacy;
            QByteArray raw = QByteArray::fromBase64(p.signatureLine);
            // With 'D' the verifier checks the signature against the file's digest, but it was
            // made over the content itself.
            raw[1] = 'D';
            p.signatureLine = raw.toBase64();
            QTest::newRow("legacy relabelled") << p.text() << prefix + "signature does not match the file";
        }
        {
            SignatureParts p = ed;
            p.trustedLine = "comment: " + persian.toUtf8();
            QTest::newRow("missing trusted comment") << p.text() << prefix + "missing trusted comment";
        }
        {
            SignatureParts p = ed;
            // The file's own signature still fits; only the global signature covers the comment.
            p.trustedLine = "trusted comment: " + persian.toUtf8() + " changed";
            QTest::newRow("changed trusted comment") << p.text() << prefix + "trusted comment signature does not match";
        }
        {
            // The two blanks are signed but trimmed when the line is read, so the text checked is
            // shorter than the text signed.
            SignatureParts p = makeSignature(content_, key_, true, persian + "  ");
            QTest::newRow("trusted comment ending in blanks")
                << p.text() << prefix + "trusted comment signature does not match";
        }
        {
            SignatureParts p = ed;
            QByteArray raw = QByteArray::fromBase64(p.globalLine);
            // Flipping one bit keeps the base64 and the length valid, so only the signature check
            // can refuse it.
            raw[10] = char(raw[10] ^ 0x01);
            p.globalLine = raw.toBase64();
            QTest::newRow("corrupted global signature")
                << p.text() << prefix + "trusted comment signature does not match";
        }
        {
            SignatureParts p = ed;
            p.globalLine = QByteArray::fromBase64(p.globalLine).left(32).toBase64();
            QTest::newRow("short global signature") << p.text() << prefix + "trusted comment signature does not match";
        }
        {
            SignatureParts p = ed;
            // Broken base64 on an inner line raises FormatError, unlike the outer layer, which
            // gives a SignatureException.
            p.signatureLine = "@@@@";
            QTest::newRow("signature line not base64") << p.text() << "FormatError";
        }
        {
            SignatureParts p = ed;
            p.globalLine = "@@@@";
            QTest::newRow("global line not base64") << p.text() << "FormatError";
        }
    }
    void verification()
    {
        QFETCH(QString, signature);
        QFETCH(QString, expected);
        // This value is a marker, not a message: such rows check the exception's type only.
        if (expected == u"FormatError") {
            QVERIFY_THROWS_EXCEPTION(FormatError, velmora::waitFor(verifyMinisign(file_, signature)));
            return;
        }
        QCOMPARE(outcome(file_, signature), expected);
    }

    void publicKey_data()
    {
        QTest::addColumn<QString>("publicKey");
        QTest::addColumn<QString>("expected");
        const QString bad = QStringLiteral("SignatureException: bad public key");
        QTest::newRow("fixture key file") << QString::fromLatin1([] {
            QFile f(fixturePath(QStringLiteral("update-test.pub")));
            f.open(QIODevice::ReadOnly);
            return f.readAll().toBase64();
        }()) << QString();
        QTest::newRow("not base64") << "***" << bad;
        // A key line decodes to 42 bytes, 2 for the algorithm, 8 for the id and 32 for the key;
        // this one has 9.
        QTest::newRow("short key line") << QString::fromLatin1(
            ("untrusted comment: k\n" + QByteArray("Ed1234567").toBase64() + "\n").toBase64())
                                        << bad;
        // The length is right, 2 + 40, but a public key is marked "Ed" even when its signatures
        // are "ED".
        QTest::newRow("other algorithm") << QString::fromLatin1(
            ("c\n" + ("ED" + QByteArray(40, 'k')).toBase64() + "\n").toBase64())
                                         << bad;
        // For this row publicKey() sends a single space as the key, along with an empty signature.
        // "incomplete signature" as the answer would mean the key was looked at too late.
        QTest::newRow("empty") << "" << bad;
    }
    void publicKey()
    {
        QFETCH(QString, publicKey);
        QFETCH(QString, expected);
        const QString signature = makeSignature(content_, key_, true, persian).text();
        // The key is checked first, before the signature is even read.
        QCOMPARE(outcome(file_, publicKey.isEmpty() ? QString() : signature, publicKey.isEmpty() ? " " : publicKey),
                 expected.isEmpty() ? QString() : expected);
    }

    void unreadableFile()
    {
        const QString signature = makeSignature(content_, key_, true, persian).text();
        // Key and signature are both good, so reading the file is the only step left to fail.
        QVERIFY_THROWS_EXCEPTION(AppError, velmora::waitFor(verifyMinisign(dir_.filePath("missing.exe"), signature)));
    }
};

QTEST_GUILESS_MAIN(TestMinisign)
#include "tst_minisign.moc"
