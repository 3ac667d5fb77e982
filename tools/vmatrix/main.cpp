#include "AppError.h"
#include "SignalWatcher.h"
#include "Version.h"
#include "VmatrixApp.h"
#include "VmatrixOptions.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The program's own messages use lone CRs as line breaks; a terminal would overprint them.
QByteArray printable(const QString &message)
{
    QString text = message;
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text.toLocal8Bit();
}

} // namespace

int main(int argc, char *argv[])
{
    // Started with a standard descriptor closed, the pseudo-terminal or the signalfd would
    // take its number and be mistaken for it.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1)
            ::open("/dev/null", O_RDWR);
    }
    // Before anything can start a thread: the watched signals must be blocked in all of them.
    SignalWatcher::blockWatchedSignals();
    // Started in the background of a shell, a read of the terminal would stop the process;
    // ignored, the read fails instead and the console requests simply end.
    std::signal(SIGTTIN, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantrelo-vmatrix"));

    VmatrixOptionsParser parser;
    switch (parser.parse(QCoreApplication::arguments())) {
    case VmatrixOptionsParser::Outcome::Help:
        std::fputs(parser.helpText().toLocal8Bit().constData(), stdout);
        return 0;
    case VmatrixOptionsParser::Outcome::Version:
        std::printf("vantrelo-vmatrix %s\n", VANTRELO_VERSION);
        return 0;
    case VmatrixOptionsParser::Outcome::Error:
        std::fprintf(stderr, "vantrelo-vmatrix: %s\nTry --help.\n",
                     printable(parser.error()).constData());
        return 2;
    case VmatrixOptionsParser::Outcome::Run:
        break;
    }

    VmatrixApp vmatrix(parser.options());
    QObject::connect(&vmatrix, &VmatrixApp::quitRequested, &app, &QCoreApplication::quit);
    try {
        vmatrix.prepare();
    } catch (const AppError &e) {
        std::fprintf(stderr, "vantrelo-vmatrix: --template: %s\n",
                     printable(e.message()).constData());
        return 2;
    }
    try {
        vmatrix.start();
    } catch (const AppError &e) {
        std::fprintf(stderr, "vantrelo-vmatrix: %s\n", printable(e.message()).constData());
        return 1;
    }
    return app.exec();
}
