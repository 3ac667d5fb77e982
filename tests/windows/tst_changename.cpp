/*
 * Drives the display-name dialog through its radio buttons, edits and push buttons, with a fake
 * main window and real settings files around it. Choosing a mode loads: the count comes from the
 * main window's texts, the names from the mode's file. Button1 saves and passes the names on,
 * Button2 closes without saving. Modes 1 and 2 are the SD inputs and outputs, modes 3 and 4 the HD
 * ones, each pair with its own file. The tests check the boxes, the files, the names in memory and
 * the calls on the main window against each other.
 */
#include "AppError.h"
#include "DisplayNamesDialog.h"
#include "Gbk.h"
#include "WindowsContext.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

// The display-name editor: four targets on one set of 256 edits.
class TestChangeName final : public QObject
{
    Q_OBJECT
private:
    // The order of the members matters: c is built before the form that uses it and destroyed
    // after it. The form thus leaves its parent c.mainWindow before that window would delete its
    // children.
    struct Editor
    {
        WindowsContext c;
        DisplayNamesDialog form {c.ctx, &c.mainWindow};
        Editor() { form.show(); }

        // Looks the edit up by its object name. The result is used unchecked, so n has to stay
        // within 1..256.
        QLineEdit *edit(int n)
        {
            return form.findChild<QLineEdit *>(QStringLiteral("IE%1").arg(n));
        }
        // setChecked() emits toggled() but not clicked(), and only when the state changes.
        // Choosing the active mode again therefore loads nothing; tests that want a reload go by
        // way of another mode.
        void choose(int mode)
        {
            form.findChild<QRadioButton *>(QStringLiteral("RadioButton%1").arg(mode))
                ->setChecked(true);
        }
        void click(const char *name)
        {
            QTest::mouseClick(form.findChild<QPushButton *>(QString::fromLatin1(name)),
                              Qt::LeftButton);
        }
        // Gives the number of shown edits, or -1 if there is a gap among them. With 1, 2 and 4
        // shown, the count is 2 at n = 4 where 3 is needed, so the result is -1, which no test
        // expects.
        int shownCount()
        {
            int shown = 0;
            for (int n = 1; n <= 256; ++n) {
                // Asks relative to the form, so the answer does not depend on whether the form
                // itself is on the screen.
                const bool visible = edit(n)->isVisibleTo(&form);
                // The shown edits are always the first ones.
                if (visible && shown != n - 1)
                    return -1;
                shown += visible;
            }
            return shown;
        }
    };

    // Names are stored in the files and held in memory as GBK bytes, so expected values are
    // encoded the same way.
    static QByteArray gbk(const char *utf8) { return Gbk::encode(QString::fromUtf8(utf8)); }

private Q_SLOTS:
    void startsWithNoModeAndEverythingHidden()
    {
        Editor e;
        QCOMPARE(e.form.windowTitle(), QStringLiteral("修改显示名称"));
        QCOMPARE(e.form.nameMode(), 0);
        QCOMPARE(e.shownCount(), 0);
        // The two SD modes have buttons that are not offered to the operator. save() can still
        // reach them, because setChecked() also works on a hidden button.
        QVERIFY(e.form.findChild<QRadioButton *>("RadioButton1")->isHidden());
        QVERIFY(e.form.findChild<QRadioButton *>("RadioButton2")->isHidden());
        for (int k = 1; k <= 4; ++k)
            QVERIFY(!e.form.findChild<QRadioButton *>(QStringLiteral("RadioButton%1").arg(k))
                         ->isChecked());
        // The edits stand in rows of eight, 112 apart across and 50 down. Number 256 is in column
        // 7 and row 31, counted from 0: x = 8 + 7 * 112 = 792, y = 80 + 31 * 50 = 1630.
        QCOMPARE(e.edit(1)->geometry(), QRect(8, 80, 105, 21));
        QCOMPARE(e.edit(256)->geometry(), QRect(792, 1630, 105, 21));
        QCOMPARE(e.edit(9)->geometry().topLeft(), QPoint(8, 130));
        // Even before the first load each box holds its own number.
        QCOMPARE(e.edit(7)->text(), QStringLiteral("7"));
        auto *label = e.form.findChild<QLabel *>("IE200Label");
        QCOMPARE(label->text(), QStringLiteral("《200》"));
        QCOMPARE(label->font().pointSize(), 12);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        // The label has to end above its edit, not overlap it.
        QVERIFY(label->geometry().bottom() < e.edit(200)->y());
        QCOMPARE(e.form.size(), QSize(924, 534));
    }

    // The count comes from the main window's combos at the moment of loading.
    void loadShowsTheCount_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("inputs");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("caption");
        QTest::newRow("HD inputs 24") << 3 << "2"
                                      << "2"
                                      << "24" << 24 << "修改显示名称：高清矩阵输入设置";
        QTest::newRow("HD inputs 256") << 3 << "2"
                                       << "2"
                                       << "256" << 256 << "修改显示名称：高清矩阵输入设置";
        // Outputs are counted as columns times rows, here 8 * 8 = 64; the 24 inputs play no part.
        QTest::newRow("HD outputs 8x8") << 4 << "8"
                                        << "8"
                                        << "24" << 64 << "修改显示名称：高清矩阵输出设置";
        QTest::newRow("HD outputs 16x16") << 4 << "16"
                                          << "16"
                                          << "4" << 256 << "修改显示名称：高清矩阵输出设置";
        // A count beyond the 256 edits is cut down to 256 without an error.
        QTest::newRow("HD inputs 300") << 3 << "2"
                                       << "2"
                                       << "300" << 256 << "修改显示名称：高清矩阵输入设置";
        // A blank before the number is accepted, while one after it is refused, as
        // nonIntegerCount() shows.
        QTest::newRow("HD inputs blank-led") << 3 << "2"
                                             << "2"
                                             << " 12" << 12 << "修改显示名称：高清矩阵输入设置";
    }
    void loadShowsTheCount()
    {
        QFETCH(int, mode);
        QFETCH(QString, columns);
        QFETCH(QString, rows);
        QFETCH(QString, inputs);
        QFETCH(int, shown);
        QFETCH(QString, caption);
        Editor e;
        e.c.view.hd = {columns, rows, inputs, QStringLiteral("100")};
        e.choose(mode);
        QCOMPARE(e.c.prompts.errors(), QStringList());
        QCOMPARE(e.shownCount(), shown);
        QCOMPARE(e.form.nameMode(), mode);
        QCOMPARE(e.form.windowTitle(), caption);
    }

    void allRowsCanBeScrolledTo()
    {
        Editor e;
        e.c.view.hd.inputs = QStringLiteral("256");
        e.choose(3);
        auto *scroll = e.form.findChild<QScrollArea *>();
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        scroll->ensureWidgetVisible(e.edit(256));
        // The position is taken in viewport coordinates, so the check below holds only if the
        // whole edit, not just a corner, was scrolled into view.
        const QPoint at = e.edit(256)->mapTo(scroll->viewport(), QPoint(0, 0));
        QVERIFY(scroll->viewport()->rect().contains(QRect(at, e.edit(256)->size())));
        QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        // Three rows fit: nothing to scroll to below them.
        e.c.view.hd.columns = e.c.view.hd.rows = QStringLiteral("4");
        // 4 * 4 gives 16 edits in two rows. The view was at the last of 32 rows; a scroll range of
        // 0 also means that it is back at the top.
        e.choose(4);
        QCOMPARE(e.shownCount(), 16);
        QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
    }

    void loadReadsStoredNamesOrTheNumber()
    {
        Editor e;
        const QString section = QStringLiteral("输入名称设置");
        // Three cases side by side: a stored name is shown, a name stored empty stays empty
        // instead of turning into "3", and INPUT7 exists only in the SD file, which mode 3 must
        // not read, so box 7 shows its number.
        e.c.configVga.WriteString(section, QStringLiteral("INPUT2"), gbk("电脑"));
        e.c.configVga.WriteString(section, QStringLiteral("INPUT3"), "");
        e.c.config.WriteString(section, QStringLiteral("INPUT7"), "SD");
        // Loading has to replace this text, although the HD file has nothing for box 7.
        e.edit(7)->setText(QStringLiteral("typed"));
        e.choose(3);
        QCOMPARE(e.edit(2)->text(), QStringLiteral("电脑"));
        QCOMPARE(e.edit(3)->text(), QString());
        QCOMPARE(e.edit(7)->text(), QStringLiteral("7"));
    }

    void nonIntegerCount_data()
    {
        QTest::addColumn<QString>("inputs");
        QTest::newRow("2.5") << "2.5";
        QTest::newRow("empty") << "";
        QTest::newRow("trailing blank") << "24 ";
    }
    void nonIntegerCount()
    {
        QFETCH(QString, inputs);
        Editor e;
        e.c.view.hd.inputs = inputs;
        e.choose(3);
        // There is exactly one message, and the dialog stays as it was before the choice: the
        // count is checked before the mode, the title or the boxes change.
        QCOMPARE(e.c.prompts.errors(), QStringList {Messages::notAnInteger(Gbk::encode(inputs))});
        QCOMPARE(e.form.nameMode(), 0);
        QCOMPARE(e.shownCount(), 0);
        QCOMPARE(e.form.windowTitle(), QStringLiteral("修改显示名称"));
    }

    void saveFailsOnACountThatTurnedBad()
    {
        Editor e;
        e.choose(3);
        // The count was good when the mode was loaded. Saving reads it again, and has to do so
        // before the first write, since not even the file may appear.
        e.c.view.hd.inputs = QStringLiteral("x");
        e.click("Button1");
        QCOMPARE(e.c.prompts.errors(), QStringList {Messages::notAnInteger("x")});
        QVERIFY(!QFile::exists(e.c.configVga.path()));
        QVERIFY(e.c.view.calls.isEmpty());
    }

    void okBeforeAModeDoesNothing()
    {
        Editor e;
        e.edit(1)->setText(QStringLiteral("x"));
        // With mode 0 there is no file or section to save to, so the click passes without a
        // message as well.
        e.click("Button1");
        QVERIFY(!QFile::exists(e.c.config.path()));
        QVERIFY(!QFile::exists(e.c.configVga.path()));
        QVERIFY(e.c.view.calls.isEmpty());
        QVERIFY(e.c.prompts.shown.isEmpty());
    }

    // Each mode's file, section and keys, and what else it changes.
    void save_data()
    {
        // The section and key names are the same for SD and HD; only the file tells them apart.
        // For outputs the count is columns times rows: 3 * 4 = 12 for SD and 8 * 8 = 64 for HD.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("hd");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("count");
        QTest::newRow("SD inputs") << 1 << false << "输入名称设置"
                                   << "INPUT" << 16;
        QTest::newRow("SD outputs") << 2 << false << "输出名称设置"
                                    << "OUTPUT" << 12;
        QTest::newRow("HD inputs") << 3 << true << "输入名称设置"
                                   << "INPUT" << 24;
        QTest::newRow("HD outputs") << 4 << true << "输出名称设置"
                                    << "OUTPUT" << 64;
    }
    void save()
    {
        QFETCH(int, mode);
        QFETCH(bool, hd);
        QFETCH(QString, section);
        QFETCH(QString, prefix);
        QFETCH(int, count);
        Editor e;
        // The four counts 16, 12, 24 and 64 all differ, so a save that used the wrong profile or
        // the wrong text would stop at the wrong key.
        e.c.view.sd = {QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("16"), {}};
        e.c.view.hd = {QStringLiteral("8"), QStringLiteral("8"), QStringLiteral("24"), {}};
        e.choose(mode);
        // All 256 boxes are filled, also those not shown, to prove that saving stops at the count:
        // the key after the last one must be missing.
        for (int n = 1; n <= 256; ++n)
            e.edit(n)->setText(QStringLiteral("名%1").arg(n));
        // An emptied box has to be written as an empty value. Were its key left out, the read
        // below would return "missing".
        e.edit(2)->clear();
        // The grid is rebuilt once the names are in place.
        bool namesBeforeRebuild = false;
        // Index 63 is output 64, the last one saved in mode 4. The other modes do not call
        // RebuildGrid(), so the flag stays false there.
        e.c.view.onRebuild = [&] { namesBeforeRebuild = e.c.hd.OutputNames[63] == gbk("名64"); };
        e.click("Button1");
        QCOMPARE(e.c.prompts.shown.size(), 0);
        QVERIFY(e.form.isVisible());

        IniFile &file = hd ? e.c.configVga : e.c.config;
        IniFile &other = hd ? e.c.config : e.c.configVga;
        // The other profile's file must not even be created.
        QVERIFY(!QFile::exists(other.path()));
        QCOMPARE(file.ReadString(section, prefix + "1", "missing"), gbk("名1"));
        QCOMPARE(file.ReadString(section, prefix + "2", "missing"), QByteArray());
        QCOMPARE(file.ReadString(section, prefix + QString::number(count), "missing"),
                 gbk("名") + QByteArray::number(count));
        QCOMPARE(file.ReadString(section, prefix + QString::number(count + 1), "missing"),
                 QByteArray("missing"));

        MatrixProfile &outputs = hd ? e.c.hd : e.c.sd;
        const bool outputMode = mode == 2 || mode == 4;
        QCOMPARE(outputs.OutputNames[0], outputMode ? gbk("名1") : QByteArray());
        // Counted from 0, this index is the first output after those saved.
        QCOMPARE(outputs.OutputNames[size_t(count)], QByteArray());
        // Only the HD inputs have captions in the main window's menu; saving SD inputs changes the
        // file alone.
        QCOMPARE(e.c.view.menuCaptions.size(), mode == 3 ? count : 0);
        if (mode == 3)
            QCOMPARE(e.c.view.menuCaptions.value(24), gbk("名24"));
        using Sizes = QList<QPair<int, int>>;
        const Sizes rebuilt = mode == 4 ? Sizes {{8, 8}} : Sizes {};
        QCOMPARE(e.c.view.rebuilds, rebuilt);
        QCOMPARE(namesBeforeRebuild, mode == 4);
        QVERIFY(e.c.sd.OutputNames[0].isEmpty() || mode == 2);
    }

    // A name is kept as a read of the file gives it back: in the box, in the menu or the
    // grid, and at the next start alike.
    void namesAreKeptAsTheyReadBack_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("trailing blank") << 3 << "DVD "
                                        << "DVD";
        // Tabs are stripped at the ends just like blanks.
        QTest::newRow("blanks at both ends") << 4 << " \tDVD \t"
                                             << "DVD";
        QTest::newRow("only blanks") << 3 << "   "
                                     << "";
        QTest::newRow("blank inside stays") << 4 << "DVD 2"
                                            << "DVD 2";
        // U+3000 is no blank to the settings file, so it is kept at both ends.
        QTest::newRow("full-width space is text")
            << 3 << QStringLiteral("　电脑　") << QStringLiteral("　电脑　");
        // The blank after the closing quote goes first, then the pair of quotes. What stood inside
        // them stays, including its blank: "DVD " with its quotes becomes DVD and one blank.
        QTest::newRow("enclosing quotes") << 3 << "\"DVD \" "
                                          << "DVD ";
    }
    void namesAreKeptAsTheyReadBack()
    {
        QFETCH(int, mode);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        Editor e;
        e.choose(mode);
        e.edit(3)->setText(typed);
        e.click("Button1");
        QVERIFY(e.c.prompts.shown.isEmpty());
        const bool inputs = mode == 3;
        const QByteArray read = e.c.configVga.ReadString(
            inputs ? QStringLiteral("输入名称设置") : QStringLiteral("输出名称设置"),
            (inputs ? QStringLiteral("INPUT") : QStringLiteral("OUTPUT")) + QLatin1Char('3'),
            "missing");
        QCOMPARE(read, Gbk::encode(kept));
        // Saving also corrects the box itself, so the operator sees at once what was kept.
        QCOMPARE(e.edit(3)->text(), kept);
        if (inputs)
            QCOMPARE(e.c.view.menuCaptions.value(3), read);
        else
            QCOMPARE(e.c.hd.OutputNames[2], read);
        // Loading again from the file shows the same.
        e.choose(inputs ? 4 : 3);
        e.choose(mode);
        QCOMPARE(e.edit(3)->text(), kept);
    }

    // A name GBK cannot hold would be stored as "?": the whole save is refused, naming each
    // box and its characters, and nothing of it is written.
    void namesGbkCannotHoldAreRefused_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("HD inputs") << 3;
        QTest::newRow("HD outputs") << 4;
    }
    void namesGbkCannotHoldAreRefused()
    {
        QFETCH(int, mode);
        Editor e;
        const QString section
            = mode == 3 ? QStringLiteral("输入名称设置") : QStringLiteral("输出名称设置");
        const QString key1 = mode == 3 ? QStringLiteral("INPUT1") : QStringLiteral("OUTPUT1");
        // Creates the file beforehand, so that there is something a wrongful write would change.
        e.c.configVga.WriteString(section, key1, "old");
        // The raw bytes are compared later, which catches a change to any key, not just to key1.
        const QByteArray before = [&] {
            QFile f(e.c.configVga.path());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        e.choose(mode);
        // This name is fine by itself and comes first. That it is not written either shows that
        // all boxes are checked before the first write.
        e.edit(1)->setText(QStringLiteral("电脑"));
        e.edit(3)->setText(QStringLiteral("한글"));
        // Only what GBK cannot hold is reported, and a repeated character once: A and B are left
        // out of the message and the second 😀 is not listed again.
        e.edit(4)->setText(QStringLiteral("A😀B😀"));
        e.click("Button1");
        QCOMPARE(
            e.c.prompts.errors(),
            QStringList {QStringLiteral("以下名称含有GBK编码无法保存的字符，本次未保存任何名称："
                                        "\r《3》：한글\r《4》：😀")});
        QFile f(e.c.configVga.path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QVERIFY(e.c.view.calls.isEmpty());
        // The names in memory have to stay untouched too, or the grid would differ from the file.
        QCOMPARE(e.c.hd.OutputNames[0], QByteArray());
        QCOMPARE(e.edit(3)->text(), QStringLiteral("한글")); // kept for the operator to mend
        // Mended, it saves.
        e.edit(3)->setText(QStringLiteral("韩文"));
        e.edit(4)->setText(QStringLiteral("AB"));
        // The record of prompts still holds the refusal; emptied, it shows only what the second
        // save brings up.
        e.c.prompts.shown.clear();
        e.click("Button1");
        QVERIFY(e.c.prompts.shown.isEmpty());
        QCOMPARE(e.c.configVga.ReadString(section, key1, "missing"), gbk("电脑"));
    }

    void clearedNameStaysEmpty()
    {
        Editor e;
        e.choose(3);
        e.edit(5)->clear();
        e.click("Button1");
        // The detour through mode 4 makes the empty text below come from the file and not from the
        // clear() above.
        e.choose(4);
        e.choose(3);
        QCOMPARE(e.edit(5)->text(), QString());
        QCOMPARE(e.edit(6)->text(), QStringLiteral("6"));
    }

    void unsavedTypingSurvivesClosing()
    {
        Editor e;
        e.c.view.hd.columns = e.c.view.hd.rows = QStringLiteral("8");
        e.choose(4);
        e.edit(10)->setText(QStringLiteral("投影"));
        // Closing hides the dialog and writes nothing, but the object lives on with its boxes.
        e.click("Button2");
        QVERIFY(e.form.isHidden());
        QVERIFY(!QFile::exists(e.c.configVga.path()));
        // Showing the dialog again must not load, or the text typed above would be lost.
        e.form.show();
        QCOMPARE(e.edit(10)->text(), QStringLiteral("投影"));
        QCOMPARE(e.form.nameMode(), 4);
        QCOMPARE(e.shownCount(), 64);
        // Switching to the other mode and back reloads from the file.
        e.choose(3);
        e.choose(4);
        QCOMPARE(e.edit(10)->text(), QStringLiteral("10"));
    }
};

// Widgets need a QApplication, which this macro creates. The moc output is included below because
// the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestChangeName)
#include "tst_changename.moc"
