// Random plan texts through the plan's line split, the start check and the compiler, in the
// default and the template mode. A refused number (AppError) is an ordinary outcome; a crash,
// a sanitizer report or a table of the wrong shape is a fault.

#include "AppError.h"
#include "MatrixProfile.h"
#include "PatrolPlan.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The table grows with steps × lines; beyond a few kilobytes only memory use grows.
    if (size < 2 || size > 2048)
        return 0;
    const uint8_t hdBits = data[0];
    const uint8_t sdBits = data[1];
    const QByteArray text(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    const QList<QByteArray> lines = PatrolPlan::splitLines(text);
    check(PatrolPlan::splitLines(PatrolPlan::joinLines(lines)) == lines);
    const bool refused = !PatrolPlan::problem(lines).isEmpty();
    qint64 steps = 0;
    for (const QByteArray &l : lines)
        steps = std::max<qint64>(steps, 1 + l.count(','));
    check(refused
          == (lines.isEmpty()
              || std::any_of(lines.begin(), lines.end(),
                             [](const QByteArray &l) { return !l.contains('>'); })
              || steps * lines.size() > PatrolPlan::MaxCommands));

    MatrixProfile hd(MatrixProfile::Kind::HD);
    MatrixProfile sd(MatrixProfile::Kind::SD);
    setUp(hd, hdBits);
    setUp(sd, sdBits);

    for (const bool templateMode : {false, true}) {
        try {
            const PatrolTable t
                = CompilePatrolPlan({lines, "V", templateMode}, hd, sd, [](const QString &) {});
            check(t.PatrolLineCount == lines.size());
            check(t.entries.size() == t.PatrolStepCount + 1);
            for (const auto &row : t.entries)
                check(row.size() == t.PatrolLineCount + 1);
        } catch (const AppError &) {
            check(templateMode);
        }
    }
    return 0;
}
