#pragma once

#include "FileStamp.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The one thread that commits settings files behind the UI. A store hands it the whole new
// text of its file; the thread writes it to a temporary file in the same folder, syncs it to
// the disk and renames it over the file, so the file on disk is always either as it was or as
// after some commit. Writes that come close together are coalesced: a file is committed at
// most once per `MinSpacing`, and never later than `MaxDelay` after its first pending write
// (unless the commit before it is still on its way to the disk).
class SettingsWriter final
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds Gather {10};
    static constexpr std::chrono::milliseconds MinSpacing {50};
    static constexpr std::chrono::milliseconds MaxDelay {100};

    // `report` shows the message of a commit that failed; it is called on the thread of the
    // store that wrote, once per failure.
    using Reporter = std::function<void(const QString &message)>;
    explicit SettingsWriter(Reporter report = {});
    // Commits whatever is still pending, then ends the thread.
    ~SettingsWriter();
    SettingsWriter(const SettingsWriter &) = delete;
    SettingsWriter &operator=(const SettingsWriter &) = delete;

    // Commits everything pending now and returns when it is on disk: the messages of the
    // commits that failed, which are then not reported again.
    QStringList commitAll();
    // The same, leaving the failures to be reported by their stores as usual.
    void flush();

    void report(const QString &message) const;
    // Commits made so far (the rename done), for tests and measurements.
    quint64 commits() const { return m_commits.load(); }

    // One file's side of the hand-over, shared with its store. Guarded by the writer's mutex.
    struct Result
    {
        enum class Kind { Committed, Failed, Conflict } kind = Kind::Committed;
        quint64 sequence = 0;
        QString message;
        FileStamp stamp;
        bool reported = false;
    };
    struct Channel
    {
        QString path;
        bool pending = false;
        QByteArray bytes; // the text to commit, once pending
        quint64 sequence = 0; // of the last write it holds
        FileStamp base; // the disk file it was made from
        Clock::time_point due;
        Clock::time_point lastStart;
        bool inFlight = false;
        FileStamp lastCommitted; // stamp of the file our last commit left
        std::vector<Result> results;
        std::atomic<quint64> failures {0};
        std::function<void()> notify; // tells the store that results are waiting
    };

    std::shared_ptr<Channel> attach(const QString &path);
    void detach(const std::shared_ptr<Channel> &channel);
    // Hands over the new text of a file; called by its store with the writer's lock held
    // through lock().
    void submit(Channel &channel, QByteArray bytes, quint64 sequence, const FileStamp &base);
    std::unique_lock<std::mutex> lock() const { return std::unique_lock<std::mutex>(m_mutex); }

private:
    void run();
    void commit(const std::shared_ptr<Channel> &channel, std::unique_lock<std::mutex> &lock);

    Reporter m_report;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::vector<std::shared_ptr<Channel>> m_channels;
    std::atomic<quint64> m_commits {0};
    bool m_flushing = false;
    bool m_stopping = false;
    std::thread m_thread;
};
