/*
 * Builds the bytes of awkward settings and plan files in memory; writing them to disk is left to
 * the caller. ini() and utf16() both turn \n into CR LF before encoding, and allIntegers() passes
 * its text through ini(). The same arguments give the same bytes on every run.
 */
#include "HostileFiles.h"

#include "Gbk.h"

#include <QRandomGenerator>

namespace HostileFiles {

QByteArray ini(const QString &text)
{
    // The text must hold bare \n only: an existing CR LF would come out as CR CR LF.
    QString crlf = text;
    crlf.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return Gbk::encode(crlf);
}

QByteArray junk(int bytes, quint32 variant)
{
    QRandomGenerator random(variant);
    QByteArray out(bytes, '\0');
    for (char &c : out)
        c = char(random.bounded(256));
    // Sprinkle what a parser looks for, so the junk has headers, keys and line ends.
    const char *pieces[] = {"\r\n[", "]", "=", "\n", "\r", "[行列设置]", "行=", "\0"};
    for (int i = 0; i < bytes / 64; ++i) {
        const QByteArray piece = Gbk::encode(QString::fromUtf8(pieces[random.bounded(8)]));
        const int at = int(random.bounded(qMax(1, bytes - piece.size())));
        // Overwrites as many bytes as the piece has, so the total length stays as asked.
        out.replace(at, piece.size(), piece);
    }
    return out;
}

Files allIntegers(const QByteArray &value)
{
    const QString v = QString::fromLatin1(value);
    // arg() replaces every %1 at once. The text ends with a line end, so the section added for
    // Config starts on its own line.
    const QString profile = QStringLiteral("[行列设置]\n行=%1\n列=%1\n输入=%1\n切换间隔时间=%1\n"
                                           "[代码格式设置]\n输入位于=%1\n输出位于=%1\nHKV-Code=%1\n"
                                           "0为1=%1\n校验和=%1\n是否使用第三方控制协议=%1\n")
                                .arg(v);
    return {{QStringLiteral("Config"),
             ini(profile + QStringLiteral("[控制界面]\n活动界面=%1\n").arg(v))},
            {QStringLiteral("ConfigVGA"), ini(profile)}};
}

QByteArray utf16(const QString &text, bool bigEndian)
{
    QString crlf = text;
    crlf.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    QByteArray out = bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    for (const QChar c : crlf) {
        // 行 is U+884C: hi is 88 and lo is 4C, so little endian stores 4C 88.
        const char hi = char(c.unicode() >> 8);
        const char lo = char(c.unicode() & 0xFF);
        if (bigEndian)
            out.append(hi).append(lo);
        else
            out.append(lo).append(hi);
    }
    return out;
}

} // namespace HostileFiles
