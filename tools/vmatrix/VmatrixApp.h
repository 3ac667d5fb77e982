#pragma once

#include "EventPrinter.h"
#include "VmatrixOptions.h"

#include <QFile>
#include <QObject>

#include <memory>

class ConsoleInput;
class PtyTransport;
class SignalWatcher;
class TcpTransport;
class VirtualMatrix;

// Puts the pieces together as the options say: the matrix, its transports, the requests
// from signals and standard input.
class VmatrixApp final : public QObject
{
    Q_OBJECT
public:
    explicit VmatrixApp(const VmatrixOptions &options, QObject *parent = nullptr);
    ~VmatrixApp() override;

    // Builds the matrix. Throws AppError when the template file cannot be used: a fault of
    // the arguments.
    void prepare();
    // Opens the transports and the request channels. Throws AppError when the port or the
    // pseudo-terminal cannot be had.
    void start();

signals:
    void quitRequested();

private:
    void onConsoleLine(const QByteArray &line);

    VmatrixOptions m_options;
    QFile m_stdout;
    EventPrinter m_printer;
    std::unique_ptr<VirtualMatrix> m_matrix;
    SignalWatcher *m_signals = nullptr;
    ConsoleInput *m_console = nullptr;
    TcpTransport *m_tcp = nullptr;
    PtyTransport *m_pty = nullptr;
};
