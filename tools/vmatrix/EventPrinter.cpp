/*
 * Turns matrix events into lines on one output device, as sentences or as key=value pairs,
 * whichever the constructor was given. For a command, describe() builds the body from its kind,
 * verdictText() supplies a suffix for a refusal, and command() joins them and adds the source. The
 * other public methods compose their own lines. All of them end in line(), which adds the line end
 * and flushes files. Nothing is remembered between calls except the device pointer and the format,
 * so the device must outlive the printer.
 */
#include "EventPrinter.h"

#include "RoutingTable.h"

#include <QFileDevice>
#include <QIODevice>

namespace {

// Long frames (a sender that never pauses) are cut in the text form; the key=value form
// always carries every byte.
constexpr int shownBytes = 64;

QByteArray num(int v)
{
    return QByteArray::number(v);
}

// Pads because number() drops leading zeros: 10 becomes "a", then "0a", then "0A".
QByteArray hex2(quint8 v)
{
    return QByteArray::number(v, 16).rightJustified(2, '0').toUpper();
}

QByteArray spacedHex(const QByteArray &bytes)
{
    return bytes.toHex(' ').toUpper();
}

// Replaces byte by byte on a copy, so the text has as many characters as the frame has bytes, and
// a two-byte character shows as two dots unless one of its bytes is printable.
QByteArray printable(const QByteArray &bytes)
{
    QByteArray text = bytes;
    for (char &c : text) {
        // The cast matters where char is signed: without it a byte from 0x80 up would compare as a
        // negative number.
        if (uchar(c) < 0x20 || uchar(c) > 0x7E)
            c = '.';
    }
    return text;
}

// With neither flag set the answer is "audio", so this is meant for commands that name at least
// one layer.
QByteArray modeText(const MatrixCommand &c)
{
    if (c.video && c.audio)
        return "audio+video";
    return c.video ? "video" : "audio";
}

QByteArray modeKey(const MatrixCommand &c)
{
    if (c.video && c.audio)
        return "both";
    return c.video ? "video" : "audio";
}

// The code is the index into the table. Codes 16 to 19 hold empty names to keep "AV" at index 20,
// and a code outside 0..25, such as the default -1, gives an empty name instead of reading past
// the table.
QByteArray panelKeyName(int code)
{
    // The parser accepts the codes of existing keys only.
    static const char *const names[26]
        = {"0", "1",   "2",     "3",     "4",     "5",      "6",     "7",  "8",
           "9", "All", "BREAK", "MODE",  "SAVE",  "CANCEL", "ENTER", "",   "",
           "",  "",    "AV",    "V/VGA", "AUDIO", "10+",    "20+",   "30+"};
    return code >= 0 && code < 26 ? QByteArray(names[code]) : QByteArray();
}

// The pairs 1,2 and 3,4 give "1 -> 2, 3 -> 4" with the separators of the text form and "1>2,3>4"
// with those of the key=value form, which has no blanks and so stays one field.
QByteArray routeList(const QVector<RoutePair> &routes, const char *arrow, const char *sep)
{
    QByteArrayList parts;
    for (const RoutePair &r : routes)
        parts << num(r.input) + arrow + num(r.output);
    return parts.join(sep);
}

// Input 0 stands for a layer that nothing was switched to. Only the text table shows it as a dash;
// the key=value rows print the 0.
QByteArray channel(int v)
{
    return v ? num(v) : QByteArray("-");
}

} // namespace

EventPrinter::EventPrinter(QIODevice *out, Format format)
    : m_out(out)
    , m_format(format)
{
}

// Returns the body without source, verdict or raw bytes. In the key=value form it must begin with
// the event name, followed by a blank when there are more fields, because command() inserts the
// source at the first blank.
QByteArray EventPrinter::describe(const MatrixCommand &c) const
{
    using Kind = MatrixCommand::Kind;
    using Check = MatrixCommand::Check;
    const bool text = m_format == Format::Text;
    switch (c.kind) {
    case Kind::Route:
        return text ? "route " + num(c.input) + " -> " + num(c.output) + " (" + modeText(c) + ")"
                    : "event=route input=" + num(c.input) + " output=" + num(c.output)
                + " mode=" + modeKey(c);
    case Kind::PanelKey: {
        // Two digits as in the command itself: key code 7 prints as "07".
        const QByteArray code = num(c.panelCode).rightJustified(2, '0');
        const QByteArray name = panelKeyName(c.panelCode);
        return text ? "panel key *HK" + code + " (" + name + ")"
                    : "event=panel code=" + code + " key=" + name;
    }
    case Kind::EdidCopy:
        // The output stands first here because the copy runs from an output to an input, the
        // reverse of a route.
        if (text)
            return "edid copy output " + num(c.output) + " -> "
                + (c.allInputs ? QByteArray("all inputs") : "input " + num(c.input));
        return "event=edid input=" + (c.allInputs ? QByteArray("all") : num(c.input))
            + " output=" + num(c.output);
    case Kind::InitSys:
        return text ? "initsys" : "event=initsys";
    case Kind::SetId:
        // The id is optional and must be tested before it is dereferenced; a command that came
        // without it still gets a line.
        if (text)
            return c.id ? "set id " + hex2(*c.id) : QByteArray("set id without an id byte");
        return "event=setid id=" + (c.id ? hex2(*c.id) : QByteArray("none"));
    case Kind::Template: {
        const QByteArray route = "template route " + num(c.input) + " -> " + num(c.output);
        const QByteArray fields
            = "event=template input=" + num(c.input) + " output=" + num(c.output) + " checksum=";
        // The last byte of the frame is what arrived in the place of the checksum, and it is
        // printed only for WrongChecksum. The test for an empty frame is needed because back()
        // must not be called on an empty array.
        const QByteArray got = c.bytes.isEmpty() ? QByteArray() : hex2(quint8(c.bytes.back()));
        switch (c.check) {
        case Check::Ok:
            return text ? route : fields + "ok";
        case Check::WrongChecksum:
            return text ? route + " with wrong checksum " + got + " (expected "
                    + hex2(c.expectedChecksum) + ")"
                        : fields + "wrong got=" + got + " expected=" + hex2(c.expectedChecksum);
        case Check::MissingChecksum:
            return text
                ? route + " without its checksum byte (expected " + hex2(c.expectedChecksum) + ")"
                : fields + "missing expected=" + hex2(c.expectedChecksum);
        // No single input and output can be named here, so the line lists the candidates and
        // leaves out the prepared route and fields.
        case Check::Ambiguous:
            return text ? "template command fits several routes ("
                    + routeList(c.candidates, " -> ", ", ") + ")"
                        : "event=template checksum=ok routes=" + routeList(c.candidates, ">", ",");
        }
        // Each Check value returns above, so only a value outside the enum gets here, and its
        // frame is then printed as unknown.
        break;
    }
    case Kind::Unknown:
        break;
    }
    // The key=value form needs only the short key of the near miss; the bytes follow in the hex
    // field that command() adds.
    if (!text)
        return "event=unknown" + (c.near.isEmpty() ? QByteArray() : " near=" + c.near.key);
    const QByteArray shown = c.bytes.left(shownBytes);
    QByteArray out = "unknown: " + spacedHex(shown) + " (" + printable(shown) + ")";
    // The total is given only when something was cut: 64 bytes are shown whole, 65 bytes show the
    // first 64 and then " ... 65 bytes in all".
    if (c.bytes.size() > shownBytes)
        out += " ... " + num(int(c.bytes.size())) + " bytes in all";
    if (!c.near.isEmpty())
        out += "; " + c.near.text;
    return out;
}

// The result is appended straight to the body, so each non-empty text brings its own leading comma
// or blank. The table is used only for the valid ranges, which the text form prints.
QByteArray EventPrinter::verdictText(const MatrixCommand &c, Verdict verdict,
                                     const RoutingTable &table) const
{
    const bool text = m_format == Format::Text;
    switch (verdict) {
    case Verdict::Done:
        return {};
    case Verdict::NoSuchInput:
        return text ? ", rejected: no input " + num(c.input) + " (inputs 1.."
                + num(table.inputCount()) + ")"
                    : " error=no-such-input";
    case Verdict::NoSuchOutput:
        return text ? ", rejected: no output " + num(c.output) + " (outputs 1.."
                + num(table.outputCount()) + ")"
                    : " error=no-such-output";
    case Verdict::Ignored:
        return text ? ", ignored" : " error=ignored";
    }
    return {};
}

// With source "tcp", the body "event=route input=3 output=5 mode=video" becomes "event=route
// source=tcp input=3 output=5 mode=video hex=335635".
void EventPrinter::command(const QString &source, const MatrixCommand &command, Verdict verdict,
                           const RoutingTable &table)
{
    const QByteArray from = source.toUtf8();
    const QByteArray body = describe(command) + verdictText(command, verdict, table);
    if (m_format == Format::Text) {
        line("[" + from + "] " + body);
    } else {
        // The source goes right after the event name so that every line starts the same way.
        const int space = body.indexOf(' ');
        // A body without a blank, such as "event=initsys", is all head. Otherwise the rest keeps
        // its leading blank, so no separator is added when the parts are joined.
        const QByteArray head = space < 0 ? body : body.left(space);
        const QByteArray rest = space < 0 ? QByteArray() : body.mid(space);
        line(head + " source=" + from + rest + " hex=" + command.bytes.toHex().toUpper());
    }
}

// Writes a heading, one row for each output and a closing line, so a script can read up to
// "event=table-end" without knowing the number of outputs.
void EventPrinter::table(const RoutingTable &table, std::optional<quint8> deviceId)
{
    const QByteArray id = deviceId ? hex2(*deviceId) : QByteArray("none");
    const bool text = m_format == Format::Text;
    if (text)
        line("table: " + num(table.inputCount()) + " inputs x " + num(table.outputCount())
             + " outputs, device id " + id);
    else
        line("event=table inputs=" + num(table.inputCount())
             + " outputs=" + num(table.outputCount()) + " id=" + id);
    // Outputs count from 1, as videoOf() and audioOf() subtract 1 to find their entry.
    for (int o = 1; o <= table.outputCount(); ++o) {
        if (text)
            line("  output " + num(o).rightJustified(3) + ": video "
                 + channel(table.videoOf(o)).rightJustified(3) + ", audio "
                 + channel(table.audioOf(o)).rightJustified(3));
        else
            line("event=table-row output=" + num(o) + " video=" + num(table.videoOf(o))
                 + " audio=" + num(table.audioOf(o)));
    }
    line(text ? "end of table" : "event=table-end");
}

void EventPrinter::listening(quint16 port)
{
    line(m_format == Format::Text ? "listening on tcp 127.0.0.1:" + num(port)
                                  : "event=listen address=127.0.0.1 port=" + num(port));
}

// An empty link means that none was made, and the field is then left out rather than printed
// empty. Paths go out in the local 8-bit encoding, while peers and sources are written as UTF-8.
void EventPrinter::ptyOpened(const QString &path, const QString &link)
{
    const QByteArray p = path.toLocal8Bit();
    const QByteArray l = link.toLocal8Bit();
    if (m_format == Format::Text)
        line("serial port " + p + (l.isEmpty() ? QByteArray() : " (link " + l + ")"));
    else
        line("event=pty path=" + p + (l.isEmpty() ? QByteArray() : " link=" + l));
}

// The text form mentions only what stands out: the route count appears when fewer routes have a
// command than were tried. The key=value form writes every field each time.
void EventPrinter::templateLoaded(const TemplateMatcher::Summary &s)
{
    const QByteArray file = s.file.toLocal8Bit();
    if (m_format == Format::Text) {
        line("template from " + file + ": " + s.layout + (s.checksum ? " + checksum" : "")
             + ", 15 as " + s.conv15 + (s.zeroIsOne ? ", channels sent one lower" : "")
             + (s.selected ? "" : " (the file does not switch the template on)")
             + (s.routesWithCommand < s.routesTried ? "; only " + num(s.routesWithCommand) + " of "
                        + num(s.routesTried) + " routes have a command the program can send"
                                                    : QByteArray()));
    } else {
        // Blanks separate fields in this form, so the parts of the layout are joined by commas to
        // remain one value.
        QByteArray layout = s.layout;
        layout.replace(' ', ',');
        line("event=template-loaded file=" + file + " layout=" + layout
             + " checksum=" + num(s.checksum) + " conv15=" + s.conv15
             + " zero-is-one=" + num(s.zeroIsOne) + " selected=" + num(s.selected)
             + " routes=" + num(s.routesWithCommand) + "/" + num(s.routesTried));
    }
}

void EventPrinter::clientConnected(const QString &peer)
{
    line(m_format == Format::Text ? "tcp client " + peer.toUtf8() + " connected"
                                  : "event=connect peer=" + peer.toUtf8());
}

void EventPrinter::clientDisconnected(const QString &peer)
{
    line(m_format == Format::Text ? "tcp client " + peer.toUtf8() + " disconnected"
                                  : "event=disconnect peer=" + peer.toUtf8());
}

void EventPrinter::ready()
{
    line(m_format == Format::Text ? "ready" : "event=ready");
}

void EventPrinter::line(const QByteArray &text)
{
    // Text and line end go out in one write. Callers pass the text without a line end of its own.
    m_out->write(text + '\n');
    // A reader on the far end of a pipe waits for this line; nothing may sit in a buffer.
    if (auto *file = qobject_cast<QFileDevice *>(m_out))
        file->flush();
}
