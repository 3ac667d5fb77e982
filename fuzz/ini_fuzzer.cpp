// Random settings files and random reads, writes and deletes on them. The input starts with
// a two-byte little-endian length n, then n bytes of file content; the rest is a script of
// operations. After each write the key reads back what was written and every other key reads
// as before; after each delete every other key reads as before; every read agrees with a plain
// line-by-line reading of the file. A violation aborts.

#include "AppError.h"
#include "Gbk.h"
#include "IniDocument.h"
#include "IniFile.h"
#include "IniSyntax.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Name
{
    QString text;
    int group; // names of one group match each other
};

// Names that must match (case, blanks) and names that must not (a GBK trail byte that looks
// like a letter). None holds '=', brackets or a line break: the program never writes such names.
std::vector<Name> sectionNames()
{
    return {{QStringLiteral("a"), 0},        {QStringLiteral("A"), 0},
            {QStringLiteral(" a "), 0},      {QStringLiteral("b"), 1},
            {QStringLiteral("行列设置"), 2}, {Gbk::decode("\xB0\x41"), 3},
            {Gbk::decode("\xB0\x61"), 4}};
}

std::vector<Name> keyNames()
{
    return {{QStringLiteral("k"), 0},
            {QStringLiteral("K"), 0},
            {QStringLiteral("\tk"), 0},
            {QStringLiteral("j"), 1},
            {QString(), 2},
            {QStringLiteral("输出1"), 3},
            {QStringLiteral("StrCode1"), 4},
            {Gbk::decode("x\xB0\x41"), 5},
            {Gbk::decode("x\xB0\x61"), 6}};
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool isLead(char c)
{
    return static_cast<unsigned char>(c) >= 0x81 && static_cast<unsigned char>(c) <= 0xFE;
}

// What a read must give back after writing `value`.
QByteArray expectedRead(QByteArray value)
{
    for (qsizetype i = 0; i < value.size(); ++i)
        if (value[i] == '\r' || value[i] == '\n') {
            value.truncate(i);
            break;
        }
    while (!value.isEmpty() && isBlank(value.front()))
        value.remove(0, 1);
    while (!value.isEmpty() && isBlank(value.back()))
        value.chop(1);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    if (value.size() > 2047) {
        qsizetype end = 0;
        for (qsizetype unit; end < value.size(); end += unit) {
            unit = (isLead(value[end]) && end + 1 < value.size()) ? 2 : 1;
            if (end + unit > 2047)
                break;
        }
        value.truncate(end);
    }
    return value;
}

[[noreturn]] void violation(const char *what)
{
    std::fprintf(stderr, "ini_fuzzer: %s\n", what);
    std::abort();
}

// The reading rule in its plainest form, every line parsed in turn: the reader's shortcuts
// (headers looked for directly, short headers passed over) must give the same answer.
QByteArray plainRead(const QString &path, const QString &section, const QString &key,
                     const QByteArray &defaultValue)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return defaultValue;
    const QByteArray text = IniDocument::gbkText(f.readAll());
    const QByteArray sectionName = IniSyntax::trimmed(Gbk::encode(section)).toByteArray();
    const QByteArray keyName = IniSyntax::trimmed(Gbk::encode(key)).toByteArray();
    IniSyntax::LineCursor cursor(text);
    QByteArrayView line;
    qsizetype endLength = 0;
    bool inSection = false;
    while (cursor.next(&line, &endLength)) {
        const IniSyntax::ParsedLine p = IniSyntax::parseLine(line);
        if (p.kind == IniSyntax::LineKind::Header) {
            if (inSection)
                break;
            inSection = IniSyntax::namesMatch(p.name, sectionName);
        } else if (inSection && p.kind == IniSyntax::LineKind::Key
                   && IniSyntax::namesMatch(p.name, keyName)) {
            return IniSyntax::valueOf(p.value);
        }
    }
    return defaultValue;
}

class Script
{
public:
    Script(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    bool atEnd() const { return m_pos >= m_size; }
    uint8_t byte() { return atEnd() ? 0 : m_data[m_pos++]; }
    QByteArray value()
    {
        const uint8_t code = byte();
        // A few long values reach the 2047-byte cut.
        const size_t length = code >= 0xF0 ? 2000 + size_t(code - 0xF0) * 10 : code;
        QByteArray v;
        const size_t available = m_size - m_pos;
        for (size_t i = 0; i < length; ++i)
            v += available == 0 ? 'x' : char(m_data[m_pos + (i % available)]);
        m_pos += std::min(length, available);
        return v;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const std::vector<Name> sections = sectionNames();
    static const std::vector<Name> keys = keyNames();
    if (size < 2 || !dir.isValid())
        return 0;
    const size_t contentSize = std::min<size_t>(size - 2, size_t(data[0] | (data[1] << 8)));
    const QString path = dir.filePath(QStringLiteral("Config"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data + 2), qint64(contentSize));
    }
    const QByteArray head(reinterpret_cast<const char *>(data + 2),
                          qsizetype(std::min<size_t>(contentSize, 3)));
    const bool unicodeFile = head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")
        || head.startsWith("\xEF\xBB\xBF");
    IniFile ini(path);
    Script script(data + 2 + contentSize, size - 2 - contentSize);

    const auto snapshot = [&] {
        std::vector<QByteArray> all;
        for (const Name &s : sections)
            for (const Name &k : keys) {
                all.push_back(ini.ReadString(s.text, k.text, "\x01missing"));
                if (all.back() != plainRead(path, s.text, k.text, "\x01missing"))
                    violation("the reader disagrees with a plain line-by-line reading");
            }
        return all;
    };

    for (int steps = 0; !script.atEnd() && steps < 64; ++steps) {
        const int op = script.byte() % 3;
        const Name &section = sections[script.byte() % sections.size()];
        const Name &key = keys[script.byte() % keys.size()];
        if (op == 0) {
            ini.ReadString(section.text, key.text, {});
            ini.ReadInteger(section.text, key.text, 0);
            continue;
        }
        const QByteArray value = op == 1 ? script.value() : QByteArray();
        const std::vector<QByteArray> before = snapshot();
        try {
            if (op == 1)
                ini.WriteString(section.text, key.text, value);
            else
                ini.DeleteKey(section.text, key.text);
        } catch (const AppError &) {
            violation("a write into a temporary folder was refused");
        }
        const std::vector<QByteArray> after = snapshot();
        size_t i = 0;
        for (const Name &s : sections)
            for (const Name &k : keys) {
                const bool target = s.group == section.group && k.group == key.group;
                if (!target && after[i] != before[i])
                    violation("another key changed");
                // A BOM file holds Unicode, so only text that is valid GBK comes back as sent.
                const bool roundTrips = !unicodeFile || Gbk::encode(Gbk::decode(value)) == value;
                if (target && op == 1 && roundTrips && after[i] != expectedRead(value))
                    violation("the written value does not read back");
                ++i;
            }
    }
    return 0;
}
