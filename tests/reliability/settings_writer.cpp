// Writes the settings of WriterPlan round after round, for ever, until it is killed. It goes
// on from the round after the last one Config records as finished.
#include "IniFile.h"
#include "WriterPlan.h"

#include <QDir>
#include <QHash>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <settings folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QHash<QString, IniFile *> files;
    for (const QString &name :
         {QStringLiteral("Config"), QStringLiteral("ConfigVGA"), QStringLiteral("Save")})
        files.insert(name, new IniFile(folder.filePath(name)));

    IniFile &config = *files.value(QStringLiteral("Config"));
    const QList<WriterPlan::Entry> plan = WriterPlan::writes();
    for (int round = config.ReadInteger(WriterPlan::RoundSection, WriterPlan::RoundKey, 0) + 1;;
         ++round) {
        for (int i = 0; i < plan.size(); ++i)
            files.value(plan[i].file)
                ->WriteString(plan[i].section, plan[i].key, WriterPlan::valueFor(round, i));
        IniFile &toggle = *files.value(WriterPlan::ToggleFile);
        if (round % 2 == 0)
            toggle.WriteString(WriterPlan::ToggleSection, WriterPlan::ToggleKey, "1");
        else
            toggle.DeleteKey(WriterPlan::ToggleSection, WriterPlan::ToggleKey);
        config.WriteInteger(WriterPlan::RoundSection, WriterPlan::RoundKey, round);
    }
}
