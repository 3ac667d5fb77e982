/*
 * Drives the command-settings dialog through its real widgets, then checks the settings file, the
 * profile in memory and the bytes on the serial and TCP links. Each test builds its own Dialog
 * fixture, prepares the file or the profile, calls open() and finds controls by object name to
 * type into or click. The order matters: what is in the file before open() is what the dialog
 * loads, and later edits stay in the widgets until Button1 saves them. The HD profile uses
 * configVga and the SD profile uses config. A function ending in _data supplies the rows for the
 * test it is named after.
 */
#include "AppError.h"
#include "CommandSettingsDialog.h"
#include "LinkWaits.h"
#include "Pty.h"
#include "SwitchCommand.h"
#include "TcpPeer.h"
#include "WindowsContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using Kind = MatrixProfile::Kind;
// QTest keeps row values in QVariants, so the enum needs a metatype before it can be a column and
// be read by QFETCH.
Q_DECLARE_METATYPE(MatrixProfile::Kind)

// The command-settings dialog, on real settings files in a temporary folder.
class TestSetCode final : public QObject
{
    Q_OBJECT
private:
    // Section that holds the dialog's keys; the tests use it on both the HD and the SD file.
    const QString Code = QStringLiteral("代码格式设置");

    // Matches on type as well as name, so a control of another class counts as missing. A missing
    // control ends the whole run through qFatal, which is why callers use the result without a
    // null check.
    template<typename T> static T *child(QWidget &w, const QString &name)
    {
        T *c = w.findChild<T *>(name);
        if (!c)
            qFatal("no control %s", qPrintable(name));
        return c;
    }
    // Slots count from 1 like the widget names, while StrCodes counts from 0: slot 1 is Edit1 and
    // belongs to StrCodes[0].
    static QLineEdit *slot(QWidget &w, int n)
    {
        return child<QLineEdit>(w, QStringLiteral("Edit%1").arg(n));
    }

    // Member order matters: the form is built from the context and its main window, so c must be
    // constructed first, and the form is then destroyed before them.
    struct Dialog
    {
        WindowsContext c;
        CommandSettingsDialog form {c.ctx, &c.mainWindow};
        // Opens as openFor does, without the modal loop.
        void open(Kind kind)
        {
            // Loading comes before showing, so the controls already hold the stored values when
            // the window appears.
            form.loadFor(kind);
            form.show();
        }
    };

private Q_SLOTS:
    void firstOpenDefaults_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("checksum");
        // The checksum box is the one default here that differs between the profiles: on for HD,
        // off for SD.
        QTest::newRow("HD") << Kind::HD << true;
        QTest::newRow("SD") << Kind::SD << false;
    }
    void firstOpenDefaults()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, checksum);
        Dialog d;
        // Emptied so that the "V" expected below must come from the opening itself and not from
        // the profile's initial value.
        d.c.profileOf(kind).ModeLetter = "";
        d.open(kind);
        CommandSettingsDialog &f = d.form;
        QCOMPARE(f.windowTitle(), QStringLiteral("修改控制指令"));
        for (int n = 1; n <= 10; ++n)
            QCOMPARE(slot(f, n)->text(), QString());
        QCOMPARE(child<QLineEdit>(f, "Edit11")->text(), QStringLiteral("0F"));
        QVERIFY(!child<QCheckBox>(f, "ZeroToOne")->isChecked());
        QCOMPARE(child<QCheckBox>(f, "Check")->isChecked(), checksum);
        QVERIFY(!child<QCheckBox>(f, "CheckCode")->isChecked());
        // CheckCode decides which half of the dialog is usable. Off, as here, it leaves GroupBox2
        // and Button2 enabled and GroupBox3 disabled; openingReadsTheFile() checks the opposite
        // state.
        QVERIFY(!child<QGroupBox>(f, "GroupBox3")->isEnabled());
        QVERIFY(child<QGroupBox>(f, "GroupBox2")->isEnabled());
        QVERIFY(child<QPushButton>(f, "Button2")->isEnabled());
        QCOMPARE(child<QComboBox>(f, "ComboBox1")->currentText(), QStringLiteral("输入在StrCode2"));
        QCOMPARE(child<QComboBox>(f, "ComboBox2")->currentText(), QStringLiteral("输出在StrCode4"));
        QVERIFY(child<QRadioButton>(f, "RadioButton2")->isChecked());
        QCOMPARE(d.c.profileOf(kind).ModeLetter, QByteArray("V"));
        QCOMPARE(child<QComboBox>(f, "ComboID")->currentText(), QStringLiteral("01"));
        QCOMPARE(child<QComboBox>(f, "ComboID")->count(), 26);
        // Splitting on newlines counts a trailing newline as one more empty line, so 21 means
        // exactly 20 newline characters.
        QCOMPARE(child<QPlainTextEdit>(f, "Memo1")->toPlainText().split('\n').size(), 21);
        QCOMPARE(f.size(), QSize(452, 472));
    }

    // The file decides what is shown, not the profile in memory; a hand-edited position
    // outside 1..10 is shown as the nearest slot.
    void openingReadsTheFile_data()
    {
        QTest::addColumn<int>("storedInput");
        QTest::addColumn<int>("shownInput");
        QTest::newRow("3") << 3 << 3;
        QTest::newRow("10") << 10 << 10;
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("11") << 11 << 10;
        QTest::newRow("-5") << -5 << 1;
    }
    void openingReadsTheFile()
    {
        QFETCH(int, storedInput);
        QFETCH(int, shownInput);
        Dialog d;
        IniFile &file = d.c.configVga;
        file.WriteInteger(Code, QStringLiteral("输入位于"), storedInput);
        file.WriteInteger(Code, QStringLiteral("输出位于"), 7);
        file.WriteString(Code, QStringLiteral("转换形式-15转为"), "3135");
        file.WriteBool(Code, QStringLiteral("0为1"), true);
        file.WriteBool(Code, QStringLiteral("校验和"), false);
        // This flag is what checks CheckCode on loading, and so swaps the enabled group boxes
        // checked below.
        file.WriteBool(Code, QStringLiteral("是否使用第三方控制协议"), true);
        file.WriteString(Code, QStringLiteral("StrCode1"), "F2");
        // Slots 1 and 10 cover both ends of the numbering. Slot 5 gets no key, so it must show as
        // empty.
        file.WriteString(Code, QStringLiteral("StrCode10"), "AB CD");
        d.c.hd.StrCodes[0] = "99"; // memory differs from the file
        d.open(Kind::HD);
        CommandSettingsDialog &f = d.form;
        // Stored positions count from 1 and combo box indexes from 0, so a stored 3 selects index
        // 2, and a stored 11 is limited to 10 and selects index 9.
        QCOMPARE(child<QComboBox>(f, "ComboBox1")->currentIndex(), shownInput - 1);
        QCOMPARE(child<QComboBox>(f, "ComboBox2")->currentIndex(), 6);
        QCOMPARE(child<QLineEdit>(f, "Edit11")->text(), QStringLiteral("3135"));
        QVERIFY(child<QCheckBox>(f, "ZeroToOne")->isChecked());
        QVERIFY(!child<QCheckBox>(f, "Check")->isChecked());
        QVERIFY(child<QCheckBox>(f, "CheckCode")->isChecked());
        QVERIFY(child<QGroupBox>(f, "GroupBox3")->isEnabled());
        QVERIFY(!child<QGroupBox>(f, "GroupBox2")->isEnabled());
        QVERIFY(!child<QPushButton>(f, "Button2")->isEnabled());
        QCOMPARE(slot(f, 1)->text(), QStringLiteral("F2"));
        QCOMPARE(slot(f, 10)->text(), QStringLiteral("AB CD"));
        QCOMPARE(slot(f, 5)->text(), QString());

        // Saving stores what the dialog shows.
        QTest::mouseClick(child<QPushButton>(f, "Button1"), Qt::LeftButton);
        // The limited value replaces the one in the file: a stored 11 is read back as 10, in the
        // file and in InputPos. The fallback 0 is no valid position, so a missing key would fail.
        QCOMPARE(file.ReadInteger(Code, QStringLiteral("输入位于"), 0), shownInput);
        QCOMPARE(d.c.hd.InputPos, shownInput);
    }

    void storedModeCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<QByteArray>("letter");
        // The stored code is the number of the radio button: 1 selects RadioButton1 and letter B,
        // 3 selects RadioButton3 and letter A. The default button 2 stands for V.
        QTest::newRow("1") << 1 << "RadioButton1" << QByteArray("B");
        QTest::newRow("3") << 3 << "RadioButton3" << QByteArray("A");
        // Neither the selection nor the letter changes.
        QTest::newRow("7") << 7 << "RadioButton2" << QByteArray("unchanged");
    }
    void storedModeCode()
    {
        QFETCH(int, code);
        QFETCH(QString, checked);
        QFETCH(QByteArray, letter);
        Dialog d;
        d.c.configVga.WriteInteger(Code, QStringLiteral("HKV-Code"), code);
        // A marker that no mode produces, so the row for code 7 can prove that the letter was left
        // alone and the other rows that it was replaced.
        d.c.hd.ModeLetter = "unchanged";
        d.open(Kind::HD);
        QVERIFY(child<QRadioButton>(d.form, checked)->isChecked());
        QCOMPARE(d.c.hd.ModeLetter, letter);
        // Loading must not correct the file: even the unknown code 7 is still there afterwards.
        QCOMPARE(d.c.configVga.ReadInteger(Code, QStringLiteral("HKV-Code"), 0), code);
        QCOMPARE(d.c.sd.ModeLetter, QByteArray("V"));
    }

    // A click on a mode button reaches the file and the profile without Button1, unlike the slot
    // text, which closing discards.
    void modeButtonsStoreAtOnce()
    {
        Dialog d;
        d.open(Kind::SD);
        CommandSettingsDialog &f = d.form;
        child<QCheckBox>(f, "CheckCode")->setChecked(false);
        slot(f, 1)->setText(QStringLiteral("77"));
        QTest::mouseClick(child<QRadioButton>(f, "RadioButton3"), Qt::LeftButton);
        QCOMPARE(d.c.config.ReadInteger(Code, QStringLiteral("HKV-Code"), 0), 3);
        QCOMPARE(d.c.sd.ModeLetter, QByteArray("A"));
        f.close(); // the close box stores nothing more
        // The fallback "none" tells an absent key from one that was stored empty.
        QCOMPARE(d.c.config.ReadString(Code, QStringLiteral("StrCode1"), "none"),
                 QByteArray("none"));
        QCOMPARE(d.c.sd.StrCodes[0], QByteArray());
        QVERIFY(d.c.prompts.shown.isEmpty());
        // The next opening shows the file again.
        d.open(Kind::SD);
        // The same form object is reused, so the unsaved 77 is gone only because loading
        // overwrites the widget. The mode stays because the click had stored it.
        QCOMPARE(slot(f, 1)->text(), QString());
        QVERIFY(child<QRadioButton>(f, "RadioButton3")->isChecked());
    }

    // One dialog serves both profiles: the target is switched before anything is loaded, so
    // the mode that the reopening selects is stored for the new target only.
    void reopeningForTheOtherProfile()
    {
        Dialog d;
        // Mode 3 and the slot text exist only in the HD file, so either of them appearing after
        // the SD opening would mean that the profiles had mixed.
        d.c.configVga.WriteInteger(Code, QStringLiteral("HKV-Code"), 3);
        d.c.configVga.WriteString(Code, QStringLiteral("StrCode1"), "F2");
        d.open(Kind::HD);
        QVERIFY(child<QRadioButton>(d.form, "RadioButton3")->isChecked());
        d.form.close();
        d.open(Kind::SD);
        QVERIFY(child<QRadioButton>(d.form, "RadioButton2")->isChecked());
        QCOMPARE(slot(d.form, 1)->text(), QString());
        // Moving the selection from RadioButton3 back to RadioButton2 is what writes the 2. A
        // first opening in the default mode writes nothing, as preview() confirms by finding no
        // file.
        QCOMPARE(d.c.config.ReadInteger(Code, QStringLiteral("HKV-Code"), 0), 2);
        QCOMPARE(d.c.configVga.ReadInteger(Code, QStringLiteral("HKV-Code"), 0), 3);
        QCOMPARE(d.c.sd.ModeLetter, QByteArray("V"));
        QCOMPARE(d.c.hd.ModeLetter, QByteArray("A"));
        QTest::mouseClick(child<QPushButton>(d.form, "Button1"), Qt::LeftButton);
        QCOMPARE(d.c.configVga.ReadString(Code, QStringLiteral("StrCode1"), ""), QByteArray("F2"));
        // The view is told once, for SD only; an entry for HD would mean that the save had used
        // the previous target.
        QCOMPARE(d.c.view.templateChecks, (QList<QPair<Kind, bool>> {{Kind::SD, false}}));
    }

    void saveStoresFileThenMemory_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("SD") << Kind::SD;
        QTest::newRow("HD") << Kind::HD;
    }
    void saveStoresFileThenMemory()
    {
        QFETCH(Kind, kind);
        Dialog d;
        d.open(kind);
        CommandSettingsDialog &f = d.form;
        // Both are references to the context's live objects, so the checks after the click see
        // what the save changed.
        IniFile &file = d.c.fileOf(kind);
        MatrixProfile &p = d.c.profileOf(kind);
        child<QCheckBox>(f, "CheckCode")->setChecked(true);
        child<QCheckBox>(f, "ZeroToOne")->setChecked(true);
        // The opposite of each profile's default, so a save that skipped this value could not pass
        // by luck.
        child<QCheckBox>(f, "Check")->setChecked(kind == Kind::SD);
        child<QLineEdit>(f, "Edit11")->setText(QStringLiteral("0f")); // stored as typed
        // Indexes 2 and 9 are stored as positions 3 and 10.
        child<QComboBox>(f, "ComboBox1")->setCurrentIndex(2);
        child<QComboBox>(f, "ComboBox2")->setCurrentIndex(9);
        // Gives slots 1 to 10 the texts "01" to "10", so that a slot stored under a neighbour's
        // number would be noticed at either end.
        for (int n = 1; n <= 10; ++n)
            slot(f, n)->setText(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));

        // Starts false, so the test also fails if the view is never called. Inside the callback
        // both the file and the profile must already hold the new flag.
        bool fileFirst = false;
        d.c.view.onTemplateChecked = [&] {
            fileFirst = file.ReadBool(Code, QStringLiteral("是否使用第三方控制协议"), false)
                && p.UseTemplate;
        };
        QTest::mouseClick(child<QPushButton>(f, "Button1"), Qt::LeftButton);
        QVERIFY(fileFirst);
        QCOMPARE(d.c.view.templateChecks, (QList<QPair<Kind, bool>> {{kind, true}}));
        QVERIFY(d.c.prompts.shown.isEmpty());
        QVERIFY(f.isHidden());

        QVERIFY(file.ReadBool(Code, QStringLiteral("0为1"), false));
        // The fallback is the opposite of the expected value, so a missing key fails the
        // comparison instead of passing as a default.
        QCOMPARE(file.ReadBool(Code, QStringLiteral("校验和"), kind != Kind::SD), kind == Kind::SD);
        QCOMPARE(file.ReadString(Code, QStringLiteral("转换形式-15转为"), ""), QByteArray("0f"));
        QCOMPARE(file.ReadInteger(Code, QStringLiteral("输入位于"), 0), 3);
        QCOMPARE(file.ReadInteger(Code, QStringLiteral("输出位于"), 0), 10);
        QCOMPARE(file.ReadString(Code, QStringLiteral("StrCode10"), ""), QByteArray("10"));
        QVERIFY(p.UseTemplate);
        QVERIFY(p.ZeroIsOne);
        QCOMPARE(p.UseChecksum, kind == Kind::SD);
        QCOMPARE(p.Conv15, QByteArray("0f"));
        QCOMPARE(p.InputPos, 3);
        QCOMPARE(p.OutputPos, 10);
        QCOMPARE(p.StrCodes[0], QByteArray("01"));
        QCOMPARE(p.StrCodes[9], QByteArray("10"));
        // The other profile is untouched.
        MatrixProfile &other = d.c.profileOf(kind == Kind::SD ? Kind::HD : Kind::SD);
        // 2 is the input position a profile has before anything is saved to it.
        QCOMPARE(other.InputPos, 2);
        QVERIFY(other.StrCodes[0].isEmpty());
    }

    // Breaks the save halfway. Each value goes to the file and then to memory before the next one
    // starts, so UseTemplate, written first, is kept, while ZeroIsOne, whose write fails, must not
    // change in memory.
    void failedWriteKeepsTheDialogOpen()
    {
        Dialog d;
        d.open(Kind::HD);
        CommandSettingsDialog &f = d.form;
        child<QCheckBox>(f, "CheckCode")->setChecked(true);
        child<QCheckBox>(f, "ZeroToOne")->setChecked(true);
        const QString path = d.c.configVga.path();
        // After the first value the file can no longer be replaced.
        d.c.view.onTemplateChecked = [&] {
            // A directory in the file's place makes the next write fail even for a user whom file
            // permissions would not stop.
            QFile::remove(path);
            QDir().mkdir(path);
        };
        QTest::mouseClick(child<QPushButton>(f, "Button1"), Qt::LeftButton);
        // Exactly one message: the save ends at the first value that fails and does not report the
        // remaining ones too.
        QCOMPARE(d.c.prompts.errors(), QStringList {Messages::unableToWrite(path)});
        QVERIFY(d.c.hd.UseTemplate);
        QVERIFY(!d.c.hd.ZeroIsOne);
        QVERIFY(f.isVisible());
    }

    // Edit1KeyPress serves the slots, Edit11 and ComboID.
    void keyFilter_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::newRow("slot raises f2") << "Edit1"
                                        << "f2"
                                        << "F2";
        QTest::newRow("slot drops space and G") << "Edit4"
                                                << " G"
                                                << "";
        QTest::newRow("slot keeps point and digits") << "Edit10"
                                                     << "1.9"
                                                     << "1.9";
        QTest::newRow("Edit11") << "Edit11"
                                << "3135x"
                                << "3135";
        // The letter a is raised, and the space and z are dropped, which leaves "0A".
        QTest::newRow("ComboID") << "ComboID"
                                 << "0a z"
                                 << "0A";
    }
    void keyFilter()
    {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        Dialog d;
        d.open(Kind::HD);
        // Each edit is in the group that its own setting enables.
        child<QCheckBox>(d.form, "CheckCode")->setChecked(edit != QLatin1String("ComboID"));
        // Keys go where the keyboard sends them: to the combo box itself for ComboID.
        auto *combo = d.form.findChild<QComboBox *>(edit);
        QLineEdit *e = combo ? combo->lineEdit() : child<QLineEdit>(d.form, edit);
        QWidget *target = combo ? static_cast<QWidget *>(combo) : e;
        // Edit11 and ComboID open with "0F" and "01", which would otherwise mix with the typed
        // text.
        e->clear();
        target->setFocus();
        QTest::keyClicks(target, typed);
        // In a dialog, Enter can trigger a default button, so this key checks that the field keeps
        // it to itself.
        QTest::keyClick(target, Qt::Key_Return);
        QCOMPARE(e->text(), result);
        QVERIFY(d.form.isVisible()); // Enter did not reach the dialog
        QVERIFY(d.c.prompts.shown.isEmpty());
        // Backspace, and Delete as X11 sends it (with the text DEL), still edit.
        e->setText(QStringLiteral("12"));
        // The cursor stands between the two digits: Backspace removes the 1 and Delete the 2. If
        // the filter swallowed either key, a digit would remain.
        e->setCursorPosition(1);
        QTest::keyClick(target, Qt::Key_Backspace);
        // sendKeyEvent takes the event's text as an argument, which is how DEL gets attached to
        // the key.
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_Delete, QStringLiteral("\x7f"),
                            Qt::NoModifier);
        QCOMPARE(e->text(), QString());
    }

    // Escape closes the dialog without storing from every field, the filtered ones included.
    void escapeClosesWithoutStoring_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("slot") << "Edit1";
        QTest::newRow("last slot") << "Edit10";
        QTest::newRow("Edit11") << "Edit11";
        QTest::newRow("ComboID") << "ComboID";
        QTest::newRow("check box") << "ZeroToOne";
    }
    void escapeClosesWithoutStoring()
    {
        QFETCH(QString, field);
        Dialog d;
        d.open(Kind::HD);
        // A disabled widget cannot take the focus, so CheckCode is set to the state that enables
        // the group of the field under test.
        child<QCheckBox>(d.form, "CheckCode")->setChecked(field != QLatin1String("ComboID"));
        QFile file(d.c.configVga.path());
        // The file may not exist yet, since opening need not write it; that case counts as empty
        // content.
        const QByteArray before = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        file.close();
        const QByteArray slot1 = d.c.hd.StrCodes[0];
        // Unsaved edits in two fields, so that there is something Escape could wrongly store.
        slot(d.form, 1)->setText(QStringLiteral("AA"));
        child<QLineEdit>(d.form, "Edit11")->setText(QStringLiteral("3135"));
        auto *combo = d.form.findChild<QComboBox *>(field);
        // The cast gives both branches the same pointer type. As in keyFilter(), the key goes to
        // the combo box and not to its inner line edit.
        QWidget *target = combo ? static_cast<QWidget *>(combo) : child<QWidget>(d.form, field);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        QVERIFY(d.form.isHidden());
        QCOMPARE(d.form.result(), int(QDialog::Rejected));
        // Opening may fail only if there was nothing before. Reading the unopened file then yields
        // an empty array, which still equals the earlier content.
        QVERIFY(file.open(QIODevice::ReadOnly) || before.isEmpty());
        QCOMPARE(file.readAll(), before);
        QCOMPARE(d.c.hd.StrCodes[0], slot1);
        QCOMPARE(d.c.hd.Conv15, QByteArray("0F"));
        QVERIFY(d.c.prompts.shown.isEmpty());
    }

    // The set-ID command goes to the serial port alone.
    void setId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("bytes");
        // The ID is read as hex and sent as one byte after the four fixed ones: "0A" becomes 0x0A,
        // and "19" below becomes 0x19, not decimal 19. An empty ID sends the four bytes alone.
        QTest::newRow("0A") << "0A" << QByteArray("\x44\x45\x56\x41\x0a");
        QTest::newRow("empty") << "" << QByteArray("\x44\x45\x56\x41");
        QTest::newRow("19") << "19" << QByteArray("\x44\x45\x56\x41\x19");
    }
    void setId()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, bytes);
        Dialog d;
        // The pseudo-terminal plays the serial device. The TCP link is connected as well, so that
        // a copy sent there by mistake would be seen.
        Pty pty;
        TcpPeer peer;
        d.c.links.setPortName(pty.slavePath());
        d.c.links.openSerial();
        QVERIFY(LinkWaits::connectTcp(d.c.links, QStringLiteral("127.0.0.1"), peer.port()));
        d.open(Kind::HD);
        child<QComboBox>(d.form, "ComboID")->setEditText(id);
        QTest::mouseClick(child<QPushButton>(d.form, "Button2"), Qt::LeftButton);
        QCOMPARE(pty.readAtLeast(bytes.size(), 3000), bytes);
        // The comparison above could succeed before surplus bytes arrive, so the line must also
        // stay quiet afterwards.
        QCOMPARE(pty.readFor(100), QByteArray());
        QCOMPARE(peer.readAtLeast(1, 200), QByteArray());
        QVERIFY(d.c.prompts.shown.isEmpty());
    }

    void setIdWithThePortClosed()
    {
        Dialog d;
        TcpPeer peer;
        // With TCP connected and the serial port closed, a fallback to the network would show up
        // at the peer; the command must end in the error instead.
        QVERIFY(LinkWaits::connectTcp(d.c.links, QStringLiteral("127.0.0.1"), peer.port()));
        d.open(Kind::HD);
        QTest::mouseClick(child<QPushButton>(d.form, "Button2"), Qt::LeftButton);
        QCOMPARE(d.c.prompts.errors(), QStringList {QStringLiteral("Port Not Open")});
        QCOMPARE(peer.readAtLeast(1, 200), QByteArray());
        QVERIFY(d.form.isVisible());
    }

    // What input 1 to output 2 would send, from the unsaved settings.
    void preview_data()
    {
        QTest::addColumn<QString>("conv15");
        QTest::addColumn<bool>("checksum");
        QTest::addColumn<QString>("shown");
        // The last byte is the low byte of the sum of the others: F2+00+01+22+02+00+01 is 118 hex,
        // so 18.
        QTest::newRow("checksum") << "0F" << true << "F2 00 01 22 02 00 01 18";
        QTest::newRow("no checksum") << "0F" << false << "F2 00 01 22 02 00 01";
        // With this conversion input 1 is sent as 31 and output 2 as 32. The 01 typed into slot 7
        // is fixed text and stays as it is.
        QTest::newRow("3135") << "3135" << false << "F2 00 31 22 32 00 01";
        QTest::newRow("format error")
            << "0f" << true << FormatErrorMessage().replace(QLatin1Char('\r'), QLatin1Char(' '));
    }
    void preview()
    {
        QFETCH(QString, conv15);
        QFETCH(bool, checksum);
        QFETCH(QString, shown);
        Dialog d;
        d.open(Kind::HD);
        CommandSettingsDialog &f = d.form;
        // Slots 3 and 5 are left empty for the channel numbers. Slots 8 to 10 stay empty too and
        // add no bytes to the command.
        const QStringList codes = {"F2", "00", "", "22", "", "00", "01"};
        for (int n = 1; n <= codes.size(); ++n)
            slot(f, n)->setText(codes[n - 1]);
        // Index 2 puts the input into slot 3, and index 4 below puts the output into slot 5.
        child<QComboBox>(f, "ComboBox1")->setCurrentIndex(2);
        child<QComboBox>(f, "ComboBox2")->setCurrentIndex(4);
        child<QCheckBox>(f, "Check")->setChecked(checksum);
        child<QLineEdit>(f, "Edit11")->setText(conv15);
        // No button was clicked, so the preview has to follow the edits by itself.
        QCOMPARE(child<QLineEdit>(f, "CommandPreview")->text(), shown);
        // Neither the dialog's slots nor the profile's were written by the preview.
        QCOMPARE(slot(f, 3)->text(), QString());
        for (const QByteArray &s : d.c.hd.StrCodes)
            QVERIFY(s.isEmpty());
        // The file was never created, so neither the opening nor the preview has stored anything.
        QVERIFY(!QFile::exists(d.c.configVga.path()));
    }

    // The key filter lets a point through, so "1.5" can be typed although it is no hex byte; the
    // preview must then name the bad text.
    void previewShowsABadSlot()
    {
        Dialog d;
        d.open(Kind::HD);
        child<QCheckBox>(d.form, "Check")->setChecked(true);
        slot(d.form, 1)->setText(QStringLiteral("1.5"));
        QVERIFY(child<QLineEdit>(d.form, "CommandPreview")->text().contains(QLatin1String("1.5")));
    }
};

// Supplies main() with the application object that widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSetCode)
#include "tst_setcode.moc"
