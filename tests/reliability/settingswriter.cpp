// Writes the settings of WriterPlan round after round, for ever, until it is killed. It goes
// on from the round after the last one Config records as finished. With --behind the files
// are committed by a SettingsWriter, as the program commits them.
#include "SettingsWriter.h"
#include "IniFile.h"
#include "WriterPlan.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char **argv)
{
    const bool behind = argc == 3 && std::strcmp(argv[1], "--behind") == 0;
    if (argc != 2 && !behind) {
        std::fprintf(stderr, "usage: %s [--behind] <settings folder>\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[argc - 1]));
    std::unique_ptr<SettingsWriter> writer;
    if (behind)
        writer = std::make_unique<SettingsWriter>(
            [](const QString &message) { std::fprintf(stderr, "%s\n", qPrintable(message)); });
    QHash<QString, IniFile *> files;
    for (const QString &name :
         {QStringLiteral("Config"), QStringLiteral("ConfigVGA"), QStringLiteral("Save")})
        files.insert(name, new IniFile(folder.filePath(name), writer.get()));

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
        if (behind)
            QCoreApplication::processEvents();
    }
}
