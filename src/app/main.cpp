#include "ExitSignals.h"
#include "HotKeyServiceFactory.h"
#include "InstanceLock.h"
#include "Localisation.h"
#include "MainWindow.h"
#include "ProgramInfo.h"
#include "QtPrompts.h"
#include "SettingsFolder.h"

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
    QApplication app(argc, argv);
    // The name only, not a display name: Qt would append a display name to every caption.
    QApplication::setApplicationName(QStringLiteral("Vantrelo"));
    Localisation::setUp(app);

    const QString folder = SettingsFolder::locate(
        QCoreApplication::applicationDirPath(),
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    QDir().mkpath(folder);

    std::unique_ptr<HotKeyService> hotKeys = createHotKeyService();
    // Without global hot keys a second copy is not stopped by its refused hot keys, so a
    // lock file in the settings folder keeps the program to one copy.
    std::optional<InstanceLock> lock;
    if (!hotKeys->available()) {
        std::fprintf(stderr, "%s\n", qPrintable(hotKeysUnavailableNotice()));
        lock.emplace(folder);
        if (!lock->tryLock())
            return 0;
    }

    ExitSignals exitSignals;
    QtPrompts prompts(nullptr);
    MainWindow form1(folder, prompts, *hotKeys);
    prompts.setParentWindow(&form1);
    if (!form1.startedUp())
        return 0;
    // A signal ends the program the way the close box does, also one that came while the
    // window was being built (an error box of the start-up runs its own loop).
    QObject::connect(&exitSignals, &ExitSignals::exitRequested, &form1, &QWidget::close);
    if (exitSignals.requested())
        form1.close();
    form1.show();
    return app.exec();
}
