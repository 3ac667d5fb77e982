#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <optional>

// The text of one settings file held in memory: its bytes, the GBK text that reads look at,
// and an index of the first section of each name and the first key of each name in it, so
// that a read is a lookup instead of a pass over the file. Changes go through IniDocument,
// line by line, exactly as a change of the file on disk would.
class IniContent final
{
public:
    IniContent() = default;
    explicit IniContent(QByteArray fileBytes);

    const QByteArray &bytes() const { return m_bytes; }

    // Section and key names as they are looked for: GBK, without surrounding blanks.
    static QByteArray nameBytes(const QString &name);
    // What a write stores: cut before a line break, without leading blanks.
    static QByteArray storableValue(const QByteArray &value);

    // The stored text after the '=' of a key, untrimmed, or nothing when the key is missing.
    std::optional<QByteArrayView> rawValue(QByteArrayView section, QByteArrayView key) const;
    QByteArray read(QByteArrayView section, QByteArrayView key,
                    const QByteArray &defaultValue) const;

    // Both return whether the bytes changed. The value has been through storableValue().
    bool setValue(QByteArrayView section, QByteArrayView key, const QByteArray &value);
    bool removeKey(QByteArrayView section, QByteArrayView key);

private:
    struct Span
    {
        qsizetype start = 0;
        qsizetype length = 0;
    };
    using Keys = QHash<QByteArray, Span>;

    void buildIndex();

    QByteArray m_bytes;
    QByteArray m_text; // GBK
    QHash<QByteArray, Keys> m_sections; // by folded name; only the first of each name
};
