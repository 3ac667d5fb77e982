#include "Scenes.h"

#include "AppContext.h"
#include "AppError.h"
#include "Gbk.h"
#include "IniFile.h"
#include "LinkWatch.h"
#include "Links.h"
#include "MainView.h"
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

void Scenes::save(MatrixProfile::Kind kind, const QString &section)
{
    const int count = layout(kind).outputs;
    const ProfileSettings file(kind == MatrixProfile::Kind::HD ? m_ctx.ConfigVGAIni
                                                               : m_ctx.ConfigIni);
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

    // Each output is due an interval after the one before, counted from the recall's start:
    // the settings write and the send come out of the pause instead of adding to it.
    PaceClock pace;
    for (int n = 1; n <= dims.outputs; ++n) {
        watch.check();
        records.check();
        const QByteArray entry = SceneSettings(m_ctx.SaveIni).entry(section, n);
        ProfileSettings(file).setRouteEntry(n, entry);
        prof.RouteRecord[size_t(n - 1)] = entry;
        if (hd)
            m_ctx.view.updateCell(n - 1);

        // Read before the command goes out, so that a bad interval stops the recall with this
        // output restored but not sent, like a bad entry does.
        const int interval = toInt(Gbk::encode(m_ctx.view.intervalText(kind)));

        const QByteArray input = hd ? hdInputFor(entry) : entry;
        const SwitchCommand cmd = BuildSwitchCommand(prof, input, n);
        if (cmd.form == SwitchCommand::Form::None)
            m_ctx.prompts.message(cmd.error);
        else
            m_ctx.links.SendToLinks(cmd.bytes);

        UiPause::waitUntil(pace.next(interval));
    }

    if (hd)
        m_ctx.view.RebuildGrid(dims.columns, dims.rows);
}
