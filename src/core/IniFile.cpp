#include "IniFile.h"

#include "AppError.h"
#include "Gbk.h"
#include "IniDocument.h"
#include "IniSyntax.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <climits>
#include <optional>

namespace {

QByteArray nameBytes(const QString &name)
{
    return IniSyntax::trimmed(Gbk::encode(name)).toByteArray();
}

// A line break inside a value would end the line early and turn the rest into a line of its
// own, so the value is cut before it.
QByteArray storableValue(const QByteArray &value)
{
    qsizetype cut = value.size();
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == '\r' || value[i] == '\n') {
            cut = i;
            break;
        }
    }
    return IniSyntax::trimmedFront(QByteArrayView(value).first(cut)).toByteArray();
}

// The stored text after the '=' of a key, untrimmed, or nothing when the key is missing.
std::optional<QByteArrayView> findRawValue(QByteArrayView text, QByteArrayView section,
                                           QByteArrayView key)
{
    IniSyntax::LineCursor cursor(text);
    QByteArrayView line;
    qsizetype endLength = 0;
    bool inSection = false;
    // Outside the section only a header matters.
    while (inSection ? cursor.next(&line, &endLength)
                     : cursor.nextHeaderCandidate(&line, &endLength)) {
        // A header too short to hold "[section]" cannot open it.
        if (!inSection && line.size() < section.size() + 2)
            continue;
        const IniSyntax::ParsedLine p = IniSyntax::parseLine(line);
        if (p.kind == IniSyntax::LineKind::Header) {
            // Only the first section of a name is ever read.
            if (inSection)
                return std::nullopt;
            inSection = IniSyntax::namesMatch(p.name, section);
        } else if (inSection && p.kind == IniSyntax::LineKind::Key
                   && IniSyntax::namesMatch(p.name, key)) {
            return p.value;
        }
    }
    return std::nullopt;
}

} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
}

QByteArray IniFile::ReadString(const QString &section, const QString &key,
                               const QByteArray &defaultValue) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return defaultValue;
    const QByteArray text = IniDocument::gbkText(file.readAll());
    const auto raw = findRawValue(text, nameBytes(section), nameBytes(key));
    return raw ? IniSyntax::valueOf(*raw) : defaultValue;
}

// The full path in the system's own form, as the operator would type it.
static AppError refusedWrite(const QString &path)
{
    return AppError(
        Messages::unableToWrite(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
}

// The file as it is now; empty when it does not exist. A file that exists but cannot be read
// is refused rather than taken as empty, which would throw its contents away.
static QByteArray currentBytes(const QString &path, bool *exists)
{
    QFile file(path);
    *exists = file.exists();
    if (!*exists)
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw refusedWrite(path);
    return file.readAll();
}

static void replaceFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Unbuffered, so that a disk that is full refuses the bytes in write() itself. Buffered,
    // they would fail only in commit()'s flush, which Qt 6.4 does not count: the cut-short
    // copy would be renamed over the settings file and the write reported as done.
    const bool done = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        && file.write(bytes) == bytes.size() && file.error() == QFileDevice::NoError
        && file.commit();
    if (!done)
        throw refusedWrite(path);
}

void IniFile::WriteString(const QString &section, const QString &key, const QByteArray &value)
{
    bool exists = false;
    const QByteArray before = currentBytes(m_path, &exists);
    const QByteArray sectionName = nameBytes(section);
    const QByteArray keyName = nameBytes(key);
    const QByteArray stored = storableValue(value);
    // The value that is already there is found without taking the file apart line by line.
    const QByteArray text = IniDocument::gbkText(before);
    const auto raw = findRawValue(text, sectionName, keyName);
    if (raw && IniSyntax::trimmed(*raw) == IniSyntax::trimmed(stored))
        return;
    IniDocument doc(before);
    if (!doc.setValue(sectionName, keyName, stored))
        return;
    const QByteArray after = doc.bytes();
    if (exists && after == before)
        return;
    replaceFile(m_path, after);
}

void IniFile::DeleteKey(const QString &section, const QString &key)
{
    bool exists = false;
    const QByteArray before = currentBytes(m_path, &exists);
    const QByteArray sectionName = nameBytes(section);
    const QByteArray keyName = nameBytes(key);
    // A grid rebuild deletes up to 256 keys that are mostly not there.
    if (!exists || !findRawValue(IniDocument::gbkText(before), sectionName, keyName))
        return;
    IniDocument doc(before);
    if (doc.removeKey(sectionName, keyName))
        replaceFile(m_path, doc.bytes());
}

bool IniFile::parseInteger(const QByteArray &value, int *result)
{
    if (value.startsWith("0x") || value.startsWith("0X")) {
        // Hexadecimal takes up to 32 bits, read as the int with that bit pattern.
        const QByteArrayView digits = QByteArrayView(value).sliced(2);
        if (digits.isEmpty())
            return false;
        quint64 n = 0;
        for (const char c : digits) {
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            if (d < 0)
                return false;
            n = n * 16 + quint64(d);
            if (n > 0xFFFFFFFFu)
                return false;
        }
        *result = int(quint32(n));
        return true;
    }
    qsizetype i = 0;
    const bool negative = value.startsWith('-');
    if (negative || value.startsWith('+'))
        i = 1;
    if (i == value.size())
        return false;
    qint64 n = 0;
    for (; i < value.size(); ++i) {
        const char c = value[i];
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
        if (n > qint64(INT_MAX) + 1)
            return false;
    }
    if (negative)
        n = -n;
    if (n > INT_MAX || n < INT_MIN)
        return false;
    *result = int(n);
    return true;
}

int IniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    int n = 0;
    return parseInteger(ReadString(section, key, QByteArray()), &n) ? n : defaultValue;
}

void IniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QByteArray::number(value));
}

bool IniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    int n = 0;
    return parseInteger(ReadString(section, key, QByteArray()), &n) ? n != 0 : defaultValue;
}

void IniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
}
