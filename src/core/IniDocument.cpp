#include "IniDocument.h"

#include "Gbk.h"
#include "IniSyntax.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

const QByteArray newLine = QByteArrayLiteral("\r\n");

qsizetype bomLength(IniDocument::Encoding encoding)
{
    switch (encoding) {
    case IniDocument::Encoding::Gbk:
        return 0;
    case IniDocument::Encoding::Utf8:
        return 3;
    case IniDocument::Encoding::Utf16LE:
    case IniDocument::Encoding::Utf16BE:
        return 2;
    }
    return 0;
}

QStringConverter::Encoding converterFor(IniDocument::Encoding encoding)
{
    switch (encoding) {
    case IniDocument::Encoding::Utf16LE:
        return QStringConverter::Utf16LE;
    case IniDocument::Encoding::Utf16BE:
        return QStringConverter::Utf16BE;
    default:
        return QStringConverter::Utf8;
    }
}

// Unicode text as GBK. A byte-order mark after the first one is text: the GBK converter
// would drop it silently (a "[a]" behind it would then open a section), so it becomes the
// '?' that GBK gives every character it cannot hold.
QByteArray toGbk(QStringView text)
{
    if (!text.contains(QChar(0xFEFF)))
        return Gbk::encode(text);
    QString marked = text.toString();
    marked.replace(QChar(0xFEFF), QLatin1Char('?'));
    return Gbk::encode(marked);
}

// The text after the mark; a second mark is kept as a character.
QString decodeUnicode(const QByteArray &fileBytes, IniDocument::Encoding encoding)
{
    QStringDecoder decoder(converterFor(encoding), QStringConverter::Flag::ConvertInitialBom);
    const QByteArrayView body = QByteArrayView(fileBytes).sliced(bomLength(encoding));
    if (encoding != IniDocument::Encoding::Utf8)
        return decoder.decode(body);
    // A UTF-8 sequence cut short by the end of the file would vanish, while the same bytes
    // followed by a line end read as a replacement character: a write that adds a line after
    // the last one would change that line's value. Decoded with a line end of its own, the
    // text reads alike either way.
    QString text = decoder.decode(body.toByteArray() + '\n');
    text.chop(1);
    return text;
}

} // namespace

IniDocument::Encoding IniDocument::encodingOf(QByteArrayView b)
{
    if (b.startsWith("\xEF\xBB\xBF"))
        return Encoding::Utf8;
    if (b.startsWith("\xFF\xFE"))
        return Encoding::Utf16LE;
    if (b.startsWith("\xFE\xFF"))
        return Encoding::Utf16BE;
    return Encoding::Gbk;
}

QByteArray IniDocument::gbkText(const QByteArray &fileBytes)
{
    const Encoding encoding = encodingOf(fileBytes);
    if (encoding == Encoding::Gbk)
        return fileBytes;
    return toGbk(decodeUnicode(fileBytes, encoding));
}

IniDocument::IniDocument(const QByteArray &fileBytes)
    : m_encoding(encodingOf(fileBytes))
    , m_bom(fileBytes.first(bomLength(m_encoding)))
{
    if (m_encoding == Encoding::Gbk || m_encoding == Encoding::Utf8) {
        // CR and LF never occur inside a UTF-8 sequence, so a UTF-8 file is split on its own
        // bytes too: a line that is not valid UTF-8 then keeps its bytes unless it is changed.
        const bool utf8 = m_encoding == Encoding::Utf8;
        // Stateless: a sequence cut short by the line's end reads as replacement characters,
        // as it does when the whole file is decoded at once for reading, instead of vanishing
        // into the decoder's state (a write would then see another value than a read).
        QStringDecoder fromUtf8(QStringConverter::Utf8,
                                QStringConverter::Flag::ConvertInitialBom
                                    | QStringConverter::Flag::Stateless);
        IniSyntax::LineCursor cursor(QByteArrayView(fileBytes).sliced(m_bom.size()));
        QByteArrayView line;
        qsizetype endLength = 0;
        while (cursor.next(&line, &endLength)) {
            const QByteArrayView end(line.data() + line.size(), endLength);
            if (!utf8) {
                // The lines refer to the caller's bytes; a change gives a line its own.
                m_lines.push_back({QByteArray::fromRawData(line.data(), line.size()),
                                   QByteArray::fromRawData(end.data(), end.size()),
                                   {},
                                   false});
                continue;
            }
            fromUtf8.resetState();
            const QByteArray native(line.data(), line.size() + endLength);
            m_lines.push_back(
                {toGbk(QString(fromUtf8.decode(line))), end.toByteArray(), native, false});
        }
        return;
    }
    // UTF-16: split the decoded text, and keep each line's original bytes as they are.
    const QString text = decodeUnicode(fileBytes, m_encoding);
    QStringEncoder native(converterFor(m_encoding));
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype stop = pos;
        while (stop < text.size() && text[stop] != u'\r' && text[stop] != u'\n')
            ++stop;
        qsizetype endLength = 0;
        if (stop < text.size()) {
            const QChar pair = text[stop] == u'\r' ? u'\n' : u'\r';
            endLength = (stop + 1 < text.size() && text[stop + 1] == pair) ? 2 : 1;
        }
        const QStringView content = QStringView(text).sliced(pos, stop - pos);
        const QStringView end = QStringView(text).sliced(stop, endLength);
        // Each line on its own: a lone surrogate at the end of one line must not swallow the
        // first character of the next (a key that could then not be found).
        native.resetState();
        Line l;
        l.text = toGbk(content);
        l.end = end.toLatin1();
        l.native = native.encode(QStringView(text).sliced(pos, stop + endLength - pos));
        m_lines.push_back(std::move(l));
        pos = stop + endLength;
    }
}

IniDocument::Location IniDocument::find(QByteArrayView section, QByteArrayView key) const
{
    Location at;
    const qsizetype count = qsizetype(m_lines.size());
    for (qsizetype i = 0; i < count && at.header < 0; ++i) {
        const IniSyntax::ParsedLine p = IniSyntax::parseLine(m_lines[size_t(i)].text);
        if (p.kind == IniSyntax::LineKind::Header && IniSyntax::namesMatch(p.name, section))
            at.header = i;
    }
    if (at.header < 0)
        return at;
    at.sectionEnd = count;
    for (qsizetype i = at.header + 1; i < count; ++i) {
        const IniSyntax::ParsedLine p = IniSyntax::parseLine(m_lines[size_t(i)].text);
        if (p.kind == IniSyntax::LineKind::Header) {
            at.sectionEnd = i;
            break;
        }
        if (at.key < 0 && p.kind == IniSyntax::LineKind::Key && IniSyntax::namesMatch(p.name, key))
            at.key = i;
    }
    return at;
}

QByteArray IniDocument::toNative(const QByteArray &gbk) const
{
    if (m_encoding == Encoding::Gbk)
        return gbk;
    QStringEncoder native(converterFor(m_encoding));
    return native.encode(Gbk::decode(gbk));
}

void IniDocument::ensureLineEnd(qsizetype index)
{
    if (index < 0)
        return;
    Line &l = m_lines[size_t(index)];
    if (!l.end.isEmpty())
        return;
    l.end = newLine;
    if (!l.changed)
        l.native += toNative(newLine);
}

void IniDocument::insertLine(qsizetype index, const QByteArray &text)
{
    ensureLineEnd(index - 1);
    m_lines.insert(m_lines.begin() + index, Line {text, newLine, {}, true});
}

bool IniDocument::setValue(QByteArrayView section, QByteArrayView key, const QByteArray &value)
{
    const Location at = find(section, key);
    const QByteArray keyLine = key.toByteArray() + '=' + value;
    if (at.key >= 0) {
        Line &l = m_lines[size_t(at.key)];
        const IniSyntax::ParsedLine p = IniSyntax::parseLine(l.text);
        if (IniSyntax::trimmed(p.value) == IniSyntax::trimmed(value))
            return false;
        // The key keeps the spelling the file has.
        l.text = p.name.toByteArray() + '=' + value;
        l.changed = true;
        return true;
    }
    if (at.header >= 0) {
        insertLine(at.sectionEnd, keyLine);
        return true;
    }
    const qsizetype end = qsizetype(m_lines.size());
    insertLine(end, '[' + section.toByteArray() + ']');
    insertLine(end + 1, keyLine);
    return true;
}

bool IniDocument::removeKey(QByteArrayView section, QByteArrayView key)
{
    const Location at = find(section, key);
    if (at.key < 0)
        return false;
    m_lines.erase(m_lines.begin() + at.key);
    return true;
}

QByteArray IniDocument::bytes() const
{
    QByteArray out = m_bom;
    if (m_encoding == Encoding::Gbk) {
        qsizetype size = out.size();
        for (const Line &l : m_lines)
            size += l.text.size() + l.end.size();
        out.reserve(size);
    }
    for (const Line &l : m_lines) {
        if (m_encoding == Encoding::Gbk) {
            out += l.text;
            out += l.end;
        } else if (l.changed)
            out += toNative(l.text + l.end);
        else
            out += l.native;
    }
    return out;
}
