#include "SettingsWriter.h"

#include "AppError.h"
#include "AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

// The full path in the system's own form, as the operator would type it.
QString refusedMessage(const QString &path)
{
    return Messages::unableToWrite(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

} // namespace

SettingsWriter::SettingsWriter(Reporter report)
    : m_report(std::move(report))
    , m_thread([this] { run(); })
{
}

SettingsWriter::~SettingsWriter()
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void SettingsWriter::report(const QString &message) const
{
    if (m_report)
        m_report(message);
}

std::shared_ptr<SettingsWriter::Channel> SettingsWriter::attach(const QString &path)
{
    auto channel = std::make_shared<Channel>();
    channel->path = path;
    std::lock_guard<std::mutex> guard(m_mutex);
    m_channels.push_back(channel);
    return channel;
}

void SettingsWriter::detach(const std::shared_ptr<Channel> &channel)
{
    // What it still holds is committed first: a store that goes away loses nothing.
    std::unique_lock<std::mutex> guard(m_mutex);
    channel->notify = nullptr;
    m_flushing = true;
    m_wake.notify_all();
    m_idle.wait(guard, [&] { return !channel->pending && !channel->inFlight; });
    m_flushing = false;
    m_channels.erase(std::remove(m_channels.begin(), m_channels.end(), channel), m_channels.end());
}

void SettingsWriter::submit(Channel &channel, QByteArray bytes, quint64 sequence,
                            const FileStamp &base)
{
    const Clock::time_point now = Clock::now();
    if (!channel.pending) {
        channel.pending = true;
        channel.base = base;
        // A short wait gathers a burst of writes into one commit; the spacing keeps a file to
        // one commit per MinSpacing. Both end well before MaxDelay.
        channel.due = std::max(now + Gather, channel.lastStart + MinSpacing);
    }
    channel.bytes = std::move(bytes);
    channel.sequence = sequence;
    m_wake.notify_all();
}

void SettingsWriter::flush()
{
    std::unique_lock<std::mutex> guard(m_mutex);
    m_flushing = true;
    m_wake.notify_all();
    m_idle.wait(guard, [&] {
        return std::none_of(m_channels.begin(), m_channels.end(),
                            [](const auto &c) { return c->pending || c->inFlight; });
    });
    m_flushing = false;
}

QStringList SettingsWriter::commitAll()
{
    flush();
    std::unique_lock<std::mutex> guard(m_mutex);
    QStringList failed;
    for (const auto &c : m_channels)
        for (Result &r : c->results)
            if (r.kind == Result::Kind::Failed && !r.reported) {
                failed << r.message;
                r.reported = true;
            }
    return failed;
}

void SettingsWriter::run()
{
    std::unique_lock<std::mutex> guard(m_mutex);
    for (;;) {
        std::shared_ptr<Channel> next;
        for (const auto &c : m_channels)
            if (c->pending && (!next || c->due < next->due))
                next = c;
        if (!next) {
            m_idle.notify_all();
            if (m_stopping)
                return;
            m_wake.wait(guard);
            continue;
        }
        if (!m_flushing && !m_stopping && Clock::now() < next->due) {
            m_wake.wait_until(guard, next->due);
            continue;
        }
        commit(next, guard);
    }
}

void SettingsWriter::commit(const std::shared_ptr<Channel> &channel,
                            std::unique_lock<std::mutex> &guard)
{
    Channel &c = *channel;
    const QByteArray bytes = c.bytes;
    const quint64 sequence = c.sequence;
    const FileStamp base = c.base;
    const QString path = c.path;
    c.pending = false;
    c.inFlight = true;
    c.lastStart = Clock::now();
    const FileStamp lastCommitted = c.lastCommitted;
    guard.unlock();

    Result result;
    result.sequence = sequence;
    // Another program changed the file since the store read it: the store reads it again and
    // applies its writes to that, instead of this text overwriting the other program's change.
    const FileStamp now = FileStamp::of(path);
    if (now != base && now != lastCommitted) {
        result.kind = Result::Kind::Conflict;
    } else {
        if (AtomicFile::replace(path, bytes)) {
            result.stamp = FileStamp::of(path);
            m_commits.fetch_add(1);
        } else {
            result.kind = Result::Kind::Failed;
            result.message = refusedMessage(path);
        }
    }

    guard.lock();
    c.inFlight = false;
    if (result.kind == Result::Kind::Committed)
        c.lastCommitted = result.stamp;
    if (result.kind == Result::Kind::Failed) {
        // Counted at once, so that an operation running on another thread ends at its next
        // step even before the store has heard of it.
        c.failures.fetch_add(1);
        // A later text of the same file would fail alike; the store rolls back to the disk.
        c.pending = false;
    }
    c.results.push_back(std::move(result));
    if (c.notify)
        c.notify();
    m_idle.notify_all();
}
