// The limit for start-up: a Qt 6 Widgets window of the program's size showing one line of
// text (so that, like any real window, it loads the fonts it draws with).
#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Vantrelo"));
    window.resize(1024, 715);
    window.show();
    return app.exec();
}
