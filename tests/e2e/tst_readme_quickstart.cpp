// The README's quick start, read from the README itself so that the two cannot drift apart:
// the virtual matrix with the arguments written there, the program on the settings the first
// step leaves (the port remembered, nothing else), the block switch of the second step, and
// the lines the README shows checked against what the matrix printed.

#include "ProgramRig.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

struct QuickStart
{
    QStringList matrixArguments; // after the executable's path
    QByteArrayList sampleLines; // "[pty] route 3 -> 1 (video)", in order
    int input = 0;
    QList<int> outputs;
    bool gridTab = false; // the reader is sent to the tab "矩阵控制"
};

// The section from its heading to the next one.
QString quickStartSection(const QString &readme)
{
    const qsizetype start = readme.indexOf(QStringLiteral("\n## Quick start"));
    if (start < 0)
        return {};
    const qsizetype end = readme.indexOf(QStringLiteral("\n## "), start + 1);
    return readme.mid(start, end < 0 ? -1 : end - start);
}

bool parseQuickStart(const QString &section, QuickStart *q, QString *error)
{
    static const QRegularExpression command(
        QStringLiteral("^[ \\t]*(\\S*vantrelo-vmatrix)((?:[ \\t]+[^#\\s]+)*)[ \\t]*(#.*)?$"),
        QRegularExpression::MultilineOption);
    const auto m = command.match(section);
    if (!m.hasMatch()) {
        *error = QStringLiteral("no vantrelo-vmatrix command line in the quick start");
        return false;
    }
    q->matrixArguments = m.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts);

    static const QRegularExpression sample(
        QStringLiteral("`(\\[pty\\] route (\\d+) -> (\\d+) \\(video\\))`"));
    for (auto it = sample.globalMatch(section); it.hasNext();) {
        const auto s = it.next();
        q->sampleLines << s.captured(1).toUtf8();
        q->input = s.captured(2).toInt();
        q->outputs << s.captured(3).toInt();
    }
    q->gridTab = section.contains(QStringLiteral("Click the tab \"矩阵控制\""));
    if (q->sampleLines.isEmpty()) {
        *error = QStringLiteral("no sample line of the matrix in the quick start");
        return false;
    }
    return true;
}

} // namespace

class TestReadmeQuickStart final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void quickStartAsWritten();
};

void TestReadmeQuickStart::quickStartAsWritten()
{
    QFile file(QStringLiteral(VANTRELO_README));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    QuickStart q;
    QString error;
    QVERIFY2(parseQuickStart(quickStartSection(QString::fromUtf8(file.readAll())), &q, &error),
             qPrintable(error));

    // The link is the rig's own (several runs may share the machine), and the rig adds a free
    // TCP port for the same reason; every other argument is the README's.
    QStringList arguments = q.matrixArguments;
    const qsizetype link = arguments.indexOf(QStringLiteral("--link"));
    QVERIFY2(link >= 0 && link + 1 < arguments.size(), "the quick start's matrix has no --link");
    arguments.remove(link, 2);
    QVERIFY2(!arguments.contains(QStringLiteral("--tcp")), "the README names a TCP port");
    const bool table = arguments.contains(QStringLiteral("--table"));

    ProgramRig rig;
    rig.clearSettings();
    rig.setMatrixArguments(arguments);
    QVERIFY2(rig.prepare(&error), qPrintable(error));
    QVERIFY2(rig.startProgram(&error), qPrintable(error));

    // "Click the tab "矩阵控制"", the first of the four.
    QVERIFY2(q.gridTab, "the quick start does not send the reader to the tab 矩阵控制");
    rig.click(QStringLiteral("tab0"));
    // The first start's grid has two columns: output n is cell ((n - 1) % 2, (n - 1) / 2).
    const int first = q.outputs.first() - 1;
    const int last = q.outputs.last() - 1;
    for (int o : q.outputs)
        QVERIFY2(o >= 1 && o <= 4, "the README's outputs are not in the first start's grid");
    rig.dragCells(first % 2, first / 2, last % 2, last / 2);
    QVERIFY2(rig.chooseInput(q.input), "the input menu did not open");

    ChildProcess &matrix = rig.matrix().process();
    auto commandLines = [&] {
        QByteArrayList out;
        for (const QByteArray &line : matrix.lines())
            if (line.startsWith("[pty] ") || line.startsWith("[tcp] "))
                out << line;
        return out;
    };
    QVERIFY(QTest::qWaitFor([&] { return commandLines().size() >= q.sampleLines.size(); }, 20000));
    QTest::qWait(500); // nothing more may follow
    if (commandLines() != q.sampleLines) {
        for (const QByteArray &line : matrix.lines())
            qInfo("matrix: %s", line.constData());
    }
    QCOMPARE(commandLines(), q.sampleLines);

    if (table) {
        // As the README says: a routing table after each command.
        const QByteArrayList lines = matrix.lines();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines.at(i).startsWith("[pty] ")) {
                QVERIFY(i + 1 < lines.size());
                QVERIFY2(lines.at(i + 1).startsWith("table: 24 inputs x "),
                         lines.at(i + 1).constData());
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestReadmeQuickStart)
#include "tst_readme_quickstart.moc"
