#pragma once

#include "CommandParser.h"
#include "RoutingTable.h"

#include <optional>

class EventPrinter;

// The matrix itself: takes each frame, works out what it means, carries it out on the
// routing table and reports it.
class VirtualMatrix final
{
public:
    VirtualMatrix(CommandParser parser, int inputs, int outputs, EventPrinter &printer,
                  bool tableAfterEachCommand);

    // One frame from a transport ("tcp", "pty").
    void handleFrame(const QString &source, const QByteArray &frame);
    void printTable();

    const CommandParser &parser() const { return m_parser; }
    const RoutingTable &table() const { return m_table; }
    std::optional<quint8> deviceId() const { return m_deviceId; }

private:
    Verdict carryOut(const MatrixCommand &command);
    Verdict checkChannels(const MatrixCommand &command, bool needsInput) const;

    CommandParser m_parser;
    RoutingTable m_table;
    EventPrinter &m_printer;
    bool m_tableAfterEach;
    std::optional<quint8> m_deviceId;
};
