/*
 * Runs the prompt layer and the serial setup dialog against live Qt widgets and compares what they
 * show and return with fixed expectations. Prompt calls block until their dialog closes, so those
 * tests arm whenModal first, then make the call, and check afterwards what the callback recorded.
 * The setup dialog is also built directly in some tests, where its child widgets are found by
 * object name and settings() is read without a modal loop. Slots ending in _data fill the table
 * for the slot of the same name, which Qt Test runs once per row.
 */
#include "QtPrompts.h"
#include "SerialSetupDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

// The real dialogs. A modal box is answered from a timer by pressing one of its buttons,
// the way a user would; a second timer closes anything left over so nothing can hang.
class TestPrompts final : public QObject
{
    Q_OBJECT
private:
    // Call this before the blocking prompt, since nothing after that prompt runs until the dialog
    // is gone. The timers fire inside the dialog's own event loop. Because the caller is still
    // blocked then, callbacks may capture its locals by reference.
    static void whenModal(const std::function<void(QWidget *)> &answer)
    {
        auto *poll = new QTimer;
        poll->setInterval(20);
        connect(poll, &QTimer::timeout, poll, [poll, answer] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                // Stopped before answering, so that events handled during the answer cannot
                // trigger a second one. Deletion is deferred because the timer is still emitting
                // the signal that runs this lambda.
                poll->stop();
                poll->deleteLater();
                answer(modal);
            }
        });
        poll->start();
        QTimer::singleShot(10000, qApp, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
    }

private Q_SLOTS:
    void qtFilter_data()
    {
        // The left column is a list of name and pattern parts separated by bars, the right one is
        // Qt's form. A name that already carries its pattern in brackets stays as it is.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("qt");
        QTest::newRow("plan files") << "textFile(*.TXT)|*.TXT"
                                    << "textFile(*.TXT)";
        // With no brackets in the name, the patterns are appended in brackets, and the semicolon
        // between them becomes the space Qt expects: *.txt;*.log turns into (*.txt *.log).
        QTest::newRow("name without brackets") << "Text|*.txt;*.log"
                                               << "Text (*.txt *.log)";
        // Four parts make two filters, joined by Qt's double semicolon. Only the second needs its
        // pattern added.
        QTest::newRow("two pairs") << "textFile(*.TXT)|*.TXT|All|*.*"
                                   << "textFile(*.TXT);;All (*.*)";
        // Text without a bar has no pattern to add and comes back unchanged, as does the empty
        // string below.
        QTest::newRow("no pattern") << "Everything"
                                    << "Everything";
        QTest::newRow("empty") << ""
                               << "";
    }
    void qtFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, qt);
        QCOMPARE(QtPrompts::qtFilter(filter), qt);
    }

    void yesNoBox_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("press");
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << QMessageBox::Yes << true;
        QTest::newRow("no") << QMessageBox::No << false;
    }
    void yesNoBox()
    {
        QFETCH(QMessageBox::StandardButton, press);
        QFETCH(bool, answer);
        QWidget main;
        main.show();
        QtPrompts prompts(&main);
        QString title;
        QString text;
        // Starts at a value the test does not expect, as does the button count of 0, so a callback
        // that recorded nothing cannot pass the checks below.
        QMessageBox::Icon icon = QMessageBox::Critical;
        int buttons = 0;
        whenModal([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            // A failed QVERIFY returns from this lambda only, leaving the box open; the ten-second
            // timer then closes it and lets the blocked call return.
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->buttons().size();
            // Clicked last, because the click ends the modal call and the title, text, icon and
            // buttons have to be read while the box is still up.
            box->button(press)->click();
        });
        QCOMPARE(prompts.yesNo(QStringLiteral("警告！"), QStringLiteral("第一行\r第二行")), answer);
        QCOMPARE(title, QStringLiteral("警告！"));
        // The program's lone CR is a line break on screen.
        QCOMPARE(text, QStringLiteral("第一行\n第二行"));
        QCOMPARE(icon, QMessageBox::NoIcon);
        QCOMPARE(buttons, 2);
    }

    void errorAndMessageBoxes()
    {
        QWidget main;
        main.show();
        QtPrompts prompts(&main);
        QMessageBox::Icon icons[2] = {QMessageBox::NoIcon, QMessageBox::NoIcon};
        QString titles[2];
        for (int i = 0; i < 2; ++i) {
            whenModal([&, i](QWidget *modal) {
                auto *box = qobject_cast<QMessageBox *>(modal);
                QVERIFY(box);
                icons[i] = box->icon();
                titles[i] = box->windowTitle();
                // Takes whichever button comes first, so the test does not depend on which
                // standard button these boxes use.
                box->buttons().constFirst()->click();
            });
            if (i == 0)
                prompts.error(QStringLiteral("Port Not Open"));
            else
                prompts.message(QStringLiteral("done"));
        }
        QCOMPARE(icons[0], QMessageBox::Critical);
        QCOMPARE(icons[1], QMessageBox::NoIcon);
        QCOMPARE(titles[0], QStringLiteral("Vantrelo"));
        QCOMPARE(titles[1], QStringLiteral("Vantrelo"));
    }

    void setupDialogKeepsTheCurrentSettings()
    {
        SerialSettings current;
        current.portName = QStringLiteral("/dev/ttyV9");
        current.baudRate = 31250; // not in the list, still kept
        current.dataBits = 7;
        current.parity = 3;
        current.stopBits = 2;
        current.flowControl = 1;
        // The current port is deliberately absent from the two listed names. The dialog has to add
        // it, which gives the count of 3 checked below.
        SerialSetupDialog dialog(current, {QStringLiteral("ttyS0"), QStringLiteral("ttyUSB0")},
                                 nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Setup"));
        QCOMPARE(dialog.settings(), current);
        auto *port = dialog.findChild<QComboBox *>("PortCombo");
        QVERIFY(port->isEditable());
        QCOMPARE(port->count(), 3);
        QCOMPARE(dialog.findChild<QPushButton *>("OkButton")->text(), QStringLiteral("OK"));
        QCOMPARE(dialog.findChild<QPushButton *>("CancelButton")->text(), QStringLiteral("Cancel"));
        QStringList rows;
        for (QLabel *label : dialog.findChildren<QLabel *>())
            rows << label->text();
        // contains compares whole strings, so each label must match exactly; an added colon would
        // fail. The row text is passed on as the failure message.
        for (const char *row : {"串口", "波特率", "数据位", "停止位", "校验位", "流控制"})
            QVERIFY2(rows.contains(QString::fromUtf8(row)), row);
    }

    // What was typed is what is opened: nothing completed inline, no match with a listed name
    // that differs in case.
    void setupDialogOpensWhatWasTyped_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::newRow("a listed name in other case")
            << QStringList {"/DEV/TTYUSB0"} << "/DEV/TTYUSB0"
            << "/dev/ttyUSB0";
        // The typed name is a prefix of the listed one, so inline completion would append a 0 and
        // select a different port.
        QTest::newRow("the start of a listed name")
            << QStringList {"/dev/ttyUSB10"} << "/dev/ttyUSB10"
            << "/dev/ttyUSB1";
        // Both names are listed and the longer one is stored, so typing the shorter one must
        // switch to it instead of falling back to the longer.
        QTest::newRow("a listed name")
            << QStringList {"/dev/ttyUSB10", "/dev/ttyUSB1"} << "/dev/ttyUSB10"
            << "/dev/ttyUSB1";
    }
    void setupDialogOpensWhatWasTyped()
    {
        QFETCH(QStringList, listed);
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        SerialSettings current;
        current.portName = stored;
        SerialSetupDialog dialog(current, listed, nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *port = dialog.findChild<QComboBox *>("PortCombo");
        QCOMPARE(port->currentText(), stored);
        // The stored name is already listed in every row, so the dialog must not add it again: an
        // extra entry would have no counterpart in listed.
        for (int i = 0; i < port->count(); ++i)
            QCOMPARE(port->itemText(i), listed.at(i)); // the edit line takes the bare name
        port->lineEdit()->clear();
        port->lineEdit()->setFocus();
        // Keys are sent one by one because completion reacts to typing; setting the text in one go
        // would bypass what is being tested.
        QTest::keyClicks(port->lineEdit(), typed);
        QCOMPARE(port->lineEdit()->text(), typed);
        // Return makes an editable combo box look for a matching entry, which can replace the
        // text, so the name is checked both before and after this key.
        QTest::keyClick(port->lineEdit(), Qt::Key_Return);
        QCOMPARE(port->currentText(), typed);
        QCOMPARE(dialog.settings().portName, typed);
    }

    void setupDialogReturnsTheChoice_data()
    {
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("value");
        QTest::newRow("baud") << "BaudRateCombo"
                              << "115200"
                              << "baud" << 115200;
        QTest::newRow("data bits") << "DataBitsCombo"
                                   << "5"
                                   << "data" << 5;
        // The value is a code, not the number of stop bits: 1.5 maps to 3 while 2 maps to 2.
        // Parity is similar, with mark as 5 and space as 4, so neither can be derived from the
        // label.
        QTest::newRow("stop 1.5") << "StopBitsCombo"
                                  << "1.5"
                                  << "stop" << 3;
        QTest::newRow("stop 2") << "StopBitsCombo"
                                << "2"
                                << "stop" << 2;
        QTest::newRow("parity even") << "ParityCombo"
                                     << "偶校验"
                                     << "parity" << 2;
        QTest::newRow("parity mark") << "ParityCombo"
                                     << "标志位(Mark)"
                                     << "parity" << 5;
        QTest::newRow("parity space") << "ParityCombo"
                                      << "空格位(Space)"
                                      << "parity" << 4;
        QTest::newRow("software flow") << "FlowControlCombo"
                                       << "软件(XON/XOFF)"
                                       << "flow" << 2;
    }
    void setupDialogReturnsTheChoice()
    {
        QFETCH(QString, combo);
        QFETCH(QString, item);
        QFETCH(QString, field);
        QFETCH(int, value);
        SerialSetupDialog dialog(SerialSettings {}, {}, nullptr);
        auto *box = dialog.findChild<QComboBox *>(combo);
        const int index = box->findText(item);
        // findText gives -1 for a missing label. Checking here separates a renamed item from one
        // that maps to the wrong value.
        QVERIFY(index >= 0);
        box->setCurrentIndex(index);
        const SerialSettings s = dialog.settings();
        // Lets a table row pick the field by name. An unknown name yields 0, which no row expects,
        // so a misspelt field fails instead of passing.
        const QMap<QString, int> got = {{"baud", s.baudRate},
                                        {"data", s.dataBits},
                                        {"stop", s.stopBits},
                                        {"parity", s.parity},
                                        {"flow", s.flowControl}};
        QCOMPARE(got.value(field), value);
        // With no ports listed and only another combo changed, the default port name must come
        // back untouched.
        QCOMPARE(s.portName, SerialSettings().portName);
    }

    // The file dialog as the plan and log buttons ask for it: it opens in the requested
    // folder with the requested filter and mode, and hands back what was typed (the default
    // extension added on saving), or nothing when cancelled. Twice in a row, as the pixmaps
    // the first one left are dropped when it closes.
    void fileDialogThroughPrompts_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("returned");
        QTest::newRow("open a plan") << false << "plan.TXT" << true << "plan.TXT";
        QTest::newRow("open cancelled") << false << "plan.TXT" << false << "";
        QTest::newRow("save, extension added") << true << "new" << true << "new.TXT";
        QTest::newRow("save cancelled") << true << "new" << false << "";
    }
    void fileDialogThroughPrompts()
    {
        QFETCH(bool, save);
        QFETCH(QString, typed);
        QFETCH(bool, accept);
        QFETCH(QString, returned);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Opening accepts only a file that exists, so plan.TXT is created first. The save rows
        // type a name that does not exist, so no overwrite question appears.
        QFile existing(folder.filePath(QStringLiteral("plan.TXT")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("1,2>1\n");
        existing.close();
        const FileDialogSpec request {QStringLiteral("textFile(*.TXT)|*.TXT"),
                                      QStringLiteral("巡检方案"), QStringLiteral("TXT"),
                                      folder.path()};
        QWidget main;
        main.show();
        QtPrompts prompts(&main);
        for (int round = 0; round < 2; ++round) {
            QString seenFolder;
            QStringList seenFilters;
            // Matches neither accept mode, so the check fails if the callback never saw a file
            // dialog.
            int seenMode = -1;
            whenModal([&](QWidget *modal) {
                auto *dialog = qobject_cast<QFileDialog *>(modal);
                // Any other modal window is closed at once. The seen values then stay at their
                // initial state and the comparisons after the call report the failure.
                if (!dialog) {
                    modal->close();
                    return;
                }
                seenFolder = dialog->directory().absolutePath();
                seenFilters = dialog->nameFilters();
                seenMode = dialog->acceptMode();
                if (!accept) {
                    dialog->reject();
                    return;
                }
                // This is the object name Qt's own widget-based file dialog gives its name field;
                // a native platform dialog would have no such child.
                auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                name->setText(typed);
                QTest::keyClick(name, Qt::Key_Return);
            });
            const QString path = save ? prompts.saveFile(request) : prompts.openFile(request);
            QCOMPARE(seenFolder, QDir(folder.path()).absolutePath());
            QCOMPARE(seenFilters, QStringList {QStringLiteral("textFile(*.TXT)")});
            QCOMPARE(seenMode, save ? int(QFileDialog::AcceptSave) : int(QFileDialog::AcceptOpen));
            // The empty case is handled apart because joining an empty name to the folder would
            // give the folder's path, not the empty result a cancelled dialog returns.
            QCOMPARE(path, returned.isEmpty() ? QString() : folder.filePath(returned));
        }
    }

    void setupDialogThroughPrompts_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void setupDialogThroughPrompts()
    {
        QFETCH(bool, ok);
        QWidget main;
        main.show();
        QtPrompts prompts(&main);
        whenModal([ok](QWidget *modal) {
            // The port is edited in both rows, so Cancel is tested with a pending change: it must
            // yield no value at all, not the edited or the original settings.
            modal->findChild<QComboBox *>("PortCombo")->setEditText(QStringLiteral("/dev/ttyX"));
            modal->findChild<QPushButton *>(ok ? "OkButton" : "CancelButton")->click();
        });
        const auto result = prompts.serialSettings(SerialSettings {}, {QStringLiteral("ttyS0")});
        QCOMPARE(result.has_value(), ok);
        if (ok)
            QCOMPARE(result->portName, QStringLiteral("/dev/ttyX"));
    }
};

// Supplies main with the QApplication that widgets need. The moc include has to follow because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPrompts)
#include "tst_prompts.moc"
