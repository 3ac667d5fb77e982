#include "EdidPadDialog.h"
#include "LinkWaits.h"
#include "Links.h"
#include "Pty.h"
#include "RecordingPrompts.h"
#include "TcpPeer.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

// The EDID pad composes in the caption of btn16 and sends on every open link.
class TestEdidPad final : public QObject
{
    Q_OBJECT
private:
    // The caption btn16 carries when nothing is composed. The tests compare with it to tell the
    // idle state from composed text, so it has to match the dialog's own string character for
    // character.
    const QString Idle = QStringLiteral("发送设置EDID数据");

    // Opens the serial link on the slave side of the pty and the TCP link to the local peer.
    // Members are destroyed in reverse order, so links goes first, while the pty and the peer it
    // is connected to still exist.
    struct BothLinks
    {
        Pty pty;
        TcpPeer peer;
        Links links;
        BothLinks()
        {
            links.setPortName(pty.slavePath());
            links.openSerial();
            QVERIFY(LinkWaits::connectTcp(links, QStringLiteral("127.0.0.1"), peer.port()));
        }
        // Both links must have received exactly `bytes`.
        void expect(const QByteArray &bytes)
        {
            QCOMPARE(pty.readAtLeast(bytes.size(), 3000), bytes);
            QCOMPARE(peer.readAtLeast(bytes.size(), 3000), bytes);
            // Reading the expected count alone would miss surplus bytes. The pty is therefore read
            // once more for a short while, and the peer's whole record is compared. With empty
            // `bytes` these two checks are what shows that nothing was sent.
            QCOMPARE(pty.readFor(100), QByteArray());
            QCOMPARE(peer.received(), bytes);
        }
    };

    // Finds a button by object name at any depth below the widget. A wrong name ends the whole run
    // through qFatal, so callers use the result without a null check.
    static QPushButton *key(QWidget &w, const QString &name)
    {
        auto *b = w.findChild<QPushButton *>(name);
        if (!b)
            qFatal("no key %s", qPrintable(name));
        return b;
    }

private Q_SLOTS:
    void keysStandInTheirPlaces()
    {
        Links links;
        RecordingPrompts prompts;
        // The pad is a stack object with this widget as parent, so the parent must be declared
        // first. The pad is then destroyed first and leaves its parent's child list; in the other
        // order the parent would delete an object it doesn't own.
        QWidget main;
        EdidPadDialog pad(links, prompts, &main);
        pad.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pad));
        QCOMPARE(pad.size(), QSize(397, 499));
        QCOMPARE(key(pad, "btn16")->size(), QSize(281, 57));
        QCOMPARE(key(pad, "btn17")->size(), QSize(65, 57));
        QCOMPARE(key(pad, "btn16")->text(), Idle);
        QCOMPARE(key(pad, "btn17")->text(), QStringLiteral("INITSYS"));
        // Rows as the pad shows them, left to right.
        const QList<QStringList> rows = {
            {"btn1", "btn2", "btn4", "btn3", "btn5"},
            {"btn6", "btn7", "btn9", "btn8", "btn10"},
            {"btn11", "btn12", "btn14", "btn13", "btn15"},
        };
        // Read in step with the rows above, one caption per key. Control names don't follow the
        // captions: btn4 shows 3 and btn3 shows 4, btn9 shows 8 and btn8 shows 9, btn14 shows ALL
        // and btn13 the dot. The press lists further down depend on this mapping.
        const QStringList captions
            = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "EDID", "R", "ALL", ".", "CLEAR"};
        int i = 0;
        // Holds the bottom edge of the row above, starting with the send row, so each row has to
        // begin below the one before it.
        int previousTop = key(pad, "btn16")->geometry().bottom();
        for (const QStringList &row : rows) {
            const QRect first = key(pad, row.first())->geometry();
            QVERIFY(first.top() > previousTop);
            for (int c = 0; c < row.size(); ++c) {
                QPushButton *b = key(pad, row[c]);
                QCOMPARE(b->text(), captions[i++]);
                QCOMPARE(b->size(), QSize(65, 49));
                QCOMPARE(b->y(), first.y());
                // The columns line up with the send row: btn16 spans four, btn17 the fifth.
                if (c == 0)
                    QCOMPARE(b->x(), key(pad, "btn16")->x());
                if (c == 4)
                    QCOMPARE(b->x(), key(pad, "btn17")->x());
                // QRect::right() is x + width - 1, the last pixel inside the key, so neighbours
                // may touch but not overlap.
                if (c > 0)
                    QVERIFY(b->x() > key(pad, row[c - 1])->geometry().right());
            }
            previousTop = first.bottom();
        }
        auto *lbl1 = pad.findChild<QLabel *>("lbl1");
        // The label takes the full width and the lowest 247 pixels: its top is at 499 - 247 = 252,
        // and the last key row has to end above that.
        QCOMPARE(lbl1->geometry(), QRect(0, 499 - 247, 397, 247));
        QVERIFY(previousTop < lbl1->y());
    }

    void referenceKeepsItsLeadingSpaces()
    {
        Links links;
        RecordingPrompts prompts;
        QWidget main;
        EdidPadDialog pad(links, prompts, &main);
        const QString text = pad.findChild<QLabel *>("lbl1")->text();
        QVERIFY(text.endsWith(QLatin1String("\r\n")));
        // The closing CR LF is cut off first; otherwise split() would return an empty nineteenth
        // entry.
        const QStringList lines = text.chopped(2).split(QLatin1String("\r\n"));
        QCOMPARE(lines.size(), 18);
        // Expected count of leading U+0020 characters per line. The last line consists of 7 spaces
        // and nothing else, so the counting loop needs its length check to stop there.
        const int spaces[18] = {0, 4, 10, 28, 28, 10, 4, 10, 11, 11, 10, 4, 9, 9, 9, 3, 0, 7};
        for (int i = 0; i < 18; ++i) {
            const QString &line = lines[i];
            int lead = 0;
            while (lead < line.size() && line[lead] == QLatin1Char(' '))
                ++lead;
            QCOMPARE(lead, spaces[i]);
        }
        QCOMPARE(lines[0], QStringLiteral("编辑EDID"));
        QCOMPARE(lines[15], QStringLiteral("   4、恢复系统默认设置  INITSYS"));
        QCOMPARE(lines[17], QStringLiteral("       "));
    }

    // Keys by control name; "btn16" in the list is a press of the send button.
    void composeAndSend_data()
    {
        QTest::addColumn<QStringList>("presses");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("caption");
        // The presses give EDID, 0, 1, R, 0, 2 and the dot in turn, then btn16 sends the joined
        // text and the caption falls back to idle.
        QTest::newRow("EDID01R02.")
            << QStringList {"btn11", "btn10", "btn1", "btn12", "btn10", "btn2", "btn13", "btn16"}
            << QByteArray("EDID01R02.") << Idle;
        QTest::newRow("composed, not sent")
            << QStringList {"btn11", "btn10", "btn1", "btn14", "btn13"} << QByteArray()
            << "EDID01ALL.";
        // btn4 composes 3, btn16 sends it, and btn8 then gives 9. Had the key been appended to the
        // idle caption, the result would be that caption followed by 9.
        QTest::newRow("first key after a send replaces the idle caption")
            << QStringList {"btn4", "btn16", "btn8"} << QByteArray("3") << "9";
        QTest::newRow("idle caption sends nothing")
            << QStringList {"btn16"} << QByteArray() << Idle;
        QTest::newRow("CLEAR then send")
            << QStringList {"btn5", "btn15", "btn16"} << QByteArray() << Idle;
        QTest::newRow("CLEAR then 5") << QStringList {"btn15", "btn5"} << QByteArray() << "5";
        QTest::newRow("after CLEAR keys append")
            << QStringList {"btn15", "btn6", "btn7", "btn9"} << QByteArray() << "678";
    }
    void composeAndSend()
    {
        QFETCH(QStringList, presses);
        QFETCH(QByteArray, sent);
        QFETCH(QString, caption);
        BothLinks both;
        RecordingPrompts prompts;
        QWidget main;
        EdidPadDialog pad(both.links, prompts, &main);
        pad.show();
        for (const QString &name : presses)
            QTest::mouseClick(key(pad, name), Qt::LeftButton);
        QCOMPARE(key(pad, "btn16")->text(), caption);
        both.expect(sent);
        QCOMPARE(prompts.shown.size(), 0);
    }

    void sendWithoutLinksStillReturnsToIdle()
    {
        // Neither link is opened here. The composed 5 still has to vanish from the caption, and no
        // message may appear.
        Links links;
        RecordingPrompts prompts;
        QWidget main;
        EdidPadDialog pad(links, prompts, &main);
        pad.show();
        QTest::mouseClick(key(pad, "btn5"), Qt::LeftButton);
        QTest::mouseClick(key(pad, "btn16"), Qt::LeftButton);
        QCOMPARE(key(pad, "btn16")->text(), Idle);
        QCOMPARE(prompts.shown.size(), 0);
    }

    void initSys_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("yes") << true << QByteArray("INITSYS");
        QTest::newRow("no") << false << QByteArray();
    }
    void initSys()
    {
        QFETCH(bool, yes);
        QFETCH(QByteArray, sent);
        BothLinks both;
        RecordingPrompts prompts;
        prompts.yesAnswer = yes;
        QWidget main;
        EdidPadDialog pad(both.links, prompts, &main);
        pad.show();
        // Composes a 1 first, so that the caption check at the end can show that INITSYS leaves
        // composed text alone, whichever answer is given.
        QTest::mouseClick(key(pad, "btn1"), Qt::LeftButton);
        QTest::mouseClick(key(pad, "btn17"), Qt::LeftButton);
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown[0].kind, QStringLiteral("yesNo"));
        QCOMPARE(prompts.shown[0].caption, QStringLiteral("警告！"));
        QCOMPARE(prompts.shown[0].text,
                 QStringLiteral("请确定是否恢复出厂EDID设置！\r确定按是(Y)，取消否(N)。"));
        // For the "no" row `sent` is empty, so this waits and confirms that neither link received
        // anything.
        both.expect(sent);
        QCOMPARE(key(pad, "btn16")->text(), QStringLiteral("1"));
    }
};

QTEST_MAIN(TestEdidPad)
#include "tst_edidpad.moc"
