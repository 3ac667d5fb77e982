/*
 * Handles a frame in three steps: the parser turns it into a command, carryOut() applies it, and
 * the printer reports it with the verdict. Because printing comes last, the printer sees the table
 * as the command left it. Only carryOut() changes state, namely the routing table and the device
 * ID.
 */
#include "VirtualMatrix.h"

#include "EventPrinter.h"

#include <utility>

VirtualMatrix::VirtualMatrix(CommandParser parser, int inputs, int outputs, EventPrinter &printer,
                             bool tableAfterEachCommand)
    : m_parser(std::move(parser))
    , m_table(inputs, outputs)
    , m_printer(printer)
    , m_tableAfterEach(tableAfterEachCommand)
{
}

void VirtualMatrix::handleFrame(const QString &source, const QByteArray &frame)
{
    const MatrixCommand command = m_parser.parse(frame);
    const Verdict verdict = carryOut(command);
    m_printer.command(source, command, verdict, m_table);
    if (m_tableAfterEach)
        printTable();
}

void VirtualMatrix::printTable()
{
    m_printer.table(m_table, m_deviceId);
}

// The input is tested first, so a command with both channels out of range is reported as
// NoSuchInput.
Verdict VirtualMatrix::checkChannels(const MatrixCommand &command, bool needsInput) const
{
    if (needsInput && !m_table.hasInput(command.input))
        return Verdict::NoSuchInput;
    if (!m_table.hasOutput(command.output))
        return Verdict::NoSuchOutput;
    return Verdict::Done;
}

Verdict VirtualMatrix::carryOut(const MatrixCommand &command)
{
    using Kind = MatrixCommand::Kind;
    switch (command.kind) {
    // An Ambiguous command stops here as well, since its bytes do not settle on one route.
    case Kind::Template:
        // A matrix drops a command whose checksum is wrong rather than guess at it.
        if (command.check != MatrixCommand::Check::Ok)
            return Verdict::Ignored;
        [[fallthrough]];
    case Kind::Route: {
        const Verdict verdict = checkChannels(command, true);
        if (verdict == Verdict::Done)
            m_table.connect(command.input, command.output, command.video, command.audio);
        return verdict;
    }
    // A copy to all inputs names no single input, so only its output is checked.
    case Kind::EdidCopy:
        // The EDID data itself is not modelled; the channels still have to exist.
        return checkChannels(command, !command.allInputs);
    case Kind::SetId:
        // Without its ID byte the command sets nothing.
        if (!command.id)
            return Verdict::Ignored;
        m_deviceId = command.id;
        return Verdict::Done;
    // These leave the table and the device ID alone.
    case Kind::PanelKey:
    case Kind::InitSys:
    case Kind::Unknown:
        return Verdict::Done;
    }
    return Verdict::Done;
}
