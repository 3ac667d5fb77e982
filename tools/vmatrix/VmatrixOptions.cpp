/*
 * Turns the command line into a VmatrixOptions value or one error message. parse() lets Qt split
 * the arguments, deals with help and version, and then checks the values one group at a time,
 * stopping at the first fault. readNumber() handles the numeric options and decodeReplyEscapes()
 * the reply text; both report through the error string they are handed. The checked values gather
 * in a local copy that replaces m_options only at the very end.
 */
#include "VmatrixOptions.h"

#include "Gbk.h"

#include <QCommandLineParser>

namespace {

// Holds a non-ASCII character, so the caller has to decode it as UTF-8.
const char *description()
{
    return "A virtual audio/video matrix for trying out and testing Vantrelo without a device.\n"
           "\n"
           "It listens on TCP on 127.0.0.1 and/or serves a pseudo-terminal that the program\n"
           "opens as its serial port. Commands carry no terminator: a command ends when the\n"
           "line has been quiet for the gap (--gap). Each one is printed on standard output\n"
           "as one line, at once:\n"
           "  3V5, 12B16, 1A2     route input -> output; B audio+video, V video, A audio\n"
           "  *HK00 .. *HK15, *HK20 .. *HK25\n"
           "                      front-panel key\n"
           "  EDID1R2.            copy the EDID of output 2 to input 1\n"
           "  EDIDC2All.          copy the EDID of output 2 to every input\n"
           "  INITSYS             restore the system defaults (the routes stay)\n"
           "  44 45 56 41 ID      set the device ID (bytes; without the ID byte: ignored)\n"
           "  the template        of the Config/ConfigVGA given with --template: the StrCode1..10\n"
           "                      slots with the input and output in their slots, the form of\n"
           "                      15 (\"0F\" or \"3135\"), \"0为1\" and the checksum; a template\n"
           "                      command switches audio and video; one with a wrong or missing\n"
           "                      checksum is reported and ignored\n"
           "Anything else is printed as unknown, in hex and as text, with what it comes close\n"
           "to where that is plain: EDID01ALL. (the copy to every input is EDIDC01All.), a\n"
           "keypad text ending in \"All\" without a period, digits without a mode letter, a\n"
           "display name in place of an input number, a panel code no key has.\n"
           "\n"
           "Output lines (text form; --format kv gives key=value lines, e.g.\n"
           "\"event=route source=tcp input=3 output=5 mode=video hex=335635\"):\n"
           "  [tcp] route 3 -> 5 (video)          [pty] panel key *HK05 (5)\n"
           "  [tcp] edid copy output 2 -> input 1 [tcp] initsys\n"
           "  [pty] set id 0A                     [tcp] template route 1 -> 2\n"
           "  [tcp] unknown: 41 42 (AB)\n"
           "  [tcp] route 0 -> 5 (video), rejected: no input 0 (inputs 1..24)\n"
           "Before the first command it prints where it listens, the serial port's path and\n"
           "\"ready\".\n"
           "\n"
           "The routing table (video and audio input of each output, \"-\" for none) is printed\n"
           "after every command with --table, on SIGUSR1, and when \"table\" is typed on\n"
           "standard input. SIGINT, SIGTERM and SIGHUP end the program and remove the --link.\n"
           "\n"
           "Exit codes: 0 after a signal to end, 1 when a port or the pseudo-terminal cannot be\n"
           "had, 2 for bad arguments.";
}

// An option that is not given counts as success and leaves *value alone, so the caller must put
// the default there first. On failure *value is unchanged too, and *error names the option: "--gap
// 0" gives "--gap: expected a whole number from 1 to 10000, got "0"".
bool readNumber(const QCommandLineParser &parser, const QString &name, int low, int high,
                int *value, QString *error)
{
    if (!parser.isSet(name))
        return true;
    const QString text = parser.value(name);
    bool ok = false;
    // toInt() also clears ok for text such as "20ms" and for numbers too large for an int, so the
    // range test alone would not do: a failed conversion yields 0, which is a valid port.
    const int v = text.toInt(&ok);
    if (!ok || v < low || v > high) {
        *error = QStringLiteral("--%1: expected a whole number from %2 to %3, got \"%4\"")
                     .arg(name)
                     .arg(low)
                     .arg(high)
                     .arg(text);
        return false;
    }
    *value = v;
    return true;
}

} // namespace

// An empty result can also come from an empty text, so callers must look at *error to tell failure
// from success. It is not cleared here and has to be empty on entry. For example, OK\r\x0A becomes
// the four bytes 4F 4B 0D 0A.
QByteArray decodeReplyEscapes(const QString &text, QString *error)
{
    QByteArray out;
    QString plain;
    // Ordinary characters are collected and encoded as a run, which keeps the two halves of a
    // surrogate pair together.
    auto flushPlain = [&] {
        out += Gbk::encode(plain);
        plain.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\')) {
            plain += c;
            continue;
        }
        // Steps from the backslash to the character that selects the escape; running off the end
        // means there is none.
        if (++i >= text.size()) {
            *error = QStringLiteral("--reply: a lone \\ at the end");
            return {};
        }
        const QChar e = text.at(i);
        // The text before an escape has to go out first. For A\n this gives 41 0A; without it the
        // A would wait for the final flush and come out after the 0A.
        flushPlain();
        if (e == QLatin1Char('r')) {
            out += '\r';
        } else if (e == QLatin1Char('n')) {
            out += '\n';
        } else if (e == QLatin1Char('t')) {
            out += '\t';
        } else if (e == QLatin1Char('\\')) {
            out += '\\';
        } else if (e == QLatin1Char('x')) {
            // mid() returns fewer than two characters near the end of the text, which the size
            // test below catches before at() is used.
            const QString digits = text.mid(i + 1, 2);
            auto isHex = [](QChar d) {
                return (d >= QLatin1Char('0') && d <= QLatin1Char('9'))
                    || (d >= QLatin1Char('a') && d <= QLatin1Char('f'))
                    || (d >= QLatin1Char('A') && d <= QLatin1Char('F'));
            };
            if (digits.size() != 2 || !isHex(digits.at(0)) || !isHex(digits.at(1))) {
                *error = QStringLiteral("--reply: \\x needs two hexadecimal digits");
                return {};
            }
            // Cannot fail, as both digits have been checked. Two digits reach at most FF, so the
            // value fits one byte, and it is added raw, without passing through the GBK encoder.
            const uint v = digits.toUInt(nullptr, 16);
            out += char(v);
            // i stands on the x; this moves it to the second digit and the loop's own ++i goes
            // past it. In \x41B, i goes from 1 to 3 and the next round reads the B at 4.
            i += 2;
        } else {
            *error = QStringLiteral("--reply: unknown escape \\%1 (known: \\r \\n \\t \\\\ \\xHH)")
                         .arg(e);
            return {};
        }
    }
    // Adds what follows the last escape, or the whole text when it has none.
    flushPlain();
    return out;
}

// Use one object per command line: m_error is not reset on entry, and the --reply check relies on
// it being empty.
VmatrixOptionsParser::Outcome VmatrixOptionsParser::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(description()));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this text."));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Show the version and end."));
    parser.addOptions({
        help,
        version,
        {QStringLiteral("tcp"),
         QStringLiteral("Listen on 127.0.0.1:<port> (default 1024; 0 any free "
                        "port, printed at start)."),
         QStringLiteral("port")},
        {QStringLiteral("no-tcp"), QStringLiteral("Do not listen on TCP.")},
        {QStringLiteral("pty"), QStringLiteral("Serve a pseudo-terminal; its path is printed.")},
        {QStringLiteral("link"),
         QStringLiteral("Make a symbolic link to the pseudo-terminal at <path> (implies --pty; "
                        "an old link there is replaced, another file is not)."),
         QStringLiteral("path")},
        {QStringLiteral("gap"),
         QStringLiteral("Idle time that ends a command, 1..10000 ms (default 20)."),
         QStringLiteral("ms")},
        {QStringLiteral("template"),
         QStringLiteral("Also understand the template command of this Config/ConfigVGA file."),
         QStringLiteral("file")},
        {QStringLiteral("inputs"),
         QStringLiteral("Number of inputs, 1..256 (default 24, as the program)."),
         QStringLiteral("n")},
        {QStringLiteral("outputs"), QStringLiteral("Number of outputs, 1..256 (default 16)."),
         QStringLiteral("n")},
        {QStringLiteral("table"), QStringLiteral("Print the routing table after each command.")},
        {QStringLiteral("reply"),
         QStringLiteral("Answer each command on the serial side with <text> (escapes \\r \\n "
                        "\\t \\\\ \\xHH)."),
         QStringLiteral("text")},
        {QStringLiteral("format"),
         QStringLiteral("Output lines as \"text\" (default) or \"kv\" (key=value)."),
         QStringLiteral("form")},
    });
    // Taken before parsing, so the help text is there whatever the outcome, but after
    // addOptions(), or the options would be absent from it.
    m_helpText = parser.helpText();

    // Unlike process(), parse() neither prints nor ends the program, so the caller decides on
    // message and exit code.
    if (!parser.parse(arguments)) {
        m_error = parser.errorText();
        return Outcome::Error;
    }
    // Help and version come before the value checks, so "--help --gap 0" still shows the help. An
    // unknown option has already failed above.
    if (parser.isSet(help))
        return Outcome::Help;
    if (parser.isSet(version))
        return Outcome::Version;
    // Catches a value without its option, such as a bare "5000" meant as a port.
    if (!parser.positionalArguments().isEmpty()) {
        m_error = QStringLiteral("unexpected argument \"%1\"")
                      .arg(parser.positionalArguments().first());
        return Outcome::Error;
    }

    VmatrixOptions o;
    // An int, since readNumber() writes through an int pointer and must see the value at full
    // width.
    int port = o.tcpPort;
    // The || chain ends at the first failure, so the message concerns the first bad option in this
    // order, not in the order typed.
    if (!readNumber(parser, QStringLiteral("tcp"), 0, 65535, &port, &m_error)
        || !readNumber(parser, QStringLiteral("gap"), 1, 10000, &o.gapMs, &m_error)
        || !readNumber(parser, QStringLiteral("inputs"), 1, 256, &o.inputs, &m_error)
        || !readNumber(parser, QStringLiteral("outputs"), 1, 256, &o.outputs, &m_error))
        return Outcome::Error;
    // The range check makes this cast lossless; unchecked, 70000 would wrap to 4464.
    o.tcpPort = quint16(port);
    // TCP is on by default, so --tcp only changes the port and --no-tcp alone switches it off.
    if (parser.isSet(QStringLiteral("no-tcp"))) {
        if (parser.isSet(QStringLiteral("tcp"))) {
            m_error = QStringLiteral("--tcp and --no-tcp contradict each other");
            return Outcome::Error;
        }
        o.tcp = false;
    }
    // value() is empty both for an absent option and for "--link=", so isSet() has to tell the two
    // apart.
    o.linkPath = parser.value(QStringLiteral("link"));
    if (parser.isSet(QStringLiteral("link")) && o.linkPath.isEmpty()) {
        m_error = QStringLiteral("--link: the path is empty");
        return Outcome::Error;
    }
    o.pty = parser.isSet(QStringLiteral("pty")) || !o.linkPath.isEmpty();
    // Tested after --link has had its effect on pty, so "--no-tcp --link path" is accepted and
    // "--no-tcp" alone is not.
    if (!o.tcp && !o.pty) {
        m_error = QStringLiteral("--no-tcp without --pty leaves nothing to listen on");
        return Outcome::Error;
    }
    // Only the name is checked here; the file itself is opened later, in VmatrixApp::prepare().
    o.templatePath = parser.value(QStringLiteral("template"));
    if (parser.isSet(QStringLiteral("template")) && o.templatePath.isEmpty()) {
        m_error = QStringLiteral("--template: the file name is empty");
        return Outcome::Error;
    }
    o.tableAfterEachCommand = parser.isSet(QStringLiteral("table"));
    if (parser.isSet(QStringLiteral("reply"))) {
        o.reply = decodeReplyEscapes(parser.value(QStringLiteral("reply")), &m_error);
        // The message decides, not the bytes, because an empty reply is valid. Earlier errors have
        // all returned, so a message found here comes from the decoder.
        if (!m_error.isEmpty())
            return Outcome::Error;
    }
    // "text" needs no assignment, being the default. Case matters: "KV" is refused.
    if (parser.isSet(QStringLiteral("format"))) {
        const QString form = parser.value(QStringLiteral("format"));
        if (form == QLatin1String("kv")) {
            o.format = EventPrinter::Format::KeyValue;
        } else if (form != QLatin1String("text")) {
            m_error = QStringLiteral("--format: expected \"text\" or \"kv\", got \"%1\"").arg(form);
            return Outcome::Error;
        }
    }
    // Reached only when all checks have passed, so any other outcome leaves options() as it was.
    m_options = o;
    return Outcome::Run;
}
