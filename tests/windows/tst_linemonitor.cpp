/*
 * Feeds bytes and text into the received-data view and checks the result from several sides: plain
 * text and line count, rendered pixels, scroll bar ranges, clipboard and accessibility interface.
 * Drawing is checked without stored reference images, by comparing a scrolled view with a second
 * view whose line starts at the scrolled position. Scroll ranges are awaited with QTRY macros
 * before a position is set, since a scroll bar clamps values beyond its current range.
 */
#include "LineMonitorView.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QScrollBar>
#include <QTest>

// The received-data view: what it keeps, what it draws when scrolled, where it stays.
class TestLineMonitor final : public QObject
{
    Q_OBJECT
private:
    // Grabs the viewport alone, so scroll bars, which differ between a long and a shortened line,
    // are not in the image. Two images can be equal only if both viewports have the same size.
    static QImage drawn(LineMonitorView &view)
    {
        view.viewport()->repaint();
        return view.viewport()->grab().toImage();
    }

    // Since 7 is odd, 256 consecutive indices give 256 different byte values: 3, 10, 17 and so on,
    // with index 36 giving 255 and index 37 wrapping to 6. Neighbouring bytes differ, so a slice
    // that is off by one looks different.
    static QByteArray allBytes(int count)
    {
        QByteArray bytes(count, Qt::Uninitialized);
        for (int i = 0; i < count; ++i)
            bytes[i] = char(i * 7 + 3);
        return bytes;
    }

private Q_SLOTS:
    void keepsLines_data()
    {
        QTest::addColumn<QList<QByteArray>>("hex");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("lines");
        // The length 3 is passed explicitly because the data begins with a NUL, where a plain C
        // string would end.
        QTest::newRow("hex") << QList<QByteArray> {QByteArray("\x00\x0d\xff", 3)} << QString()
                             << "00 0D FF" << 1;
        QTest::newRow("empty event is a line")
            << QList<QByteArray> {"", "A"} << QString() << "\n41" << 2;
        QTest::newRow("CR LF one break") << QList<QByteArray> {} << "A\r\nB"
                                         << "A\nB" << 2;
        QTest::newRow("lone CR and LF") << QList<QByteArray> {} << "A\rB\nC"
                                        << "A\nB\nC" << 3;
        // A break at the end opens a new, empty line, so "AB\r" counts as two lines. Likewise LF
        // CR below is two breaks and three lines, because only CR followed by LF is taken as one.
        QTest::newRow("break at the end") << QList<QByteArray> {} << "AB\r"
                                          << "AB\n"
                                          << 2;
        QTest::newRow("LF CR two breaks") << QList<QByteArray> {} << "\n\r"
                                          << "\n\n"
                                          << 3;
        QTest::newRow("control and wide kept") << QList<QByteArray> {} << QStringLiteral("\t\x01你")
                                               << QStringLiteral("\t\x01你") << 1;
    }
    void keepsLines()
    {
        QFETCH(QList<QByteArray>, hex);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(int, lines);
        LineMonitorView view;
        for (const QByteArray &h : hex)
            view.appendHex(h);
        // A row fills either `hex` or `text`. An empty list marks a text row, while a list holding
        // one empty array would still be a hex event.
        if (hex.isEmpty())
            view.appendText(text);
        QCOMPARE(view.toPlainText(), shown);
        QCOMPARE(view.lineCount(), lines);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        drawn(view); // every kind of line drawn once
    }

    // Scrolled right by `cells`, a line must look exactly like the line that starts there:
    // the slice drawn is the right slice at the right place.
    void drawsTheSliceInView_data()
    {
        QTest::addColumn<bool>("hex");
        QTest::addColumn<int>("cells");
        QTest::addColumn<int>("dropped"); // bytes or characters the other line lacks
        QTest::addColumn<QString>("prefix");
        // A byte takes three cells in hex, two digits and a space, so scrolling by 3 cells hides
        // one byte and 3 * 1500 = 4500 cells hide 1500. In the last row two wide characters fill 4
        // cells.
        QTest::newRow("hex one byte in") << true << 3 << 1 << QString();
        QTest::newRow("hex far in") << true << 3 * 1500 << 1500 << QString();
        QTest::newRow("text one in") << false << 1 << 1 << QString();
        QTest::newRow("text far in") << false << 2500 << 2500 << QString();
        // Wide characters take two cells each.
        QTest::newRow("text past wide") << false << 4 << 2 << QStringLiteral("你好");
    }
    void drawsTheSliceInView()
    {
        QFETCH(bool, hex);
        QFETCH(int, cells);
        QFETCH(int, dropped);
        QFETCH(QString, prefix);
        const QByteArray bytes = allBytes(4096);
        const QString text = prefix + QString::fromLatin1(bytes.toHex());
        LineMonitorView scrolled;
        LineMonitorView cut;
        // Both views get the same size, as the pixel comparison needs.
        for (LineMonitorView *v : {&scrolled, &cut}) {
            v->resize(400, 120);
            v->show();
            QVERIFY(QTest::qWaitForWindowExposed(v));
        }
        if (hex) {
            scrolled.appendHex(bytes);
            cut.appendHex(bytes.mid(dropped));
        } else {
            scrolled.appendText(text);
            cut.appendText(text.mid(dropped));
        }
        // The range must have grown to `cells` before the position is set; otherwise setValue()
        // would clamp it and a different slice would be compared.
        QTRY_VERIFY(scrolled.horizontalScrollBar()->maximum() >= cells);
        scrolled.horizontalScrollBar()->setValue(cells);
        QCOMPARE(scrolled.horizontalScrollBar()->value(), cells);
        const QImage image = drawn(scrolled);
        // The second view stays at position 0. Its line is shorter, but it still runs far beyond
        // the 400-pixel width: in the "hex far in" row 2596 bytes remain, which is 7787 cells. The
        // missing tail therefore doesn't show.
        QCOMPARE(image, drawn(cut));
        scrolled.horizontalScrollBar()->setValue(0);
        QVERIFY(drawn(scrolled) != image); // the line is drawn at all
    }

    // The range follows the longest line; every position, ends and wide-character middles
    // included, draws without reading past a line.
    void drawsAtEveryScrollPosition()
    {
        LineMonitorView view;
        view.resize(300, 100);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Four lines of very different length: 4096 * 3 - 1 = 12287 cells of hex, 3 * 2 + 2000 =
        // 2006 cells of text, a single byte and an empty line. Scrolled far right, the shorter
        // ones have nothing left to draw.
        view.appendHex(allBytes(4096));
        view.appendText(QStringLiteral("短你好") + QString(2000, QLatin1Char('x')));
        view.appendHex(QByteArray("\x01", 1));
        view.appendText(QString());
        QScrollBar *h = view.horizontalScrollBar();
        QTRY_VERIFY(h->maximum() > 0);
        // The last position must lie before the end of the longest line, and with one page added
        // must reach it, so its last cell can be brought into view.
        QVERIFY(h->maximum() < 4096 * 3 - 1);
        QVERIFY(h->maximum() + h->pageStep() >= 4096 * 3 - 1);
        for (int v = 0; v <= view.verticalScrollBar()->maximum(); ++v) {
            view.verticalScrollBar()->setValue(v);
            // Positions 1, 3 and 5 fall in the middle of the three wide characters, 2001 and 2002
            // lie near the end of the text line, and 6000 is past it but inside the hex line.
            for (int x : {0, 1, 2, 3, 4, 5, 2001, 2002, 6000, h->maximum() - 1, h->maximum()}) {
                h->setValue(x);
                drawn(view);
            }
        }
    }

    // Like a text box's append: at the bottom it follows new lines, scrolled up it stays.
    void staysAtTheBottom()
    {
        LineMonitorView view;
        view.resize(300, 150);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QScrollBar *v = view.verticalScrollBar();
        for (int i = 0; i < 100; ++i)
            view.appendHex(QByteArray(1, char(i)));
        QTRY_VERIFY(v->maximum() > 0);
        QCOMPARE(v->value(), v->maximum());
        // One append with two breaks adds three lines, so the maximum has to grow by exactly 3.
        const int before = v->maximum();
        view.appendText(QStringLiteral("A\nB\nC"));
        QTRY_COMPARE(v->maximum(), before + 3);
        QCOMPARE(v->value(), v->maximum());
        // A lower view shows fewer lines, which raises the maximum. A view that was at the bottom
        // has to move along with it.
        view.resize(300, 80);
        QTRY_VERIFY(v->maximum() > before + 3);
        QCOMPARE(v->value(), v->maximum());

        v->setValue(10);
        const int scrolledMax = v->maximum();
        view.appendHex("Z");
        QTRY_COMPARE(v->maximum(), scrolledMax + 1);
        QCOMPARE(v->value(), 10);
        // 100 hex lines, 3 from the text and the final one make 104.
        QCOMPARE(view.lineCount(), 104);
    }

    void copiesAllText()
    {
        LineMonitorView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.appendHex("AB");
        view.appendText(QStringLiteral("你"));
        // A known clipboard text shows that copying without a selection leaves the clipboard alone
        // instead of emptying it.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before")); // nothing selected
        QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("41 42\n你"));
        QTest::keyClicks(&view, QStringLiteral("typed"));
        QCOMPARE(view.toPlainText(), QStringLiteral("41 42\n你"));
    }

    // A screen reader reads the view as read-only text, by pieces as it asks for them.
    void offersItsTextToAssistiveTechnology_data()
    {
        // Offsets count characters with the end exclusive: 41 42 takes 0 to 4, its break is 5, the
        // two wide characters are 6 and 7, two breaks are 8 and 9, and OK is 10 and 11. Hence 3 to
        // 7 gives 42, the break and one wide character.
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("expected");
        // The text: "41 42\n你好\n\nOK" (lines: hex, GBK text, empty, text).
        QTest::newRow("all") << 0 << 12 << "41 42\n你好\n\nOK";
        QTest::newRow("inside a hex line") << 1 << 4 << "1 4";
        QTest::newRow("over a break") << 3 << 7 << "42\n你";
        QTest::newRow("the break alone") << 5 << 6 << "\n";
        QTest::newRow("empty line and its breaks") << 8 << 10 << "\n\n";
        QTest::newRow("last line") << 10 << 12 << "OK";
        QTest::newRow("beyond the end") << 11 << 99 << "K";
        QTest::newRow("empty range") << 4 << 4 << "";
    }
    void offersItsTextToAssistiveTechnology()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, expected);
        LineMonitorView view;
        view.setAccessibleName(QStringLiteral("指令反馈"));
        view.appendHex("AB");
        // The CR LF at the end leaves an empty line behind, and the next append starts a line of
        // its own. That produces the two breaks in a row.
        view.appendText(QStringLiteral("你好\r\n"));
        view.appendText(QStringLiteral("OK"));
        // Qt keeps the interface in its own cache, so it is not deleted here.
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::EditableText);
        QVERIFY(a->state().readOnly);
        QVERIFY(a->state().multiLine);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("指令反馈"));
        QCOMPARE(a->text(QAccessible::Value), view.toPlainText());
        QAccessibleTextInterface *text = a->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), int(view.toPlainText().size()));
        QCOMPARE(text->text(start, end), expected);
        // mid() cuts at the end of the string, so for 11 to 99 it also gives just K.
        QCOMPARE(text->text(start, end), view.toPlainText().mid(start, end - start));
        // Selecting all through the interface selects in the view, as Ctrl+A does.
        QCOMPARE(text->selectionCount(), 0);
        text->setSelection(0, 0, text->characterCount());
        QCOMPARE(text->selectionCount(), 1);
        // If selection() left these untouched, their difference would be 0 and not the character
        // count.
        int from = -1;
        int to = -1;
        text->selection(0, &from, &to);
        QCOMPARE(to - from, text->characterCount());
    }
};

QTEST_MAIN(TestLineMonitor)
#include "tst_linemonitor.moc"
