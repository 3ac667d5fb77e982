/*
 * Compares each Messages text with its exact wording, so a changed word, blank or capital fails.
 */
#include "AppError.h"
#include "Gbk.h"

#include <QTest>

// The standard error texts, exactly as the user sees them.
class TestMessages final : public QObject
{
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
};

void TestMessages::texts_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    // The argument is GBK bytes, as values are in the settings files, and must be decoded before
    // it goes into the message.
    QTest::newRow("not an integer, GBK text shown as text")
        << Messages::notAnInteger(Gbk::encode(QStringLiteral("十2")))
        << QStringLiteral("'十2' is not a valid integer value");
    // The blank in the path shows that it is inserted as it is, without quotes or escapes.
    QTest::newRow("unable to write") << Messages::unableToWrite(QStringLiteral("/opt/v 1/Config"))
                                     << QStringLiteral("Unable to write to /opt/v 1/Config");
    QTest::newRow("unable to open port")
        << Messages::unableToOpenPort(2) << QStringLiteral("Unable to open com port (Error: 2)");
    QTest::newRow("port not open") << Messages::portNotOpen() << QStringLiteral("Port Not Open");
}

void TestMessages::texts()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

QTEST_GUILESS_MAIN(TestMessages)
#include "tst_messages.moc"
