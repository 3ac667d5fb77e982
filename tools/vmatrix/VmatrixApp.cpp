/*
 * Wires the parts together in two stages. prepare() must run before start(), because the handlers
 * connected in start() use the matrix that prepare() creates. Frames from both transports go into
 * the same matrix, so TCP and the pseudo-terminal share one routing table.
 */
#include "VmatrixApp.h"

#include "ConsoleInput.h"
#include "PtyTransport.h"
#include "SignalWatcher.h"
#include "TcpTransport.h"
#include "TemplateMatcher.h"
#include "VirtualMatrix.h"

#include <cstdio>
#include <unistd.h>

// The printer gets the address of m_stdout before that file is open, so nothing may be printed
// until the body has run.
VmatrixApp::VmatrixApp(const VmatrixOptions &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_printer(&m_stdout, options.format)
{
    // Unbuffered: every line reaches a reader on a pipe the moment it is printed.
    m_stdout.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
}

// Defined here because the header only forward-declares VirtualMatrix, and unique_ptr needs the
// full type to delete it.
VmatrixApp::~VmatrixApp() = default;

void VmatrixApp::prepare()
{
    std::optional<TemplateMatcher> matcher;
    if (!m_options.templatePath.isEmpty()) {
        matcher = TemplateMatcher::fromFile(m_options.templatePath, m_options.inputs,
                                            m_options.outputs);
    }
    m_matrix = std::make_unique<VirtualMatrix>(CommandParser(std::move(matcher)), m_options.inputs,
                                               m_options.outputs, m_printer,
                                               m_options.tableAfterEachCommand);
    // Null when no template was given; the summary is then not printed.
    if (const TemplateMatcher *t = m_matrix->parser().templateMatcher())
        m_printer.templateLoaded(t->summary());
}

void VmatrixApp::start()
{
    m_signals = new SignalWatcher(this);
    connect(m_signals, &SignalWatcher::tableRequested, this, [this] { m_matrix->printTable(); });
    connect(m_signals, &SignalWatcher::quitRequested, this, &VmatrixApp::quitRequested);
    m_console = new ConsoleInput(STDIN_FILENO, this);
    connect(m_console, &ConsoleInput::lineEntered, this, &VmatrixApp::onConsoleLine);

    if (m_options.tcp) {
        m_tcp = new TcpTransport(m_options.gapMs, this);
        m_tcp->listen(m_options.tcpPort);
        connect(m_tcp, &TcpTransport::frameReady, this, [this](const QByteArray &frame) {
            m_matrix->handleFrame(QStringLiteral("tcp"), frame);
        });
        connect(m_tcp, &TcpTransport::clientConnected, this,
                [this](const QString &peer) { m_printer.clientConnected(peer); });
        connect(m_tcp, &TcpTransport::clientDisconnected, this,
                [this](const QString &peer) { m_printer.clientDisconnected(peer); });
        // Port 0 lets the system choose, so the number printed is asked from the transport after
        // listen().
        m_printer.listening(m_tcp->port());
    }
    if (m_options.pty) {
        m_pty = new PtyTransport(m_options.gapMs, this);
        m_pty->open(m_options.linkPath);
        connect(m_pty, &PtyTransport::frameReady, this, [this](const QByteArray &frame) {
            m_matrix->handleFrame(QStringLiteral("pty"), frame);
            // The reply does not depend on the verdict: rejected and unknown commands are answered
            // too.
            if (!m_options.reply.isEmpty())
                m_pty->write(m_options.reply);
        });
        m_printer.ptyOpened(m_pty->slavePath(), m_pty->linkPath());
    }
    // Comes last, so a reader that waits for this line finds the transports open.
    m_printer.ready();
}

void VmatrixApp::onConsoleLine(const QByteArray &line)
{
    // The match is exact, so "Table" counts as unknown. The complaint goes to stderr and stays out
    // of the event lines on stdout.
    if (line == "table")
        m_matrix->printTable();
    else if (!line.isEmpty())
        std::fprintf(stderr, "vantrelo-vmatrix: unknown request \"%s\" (known: table)\n",
                     line.constData());
}
