// Random plan files through the plan text's lines and edits, the start check and the compiler, in
// the default and the template mode. A refused number (AppError) is an ordinary outcome; a crash,
// a sanitizer report or a table of the wrong shape is a fault.

#include "AppError.h"
#include "MatrixProfile.h"
#include "PatrolPlan.h"
#include "PlanText.h"

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void setUp(MatrixProfile &p, uint8_t bits)
{
    static const char *const forms[] = {"0F", "3135", "0f", ""};
    p.StrCodes = {};
    p.StrCodes[0] = "F2";
    p.StrCodes[6] = "01";
    p.InputPos = 1 + bits % 10;
    p.OutputPos = 1 + (bits / 10) % 10;
    p.Conv15 = forms[(bits >> 2) & 3];
    p.ZeroIsOne = bits & 1;
    p.UseChecksum = bits & 2;
}

// A fresh text of the same characters has the same lines: the line index kept across edits
// agrees with one built from scratch.
void checkLines(const PlanText &plan)
{
    const PlanText fresh(plan.text());
    check(fresh.textLineCount() == plan.textLineCount());
    check(fresh.planLineCount() == plan.planLineCount());
    qsizetype start = 0;
    for (int i = 0; i < plan.textLineCount(); ++i) {
        check(plan.lineStart(i) == start);
        check(plan.line(i) == fresh.line(i));
        check(plan.lineAt(start) == i);
        start += plan.lineLength(i) + 1;
    }
    check(start == plan.size() + 1);
    check(plan.lineLength(plan.longestLine()) == fresh.lineLength(fresh.longestLine()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The table grows with steps × lines; beyond a few kilobytes only memory use grows.
    if (size < 4 || size > 2048)
        return 0;
    const uint8_t hdBits = data[0];
    const uint8_t sdBits = data[1];
    const uint8_t editAt = data[2];
    const uint8_t editLength = data[3];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 4), qsizetype(size - 4));

    const PlanText plan = PlanText::fromFileBytes(bytes);
    checkLines(plan);
    // Saving and loading again gives the same plan.
    check(PlanText::fromFileBytes(plan.fileBytes()).fileBytes() == plan.fileBytes());

    // An edit in the middle (the second half of the input replacing part of the first) keeps
    // the line index right.
    PlanText edited = plan;
    const qsizetype pos = plan.size() ? editAt % (plan.size() + 1) : 0;
    edited.replace(pos, std::min<qsizetype>(editLength % 16, plan.size() - pos),
                   plan.mid(plan.size() / 2, editLength % 8));
    checkLines(edited);

    QList<QString> lines;
    for (int i = 0; i < plan.planLineCount(); ++i)
        lines << plan.line(i);
    const bool refused = !PatrolPlan::problem(plan).isEmpty();
    qint64 steps = 0;
    for (const QString &l : lines)
        steps = std::max<qint64>(steps, 1 + l.count(QLatin1Char(',')));
    check(refused
          == (lines.isEmpty()
              || std::any_of(lines.begin(), lines.end(),
                             [](const QString &l) { return !l.contains(QLatin1Char('>')); })
              || steps * lines.size() > PatrolPlan::MaxCommands));

    MatrixProfile hd(MatrixProfile::Kind::HD);
    MatrixProfile sd(MatrixProfile::Kind::SD);
    setUp(hd, hdBits);
    setUp(sd, sdBits);

    for (const bool templateMode : {false, true}) {
        try {
            const PatrolTable t
                = CompilePatrolPlan({plan, "V", templateMode}, hd, sd, [](const QString &) {});
            check(t.PatrolLineCount == lines.size());
            for (int l = 1; l <= t.PatrolStepCount; ++l) {
                for (int i = 1; i <= t.PatrolLineCount; ++i)
                    (void)t.entry(l, i);
            }
            check(t.entry(0, 1).isEmpty() && t.entry(t.PatrolStepCount + 1, 1).isEmpty());
            check(t.entry(1, 0).isEmpty() && t.entry(1, t.PatrolLineCount + 1).isEmpty());
        } catch (const AppError &) {
            check(templateMode);
        }
    }
    return 0;
}
