#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

// A settings file's text as lines, for one change. Lines that the change does not touch keep
// their bytes exactly, also in a file with a UTF-8 or UTF-16 byte-order mark: such a file
// keeps its mark and encoding, and only the changed lines are converted back into it.
class IniDocument final
{
public:
    enum class Encoding { Gbk, Utf8, Utf16LE, Utf16BE };

    // The document refers to the bytes of the lines it leaves alone: fileBytes must outlive it.
    explicit IniDocument(const QByteArray &fileBytes);

    // The whole file as GBK text, for reading.
    static QByteArray gbkText(const QByteArray &fileBytes);
    static Encoding encodingOf(QByteArrayView fileBytes);

    // Names are GBK without surrounding blanks, the value has no CR or LF. Both return
    // whether the text changed.
    bool setValue(QByteArrayView section, QByteArrayView key, const QByteArray &value);
    bool removeKey(QByteArrayView section, QByteArrayView key);

    QByteArray bytes() const;

private:
    struct Line
    {
        QByteArray text; // GBK, without its end
        QByteArray end; // the line end as it was, or empty for a last line without one
        QByteArray native; // the original bytes including the end, for a BOM file
        bool changed = false;
    };
    struct Location
    {
        qsizetype header = -1; // the section's header line
        qsizetype sectionEnd = -1; // one past its last line
        qsizetype key = -1; // the key's line
    };

    Location find(QByteArrayView section, QByteArrayView key) const;
    void ensureLineEnd(qsizetype index);
    void insertLine(qsizetype index, const QByteArray &text);
    QByteArray toNative(const QByteArray &gbk) const;

    Encoding m_encoding = Encoding::Gbk;
    QByteArray m_bom;
    std::vector<Line> m_lines;
};
