// Another program's window for the hot-key scenario: it takes the keyboard focus and prints
// each change of its text as "text <text>", so the test sees which keys reached it and which
// the global hot keys took. "focused" is printed once it has the focus.

#include <QApplication>
#include <QLineEdit>
#include <QWindow>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLineEdit edit;
    edit.setWindowTitle(QStringLiteral("vantrelo-e2e-other"));
    edit.setGeometry(600, 700, 300, 40);
    QObject::connect(&edit, &QLineEdit::textChanged, &edit, [](const QString &text) {
        std::printf("text %s\n", qPrintable(text));
        std::fflush(stdout);
    });
    QObject::connect(&app, &QGuiApplication::focusWindowChanged, &edit, [&edit](QWindow *w) {
        if (w && w == edit.windowHandle()) {
            std::printf("focused\n");
            std::fflush(stdout);
        }
    });
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    return app.exec();
}
