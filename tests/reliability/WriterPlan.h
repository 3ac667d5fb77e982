#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What the settings writer writes, shared by the writer and the test that kills it. Round r
// writes every entry of writes() in order with valueFor(r, ...), then sets the toggle key when
// r is even and deletes it when r is odd, and last stores r as the finished round in Config.
namespace WriterPlan {

struct Entry
{
    QString file; // Config, ConfigVGA or Save
    QString section;
    QString key;
};

QList<Entry> writes();
// Varies in length from round to round, so a torn file would show; part of it is GBK text.
QByteArray valueFor(int round, int index);

inline const QString ToggleFile = QStringLiteral("ConfigVGA");
inline const QString ToggleSection = QStringLiteral("开关");
inline const QString ToggleKey = QStringLiteral("偶数轮");
inline const QString RoundSection = QStringLiteral("进度");
inline const QString RoundKey = QStringLiteral("完成轮次");

} // namespace WriterPlan
