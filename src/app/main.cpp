#include "ExitSignals.h"
#include "Gbk.h"
#include "HotKeyServiceFactory.h"
#include "Localisation.h"
#include "MainWindow.h"
#include "ProgramInfo.h"
#include "QtPrompts.h"
#include "SettingsFolder.h"
#include "SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include <cstdio>
#include <memory>
#include <optional>

int main(int argc, char *argv[])
{
    if (const std::optional<int> code = ProgramInfo::answer(argc, argv, stdout))
        return *code;
    Localisation::FontCheck chineseFont;
    // Settings files and commands are GBK: without a converter nothing may be written.
    if (!Gbk::available()) {
        Gbk::reportUnavailable();
        return 1;
    }
    // Qt's regular expressions (file dialog name filters, MIME globs) are few and short: run
    // interpreted, they spare the JIT compiler's code and its executable pages, some 300 KB of
    // resident memory that the file dialog would otherwise leave behind.
    if (!qEnvironmentVariableIsSet("QT_ENABLE_REGEXP_JIT"))
        qputenv("QT_ENABLE_REGEXP_JIT", "0");
    QApplication app(argc, argv);
    // The name only, not a display name: Qt would append a display name to every caption.
    QApplication::setApplicationName(QStringLiteral("Vantrelo"));
    Localisation::setUp(app, chineseFont);

    const QString folder = SettingsFolder::locate(
        QCoreApplication::applicationDirPath(),
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    // A second start brings the running copy's window to the front and ends, before it has
    // opened a window or written anything.
    SingleInstance instance(folder);
    if (!instance.claim())
        return 0;
    QDir().mkpath(folder);

    std::unique_ptr<HotKeyService> hotKeys = createHotKeyService();
    if (!hotKeys->available())
        std::fprintf(stderr, "%s\n", qPrintable(hotKeysUnavailableNotice()));

    ExitSignals exitSignals;
    QtPrompts prompts(nullptr);
    MainWindow form1(folder, prompts, *hotKeys);
    prompts.setParentWindow(&form1);
    if (!form1.startedUp())
        return 0;
    QObject::connect(
        &instance, &SingleInstance::showRequested, &form1, [&form1](const QByteArray &token) {
            // On Wayland only the desktop's token of the new start may raise us.
            if (!token.isEmpty()
                && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
                qputenv("XDG_ACTIVATION_TOKEN", token);
            form1.bringToFront();
        });
    // A signal ends the program the way the close box does, also one that came while the
    // window was being built (an error box of the start-up runs its own loop).
    QObject::connect(&exitSignals, &ExitSignals::exitRequested, &form1, &QWidget::close);
    if (exitSignals.requested())
        form1.close();
    form1.show();
    return app.exec();
}
