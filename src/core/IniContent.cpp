#include "IniContent.h"

#include "Gbk.h"
#include "IniDocument.h"
#include "IniSyntax.h"

#include <algorithm>

namespace {

// One spelling for every name that matches: ASCII letters upper-cased, except a GBK
// character's trail byte, which is compared as it is.
void foldInto(char *p, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        if (IniSyntax::isLeadByte(p[i]) && i + 1 < size)
            ++i;
        else if (p[i] >= 'a' && p[i] <= 'z')
            p[i] = char(p[i] - 'a' + 'A');
    }
}

QByteArray folded(QByteArrayView name)
{
    QByteArray out(name.data(), name.size());
    foldInto(out.data(), out.size());
    return out;
}

// The folded spelling of a name looked for, in a buffer of the caller's for the usual short
// names: a read then allocates nothing to find its key.
class FoldedName final
{
public:
    explicit FoldedName(QByteArrayView name)
    {
        if (name.size() <= qsizetype(sizeof m_buffer)) {
            std::copy(name.begin(), name.end(), m_buffer);
            foldInto(m_buffer, name.size());
            m_name = QByteArray::fromRawData(m_buffer, name.size());
        } else {
            m_name = folded(name);
        }
    }
    FoldedName(const FoldedName &) = delete;
    FoldedName &operator=(const FoldedName &) = delete;
    const QByteArray &bytes() const { return m_name; }

private:
    char m_buffer[64];
    QByteArray m_name;
};

} // namespace

IniContent::IniContent(QByteArray fileBytes)
    : m_bytes(std::move(fileBytes))
{
    buildIndex();
}

QByteArray IniContent::nameBytes(const QString &name)
{
    // The program asks for the same few hundred names over and over; setting up a GBK
    // converter for each costs more than the read itself.
    thread_local QHash<QString, QByteArray> known;
    const auto found = known.constFind(name);
    if (found != known.cend())
        return *found;
    if (known.size() > 4096)
        known.clear();
    QByteArray bytes = IniSyntax::trimmed(Gbk::encode(name)).toByteArray();
    known.insert(name, bytes);
    return bytes;
}

QByteArray IniContent::storableValue(const QByteArray &value)
{
    // A line break inside a value would end the line early and turn the rest into a line of
    // its own, so the value is cut before it.
    qsizetype cut = value.size();
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == '\r' || value[i] == '\n') {
            cut = i;
            break;
        }
    }
    return IniSyntax::trimmedFront(QByteArrayView(value).first(cut)).toByteArray();
}

void IniContent::buildIndex()
{
    m_text = IniDocument::gbkText(m_bytes);
    m_sections.clear();
    Keys *current = nullptr;
    IniSyntax::LineCursor cursor(m_text);
    QByteArrayView line;
    qsizetype endLength = 0;
    const char *const base = m_text.constData();
    while (current ? cursor.next(&line, &endLength)
                   : cursor.nextHeaderCandidate(&line, &endLength)) {
        const IniSyntax::ParsedLine p = IniSyntax::parseLine(line);
        if (p.kind == IniSyntax::LineKind::Header) {
            // Only the first section of a name is ever read.
            const FoldedName name(p.name);
            current = nullptr;
            if (!m_sections.contains(name.bytes()))
                current = &m_sections[folded(p.name)];
        } else if (current && p.kind == IniSyntax::LineKind::Key) {
            const FoldedName name(p.name);
            if (!current->contains(name.bytes()))
                current->insert(folded(p.name), Span {p.value.data() - base, p.value.size()});
        }
    }
}

std::optional<QByteArrayView> IniContent::rawValue(QByteArrayView section, QByteArrayView key) const
{
    const auto s = m_sections.constFind(FoldedName(section).bytes());
    if (s == m_sections.cend())
        return std::nullopt;
    const auto k = s->constFind(FoldedName(key).bytes());
    if (k == s->cend())
        return std::nullopt;
    return QByteArrayView(m_text).sliced(k->start, k->length);
}

QByteArray IniContent::read(QByteArrayView section, QByteArrayView key,
                            const QByteArray &defaultValue) const
{
    const auto raw = rawValue(section, key);
    return raw ? IniSyntax::valueOf(*raw) : defaultValue;
}

bool IniContent::setValue(QByteArrayView section, QByteArrayView key, const QByteArray &value)
{
    // The value that is already there is found without taking the text apart line by line.
    const auto raw = rawValue(section, key);
    if (raw && IniSyntax::trimmed(*raw) == IniSyntax::trimmed(value))
        return false;
    IniDocument doc(m_bytes);
    if (!doc.setValue(section, key, value))
        return false;
    QByteArray after = doc.bytes();
    if (after == m_bytes)
        return false;
    m_bytes = std::move(after);
    buildIndex();
    return true;
}

bool IniContent::removeKey(QByteArrayView section, QByteArrayView key)
{
    // A grid rebuild deletes up to 256 keys that are mostly not there.
    if (!rawValue(section, key))
        return false;
    IniDocument doc(m_bytes);
    if (!doc.removeKey(section, key))
        return false;
    m_bytes = doc.bytes();
    buildIndex();
    return true;
}
