#include "Gbk.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QStringDecoder>
#include <QStringEncoder>
#endif

namespace Gbk {

namespace {

// Characters below 0x80 only: GBK writes them as ASCII, needing no converter.
bool isAscii(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Converting without a converter would give empty bytes, and those would be written as
// settings. Start-up refuses before that; anything that still gets here is a programming error.
void requireAvailable()
{
    if (!available())
        qFatal("%s", qPrintable(unavailableNotice()));
}

#ifdef Q_OS_WIN

constexpr UINT CodePage = 936;

bool validTrail(uchar c)
{
    return c >= 0x40 && c <= 0xFE && c != 0x7F;
}

// One character of at most two bytes, or nothing if the code page does not map it.
bool decodeOne(const char *bytes, int size, QString *out)
{
    wchar_t w[2];
    const int n = MultiByteToWideChar(CodePage, MB_ERR_INVALID_CHARS, bytes, size, w, 2);
    if (n <= 0)
        return false;
    out->append(QStringView(reinterpret_cast<const char16_t *>(w), n));
    return true;
}

// Byte by byte, for text that is not all GBK: a lead byte with a trail byte of the right range
// that maps to nothing is one U+FFFD; a lead byte without a trail byte is one U+FFFD and the
// byte after it is read on its own.
QString decodeMixed(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const uchar c = uchar(bytes[i]);
        if (c < 0x80) {
            out.append(QChar(c));
            ++i;
        } else if (IsDBCSLeadByteEx(CodePage, c)) {
            if (i + 1 < size && validTrail(uchar(bytes[i + 1]))) {
                if (!decodeOne(bytes.data() + i, 2, &out))
                    out.append(QChar::ReplacementCharacter);
                i += 2;
            } else {
                out.append(QChar::ReplacementCharacter);
                ++i;
            }
        } else {
            if (!decodeOne(bytes.data() + i, 1, &out))
                out.append(QChar::ReplacementCharacter);
            ++i;
        }
    }
    return out;
}

#endif

} // namespace

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; });
}

bool available()
{
#ifdef Q_OS_WIN
    return IsValidCodePage(CodePage);
#else
    static const bool found = QStringDecoder("GBK").isValid() && QStringEncoder("GBK").isValid();
    return found;
#endif
}

QString unavailableNotice()
{
    return QStringLiteral("Vantrelo: this build cannot convert GBK text (its Qt has no ICU "
                          "converter for it). Vantrelo does not start, so that no settings file "
                          "is written with lost text.");
}

void reportUnavailable()
{
    const QString notice = unavailableNotice();
    std::fprintf(stderr, "%s\n", qPrintable(notice));
#ifdef Q_OS_WIN
    // A GUI program has no console: standard error goes nowhere.
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t *>(notice.utf16()), L"Vantrelo",
                MB_OK | MB_ICONERROR);
#endif
}

#ifdef Q_OS_WIN

QString decode(QByteArrayView bytes)
{
    requireAvailable();
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    if (bytes.size() <= std::numeric_limits<int>::max()) {
        const int size = int(bytes.size());
        const int n
            = MultiByteToWideChar(CodePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
        if (n > 0) {
            QString out(n, Qt::Uninitialized);
            MultiByteToWideChar(CodePage, MB_ERR_INVALID_CHARS, bytes.data(), size,
                                reinterpret_cast<wchar_t *>(out.data()), n);
            return out;
        }
    }
    return decodeMixed(bytes);
}

// GBK holds no character outside the Basic Multilingual Plane. The code page would write
// such a character as two question marks, one per surrogate; ICU writes one. One it is.
static QString withoutSurrogatePairs(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.append(u'?');
            ++i;
        } else {
            out.append(text[i]);
        }
    }
    return out;
}

QByteArray encode(QStringView input)
{
    requireAvailable();
    if (isAscii(input))
        return input.toLatin1();
    const QString copy = withoutSurrogatePairs(input);
    const QStringView text = copy;
    QByteArray out;
    // In pieces an int can count; no surrogate pair is left to cut.
    constexpr qsizetype Piece = 1 << 20;
    for (qsizetype pos = 0; pos < text.size();) {
        const qsizetype length = qMin(Piece, text.size() - pos);
        const auto *w = reinterpret_cast<const wchar_t *>(text.utf16() + pos);
        // No best fit: a character the code page lacks becomes '?', never a look-alike.
        const int n = WideCharToMultiByte(CodePage, WC_NO_BEST_FIT_CHARS, w, int(length), nullptr,
                                          0, "?", nullptr);
        const qsizetype start = out.size();
        out.resize(start + n);
        WideCharToMultiByte(CodePage, WC_NO_BEST_FIT_CHARS, w, int(length), out.data() + start, n,
                            "?", nullptr);
        pos += length;
    }
    return out;
}

#else

// ICU keeps an unfinished sequence for the next call, so a lead byte or a high surrogate at
// the end would vanish. A line end after it finishes the sequence as U+FFFD or '?', and is
// taken off again.
QString decode(QByteArrayView bytes)
{
    requireAvailable();
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    QStringDecoder decoder("GBK");
    QString text = decoder(bytes.toByteArray() + '\n');
    text.chop(1);
    return text;
}

QByteArray encode(QStringView text)
{
    requireAvailable();
    if (isAscii(text))
        return text.toLatin1();
    QStringEncoder encoder("GBK");
    QByteArray bytes = encoder(text.toString() + u'\n');
    bytes.chop(1);
    return bytes;
}

#endif

} // namespace Gbk
