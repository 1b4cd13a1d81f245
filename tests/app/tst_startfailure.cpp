// A step before the window fails: the real client shows what went wrong in a
// window of its own and ends with code 1, instead of aborting unseen.

#include "support/clientprocess.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestStartFailure : public QObject
{
    Q_OBJECT

private slots:
    void unusableSupportFolderShowsTheFailure()
    {
        QTemporaryDir dir;
        const QString home = dir.path();
        QProcessEnvironment env = velmora::testing::clientEnvironment(home);
        env.insert("VELMORA_SCREENSHOT", home + "/failure.png");
        // A file where the data folder should be: the support folder cannot be made.
        QFile blocker(home + "/data");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        QProcess client;
        client.setProcessEnvironment(env);
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.start(QStringLiteral(VELMORA_BUILD_DIR "/src/Velmora"), {});
        const bool ended = client.waitForFinished(60000);
        if (!ended)
            client.kill();
        const QString output = QString::fromUtf8(client.readAll());
        QVERIFY2(ended, qPrintable(output));
        QCOMPARE(client.exitStatus(), QProcess::NormalExit);
        QCOMPARE(client.exitCode(), 1);
        QVERIFY2(!output.contains("terminate called"), qPrintable(output));

        // The picture of the failure window: the boot screen's dark page with
        // the red close button in its panel.
        const QImage picture(home + "/failure.png");
        QVERIFY2(!picture.isNull(), qPrintable(output));
        int red = 0;
        for (int y = 0; y < picture.height(); y += 2)
            for (int x = 0; x < picture.width(); x += 2) {
                const QRgb c = picture.pixel(x, y);
                red += qRed(c) > 200 && qGreen(c) < 100 && qBlue(c) < 100 ? 1 : 0;
            }
        QVERIFY2(red > 500, qPrintable(QString::number(red)));
    }
};

QTEST_GUILESS_MAIN(TestStartFailure)
#include "tst_startfailure.moc"
