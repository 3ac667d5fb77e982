#pragma once

#include "MatrixCommand.h"
#include "TemplateMatcher.h"

#include <QByteArray>
#include <QString>

#include <optional>

class QIODevice;
class RoutingTable;

// Writes what the matrix sees as one line per event, each written at once so that a reader
// of a pipe sees it without delay. The text form is for people; the key=value form
// ("event=route source=tcp input=3 output=5 mode=video hex=335635") is for scripts and tests.
class EventPrinter final
{
public:
    enum class Format { Text, KeyValue };

    EventPrinter(QIODevice *out, Format format);

    void command(const QString &source, const MatrixCommand &command, Verdict verdict,
                 const RoutingTable &table);
    void table(const RoutingTable &table, std::optional<quint8> deviceId);

    void listening(quint16 port);
    void ptyOpened(const QString &path, const QString &link);
    void templateLoaded(const TemplateMatcher::Summary &summary);
    void clientConnected(const QString &peer);
    void clientDisconnected(const QString &peer);
    void ready();

private:
    QByteArray describe(const MatrixCommand &command) const;
    QByteArray verdictText(const MatrixCommand &command, Verdict verdict,
                           const RoutingTable &table) const;
    void line(const QByteArray &text);

    QIODevice *m_out;
    Format m_format;
};
