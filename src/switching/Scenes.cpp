#include "Scenes.h"

#include "AppContext.h"
#include "AppError.h"
#include "Gbk.h"
#include "IniFile.h"
#include "LinkWatch.h"
#include "Links.h"
#include "MainView.h"
#include "OperationProgress.h"
#include "PaceClock.h"
#include "ProfileSettings.h"
#include "Prompts.h"
#include "SceneSettings.h"
#include "SettingsWatch.h"
#include "SwitchCommand.h"
#include "UiPause.h"

#include <algorithm>

namespace {
constexpr int Channels = 256; // a profile has at most 256 inputs and 256 outputs
}

Scenes::Scenes(AppContext &ctx)
    : m_ctx(ctx)
{
}

void Scenes::stop()
{
    m_stopRequested = true;
    // The stop comes from the recall's own pause (the click on its stop button): the pause
    // ends with it.
    UiPause::interrupt();
}

MatrixProfile &Scenes::profile(MatrixProfile::Kind kind) const
{
    return kind == MatrixProfile::Kind::HD ? m_ctx.hd : m_ctx.sd;
}

Scenes::Layout Scenes::layout(MatrixProfile::Kind kind) const
{
    Layout l;
    l.columns = toInt(Gbk::encode(m_ctx.view.columnsText(kind)));
    l.rows = toInt(Gbk::encode(m_ctx.view.rowsText(kind)));
    // The route record has 256 entries; a product beyond them (or a negative one) must not
    // make the loops run past it.
    l.outputs = int(std::clamp<qint64>(qint64(l.columns) * l.rows, 0, Channels));
    return l;
}

QByteArray Scenes::hdInputFor(const QByteArray &entry) const
{
    // A cleared name is a name too: the block switch stores it as the route entry, so an
    // empty entry goes back to the input that carries it.
    for (int n = 1; n <= Channels; ++n) {
        if (m_ctx.view.inputMenuCaption(n) == entry)
            return QByteArray::number(n);
    }
    return entry;
}

QList<Scenes::Route> Scenes::storedRoutes(const QString &section, int limit) const
{
    // A value cannot hold a line break, so this default never reads back from a file.
    static const QByteArray Absent("\n");
    QList<Route> routes;
    const IniFile::ReadTogether together(m_ctx.SaveIni);
    for (int n = 1; n <= Channels && routes.size() < limit; ++n) {
        const QByteArray entry = SceneSettings(m_ctx.SaveIni).entry(section, n, Absent);
        if (entry == Absent)
            break;
        routes.append({n, entry});
    }
    return routes;
}

void Scenes::save(MatrixProfile::Kind kind, const QString &section)
{
    const int count = layout(kind).outputs;
    const IniFile &profileFile
        = kind == MatrixProfile::Kind::HD ? m_ctx.ConfigVGAIni : m_ctx.ConfigIni;
    const IniFile::ReadTogether together(profileFile);
    const ProfileSettings file(profileFile);
    for (int n = 1; n <= count; ++n)
        SceneSettings(m_ctx.SaveIni).setEntry(section, n, file.routeEntry(n, "0"));
}

void Scenes::recall(MatrixProfile::Kind kind, const QString &section)
{
    const bool hd = kind == MatrixProfile::Kind::HD;
    const Layout dims = layout(kind);
    MatrixProfile &prof = profile(kind);
    IniFile &file = hd ? m_ctx.ConfigVGAIni : m_ctx.ConfigIni;

    // A link that fails is closed at once, often by its receive side during a pause, and
    // later commands would be dropped without a word: the recall ends there when no link is
    // left, as it does when its own write meets the failure (reported when it happened).
    const LinkWatch watch(m_ctx.links);
    // A route record that cannot be committed is reported when the commit fails; the recall
    // ends there, as it does when a write is refused at once.
    const SettingsWatch records(file);
    // Clicks and hot keys wait for the whole recall, not only for each pause.
    const UiPause::Hold hold;

    // Shown while the recall runs, and ended however it ends.
    m_stopRequested = false;
    struct Shown
    {
        OperationProgress *progress;
        int id;
        ~Shown()
        {
            if (progress)
                progress->end(id);
        }
    } shown {m_progress, m_progress ? m_progress->begin(dims.outputs, [this] { stop(); }) : 0};

    // The entry an output is restored from and the input it is sent as, read ahead of the
    // output's due time: reading them changes nothing, and the work left between the end of
    // a pause and the send is then the same small amount for every output.
    struct Ahead
    {
        QByteArray entry;
        QByteArray input;
    };
    const auto readAhead = [&](int n) {
        Ahead a;
        a.entry = SceneSettings(m_ctx.SaveIni).entry(section, n);
        a.input = hd ? hdInputFor(a.entry) : a.entry;
        return a;
    };
    Ahead ahead = dims.outputs > 0 ? readAhead(1) : Ahead();

    // Each output is due an interval after the one before, counted from the first output's
    // start: the settings write and the send come out of the pause instead of adding to it.
    PaceClock pace;
    for (int n = 1; n <= dims.outputs; ++n) {
        if (m_stopRequested) {
            m_ctx.view.appendLog(
                Gbk::encode(QStringLiteral("场景调用已停止：已调用%1/%2个输出，停于输出%3之后")
                                .arg(n - 1)
                                .arg(dims.outputs)
                                .arg(n - 1)));
            break;
        }
        watch.check();
        records.check();
        const Ahead step = std::move(ahead);
        ProfileSettings(file).setRouteEntry(n, step.entry);
        prof.RouteRecord[size_t(n - 1)] = step.entry;
        if (hd)
            m_ctx.view.updateCell(n - 1);

        // Read before the command goes out, so that a bad interval stops the recall with this
        // output restored but not sent, like a bad entry does.
        const int interval = toInt(Gbk::encode(m_ctx.view.intervalText(kind)));

        const SwitchCommand cmd = BuildSwitchCommand(prof, step.input, n);
        if (cmd.form == SwitchCommand::Form::None)
            m_ctx.prompts.message(cmd.error);
        else
            m_ctx.links.SendToLinks(cmd.bytes);

        if (m_progress)
            m_progress->advance(shown.id, n, dims.outputs);
        const PaceClock::Clock::time_point due = pace.next(interval);
        if (n < dims.outputs)
            ahead = readAhead(n + 1);
        // A stop ends the pause as well, so that the window is not held longer than it takes.
        if (!m_stopRequested)
            UiPause::waitUntil(due);
    }

    if (hd)
        m_ctx.view.RebuildGrid(dims.columns, dims.rows);
}
