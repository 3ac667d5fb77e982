#include "IniFile.h"

#include "AppError.h"
#include "AtomicFile.h"
#include "Gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QSaveFile>

#include <algorithm>
#include <climits>

namespace {

// The full path in the system's own form, as the operator would type it.
AppError refusedWrite(const QString &path)
{
    return AppError(
        Messages::unableToWrite(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
}

void replaceFile(const QString &path, const QByteArray &bytes)
{
    if (!AtomicFile::replace(path, bytes))
        throw refusedWrite(path);
}

} // namespace

IniFile::IniFile(QString path, SettingsWriter *writer)
    : m_path(std::move(path))
    , m_writer(writer)
{
    if (!m_writer)
        return;
    m_context = std::make_unique<QObject>();
    m_channel = m_writer->attach(m_path);
    QObject *context = m_context.get();
    // Called by the writer's thread with its lock held; the store hears of it on its own.
    m_channel->notify = [this, context] {
        QMetaObject::invokeMethod(
            context,
            [this] {
                refresh();
                reportFailure();
            },
            Qt::QueuedConnection);
    };
}

IniFile::~IniFile()
{
    if (m_writer)
        m_writer->detach(m_channel);
}

quint64 IniFile::failureCount() const
{
    return m_channel ? m_channel->failures.load() : 0;
}

void IniFile::reload() const
{
    m_stamp = FileStamp::of(m_path);
    m_loaded = true;
    QFile file(m_path);
    const bool opened = m_stamp.exists && file.open(QIODevice::ReadOnly);
    m_unreadable = m_stamp.exists && !opened;
    m_content = IniContent(opened ? file.readAll() : QByteArray());
}

void IniFile::refresh() const
{
    if (!m_writer) {
        if (!m_loaded || FileStamp::of(m_path) != m_stamp)
            reload();
        return;
    }
    std::vector<SettingsWriter::Result> results;
    FileStamp now;
    bool inFlight = false;
    {
        const auto lock = m_writer->lock();
        results.swap(m_channel->results);
        inFlight = m_channel->inFlight;
        // Taken under the lock: no commit of ours can be half done while it is looked at.
        if (!inFlight)
            now = FileStamp::of(m_path);
    }
    bool conflict = false;
    for (const SettingsWriter::Result &r : results) {
        switch (r.kind) {
        case SettingsWriter::Result::Kind::Committed:
            m_stamp = r.stamp;
            m_uncommitted.erase(
                std::remove_if(m_uncommitted.begin(), m_uncommitted.end(),
                               [&](const Change &c) { return c.sequence <= r.sequence; }),
                m_uncommitted.end());
            break;
        case SettingsWriter::Result::Kind::Failed:
            // The document goes back to what is on disk; nothing of it is taken as saved.
            m_uncommitted.clear();
            {
                const auto lock = m_writer->lock();
                m_channel->pending = false;
            }
            if (!r.reported && m_unreported.isEmpty())
                m_unreported = r.message;
            m_loaded = false;
            break;
        case SettingsWriter::Result::Kind::Conflict:
            conflict = true;
            break;
        }
    }
    if (!m_loaded) {
        reload();
        return;
    }
    if (inFlight || (!conflict && now == m_stamp))
        return;
    // Another program changed the file: read it again and put the writes not yet committed
    // on top of it, as each of them would have been applied to the file it found.
    reload();
    for (const Change &c : m_uncommitted) {
        if (c.remove)
            m_content.removeKey(c.section, c.key);
        else
            m_content.setValue(c.section, c.key, c.value);
    }
    if (!m_uncommitted.empty()) {
        const auto lock = m_writer->lock();
        m_writer->submit(*m_channel, m_content.bytes(), m_sequence, m_stamp);
    }
}

void IniFile::reportFailure()
{
    if (m_unreported.isEmpty() || m_reporting)
        return;
    // Writes stay refused while the report is shown: its own event loop may carry out the
    // next step of the operation that wrote, which must end there and not write again.
    const QString message = m_unreported;
    m_reporting = true;
    m_writer->report(message);
    m_reporting = false;
    m_unreported.clear();
}

void IniFile::beforeWrite()
{
    refresh();
    if (!m_unreported.isEmpty())
        throw WriteRefused(m_unreported);
    // A file that exists but cannot be read is refused rather than taken as empty, which
    // would throw its contents away.
    if (m_unreadable)
        throw refusedWrite(m_path);
}

void IniFile::changed(Change change)
{
    if (!m_writer) {
        try {
            replaceFile(m_path, m_content.bytes());
        } catch (const AppError &) {
            reload();
            throw;
        }
        m_stamp = FileStamp::of(m_path);
        return;
    }
    change.sequence = ++m_sequence;
    m_uncommitted.push_back(std::move(change));
    const auto lock = m_writer->lock();
    m_writer->submit(*m_channel, m_content.bytes(), m_sequence, m_stamp);
}

IniFile::ReadTogether::ReadTogether(const IniFile &file)
    : m_file(file)
{
    // Counted only once the check is done, so that a check that throws leaves no scope open.
    if (m_file.m_readsTogether == 0)
        m_file.refresh();
    ++m_file.m_readsTogether;
}

IniFile::ReadTogether::~ReadTogether()
{
    --m_file.m_readsTogether;
}

QByteArray IniFile::ReadString(const QString &section, const QString &key,
                               const QByteArray &defaultValue) const
{
    if (m_readsTogether == 0)
        refresh();
    return m_content.read(IniContent::nameBytes(section), IniContent::nameBytes(key), defaultValue);
}

void IniFile::WriteString(const QString &section, const QString &key, const QByteArray &value)
{
    beforeWrite();
    Change change;
    change.section = IniContent::nameBytes(section);
    change.key = IniContent::nameBytes(key);
    change.value = IniContent::storableValue(value);
    if (m_content.setValue(change.section, change.key, change.value))
        changed(std::move(change));
}

void IniFile::DeleteKey(const QString &section, const QString &key)
{
    beforeWrite();
    Change change;
    change.remove = true;
    change.section = IniContent::nameBytes(section);
    change.key = IniContent::nameBytes(key);
    if (m_content.removeKey(change.section, change.key))
        changed(std::move(change));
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
