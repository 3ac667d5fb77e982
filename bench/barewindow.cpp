// The limit for start-up: a Qt 6 Widgets window of the program's size showing one line of
// text (so that, like any real window, it loads the fonts it draws with). Started with the
// argument "chinese", the line is a Chinese caption in the main window's font: what the
// fonts the program's captions need cost a window that shows nothing else.
#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool chinese = argc > 1 && qstrcmp(argv[1], "chinese") == 0;
    QLabel window(chinese ? QStringLiteral("Vantrelo 打开串口") : QStringLiteral("Vantrelo"));
    if (chinese) {
        QFont font(QStringLiteral("宋体"));
        font.setPixelSize(14);
        window.setFont(font);
    }
    window.resize(1024, 715);
    window.show();
    return app.exec();
}
