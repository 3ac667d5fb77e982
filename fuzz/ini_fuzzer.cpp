// Random settings files and random reads, writes and deletes on them. The input starts with
// a two-byte little-endian length n, then n bytes of file content; the rest is a script of
// operations. After each write the key reads back what was written and every other key reads
// as before; after each delete every other key reads as before; every read agrees with a plain
// line-by-line reading of the text. A violation aborts.
//
// The script runs on the parsed text in memory, which is what the store serves reads from.
// One input in 32 also runs it through the stores on a real file, written at once and
// committed behind the caller, whose files must end up holding the same bytes. Which inputs
// is decided by a hash of the whole input, not by one of its bytes: the fuzzer favours the
// inputs that reach the file code, and their mutants would otherwise all take the slow path.

#include "AppError.h"
#include "Gbk.h"
#include "IniContent.h"
#include "IniDocument.h"
#include "IniFile.h"
#include "IniSyntax.h"
#include "SettingsWriter.h"

#include <QByteArray>
#include <QDir>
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
    QByteArray bytes = {}; // as looked for: GBK, without surrounding blanks
};

std::vector<Name> withBytes(std::vector<Name> names)
{
    for (Name &n : names)
        n.bytes = IniSyntax::trimmed(Gbk::encode(n.text)).toByteArray();
    return names;
}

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
    qsizetype lead = 0;
    while (lead < value.size() && isBlank(value[lead]))
        ++lead;
    value.remove(0, lead);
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
// (an index of first sections and keys, headers looked for directly) must give the same answer.
// The lines are parsed once for all the names asked for.
std::vector<QByteArray> plainReadAll(const QByteArray &fileBytes, const std::vector<Name> &sections,
                                     const std::vector<Name> &keys, const QByteArray &defaultValue)
{
    const QByteArray text = IniDocument::gbkText(fileBytes);
    std::vector<IniSyntax::ParsedLine> lines;
    IniSyntax::LineCursor cursor(text);
    QByteArrayView line;
    qsizetype endLength = 0;
    while (cursor.next(&line, &endLength))
        lines.push_back(IniSyntax::parseLine(line));
    std::vector<QByteArray> values;
    for (const Name &s : sections) {
        // The lines of the first section of that name: from its header to the next header.
        size_t first = lines.size();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == IniSyntax::LineKind::Header
                && IniSyntax::namesMatch(lines[i].name, s.bytes)) {
                first = i + 1;
                break;
            }
        size_t end = first;
        while (end < lines.size() && lines[end].kind != IniSyntax::LineKind::Header)
            ++end;
        for (const Name &k : keys) {
            QByteArray value = defaultValue;
            for (size_t i = first; i < end; ++i)
                if (lines[i].kind == IniSyntax::LineKind::Key
                    && IniSyntax::namesMatch(lines[i].name, k.bytes)) {
                    value = IniSyntax::valueOf(lines[i].value);
                    break;
                }
            values.push_back(std::move(value));
        }
    }
    return values;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const char *data, size_t size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        violation("cannot write into the temporary folder");
    f.write(data, qint64(size));
}

// FNV-1a.
uint32_t inputHash(const uint8_t *data, size_t size)
{
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 16777619u;
    return h;
}

struct Step
{
    int op; // 0 read, 1 write, 2 delete
    const Name *section;
    const Name *key;
    QByteArray value;
};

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
    // On tmpfs where there is one: the file runs sync every commit.
    static QTemporaryDir dir(QFile::exists(QStringLiteral("/dev/shm"))
                                 ? QStringLiteral("/dev/shm/ini_fuzzer-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/ini_fuzzer-XXXXXX"));
    static const std::vector<Name> sections = withBytes(sectionNames());
    static const std::vector<Name> keys = withBytes(keyNames());
    if (size < 2 || !dir.isValid())
        return 0;
    const size_t contentSize = std::min<size_t>(size - 2, size_t(data[0] | (data[1] << 8)));
    const QByteArray start(reinterpret_cast<const char *>(data + 2), qsizetype(contentSize));
    const bool unicodeFile = start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF")
        || start.startsWith("\xEF\xBB\xBF");
    Script script(data + 2 + contentSize, size - 2 - contentSize);
    std::vector<Step> steps;
    for (int n = 0; !script.atEnd() && n < 16; ++n) {
        Step step;
        step.op = script.byte() % 3;
        step.section = &sections[script.byte() % sections.size()];
        step.key = &keys[script.byte() % keys.size()];
        if (step.op == 1)
            step.value = script.value();
        steps.push_back(std::move(step));
    }

    IniContent content(start);
    const auto snapshot = [&] {
        const std::vector<QByteArray> plain
            = plainReadAll(content.bytes(), sections, keys, "\x01missing");
        std::vector<QByteArray> all;
        for (const Name &s : sections)
            for (const Name &k : keys) {
                all.push_back(content.read(s.bytes, k.bytes, "\x01missing"));
                if (all.back() != plain[all.size() - 1])
                    violation("the reader disagrees with a plain line-by-line reading");
            }
        return all;
    };

    std::vector<QByteArray> before = snapshot();
    for (const Step &step : steps) {
        const QByteArray &section = step.section->bytes;
        const QByteArray &key = step.key->bytes;
        if (step.op == 0) {
            content.read(section, key, {});
            continue;
        }
        if (step.op == 1)
            content.setValue(section, key, IniContent::storableValue(step.value));
        else
            content.removeKey(section, key);
        const std::vector<QByteArray> after = snapshot();
        // A BOM file holds Unicode, so only text that is valid GBK comes back as sent.
        const bool checkValue
            = step.op == 1 && (!unicodeFile || Gbk::encode(Gbk::decode(step.value)) == step.value);
        const QByteArray expected = checkValue ? expectedRead(step.value) : QByteArray();
        size_t i = 0;
        for (const Name &s : sections)
            for (const Name &k : keys) {
                const bool target = s.group == step.section->group && k.group == step.key->group;
                if (!target && after[i] != before[i])
                    violation("another key changed");
                if (target && checkValue && after[i] != expected)
                    violation("the written value does not read back");
                ++i;
            }
        before = after;
    }

    if (inputHash(data, size) % 32 != 0)
        return 0;
    // The same script through the stores on real files: each must leave the bytes the text in
    // memory ended with, and read what it holds.
    const QString atOnce = dir.filePath(QStringLiteral("Config"));
    const QString behind = dir.filePath(QStringLiteral("ConfigVGA"));
    writeFile(atOnce, start.constData(), size_t(start.size()));
    writeFile(behind, start.constData(), size_t(start.size()));
    {
        // One writer thread for the whole run, as the program has one.
        static SettingsWriter writer;
        IniFile direct(atOnce);
        IniFile committed(behind, &writer);
        for (const Step &step : steps) {
            for (IniFile *ini : {&direct, &committed}) {
                try {
                    if (step.op == 0)
                        ini->ReadInteger(step.section->text, step.key->text, 0);
                    else if (step.op == 1)
                        ini->WriteString(step.section->text, step.key->text, step.value);
                    else
                        ini->DeleteKey(step.section->text, step.key->text);
                } catch (const AppError &) {
                    violation("a write into a temporary folder was refused");
                }
            }
        }
        if (!writer.commitAll().isEmpty())
            violation("a commit into a temporary folder failed");
        for (const Name &s : sections)
            for (const Name &k : keys)
                if (committed.ReadString(s.text, k.text, "\x01missing")
                    != content.read(s.bytes, k.bytes, "\x01missing"))
                    violation("the store reads otherwise than the text it holds");
    }
    if (fileBytes(atOnce) != content.bytes())
        violation("the store written at once holds other bytes");
    if (fileBytes(behind) != content.bytes())
        violation("the store committed behind holds other bytes");
    return 0;
}
