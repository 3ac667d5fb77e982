#include "Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

// Qt resolves "GBK" through ICU. A byte pair that is not GBK decodes to U+FFFD; a character
// GBK cannot hold encodes as '?', as the Windows code page does. A Qt built without that name
// may still know GB18030, a superset that encodes every GBK character the same way.
namespace Gbk {

template<typename Converter> static Converter converter()
{
    Converter gbk("GBK");
    return gbk.isValid() ? std::move(gbk) : Converter("GB18030");
}

QStringDecoder decoder()
{
    return converter<QStringDecoder>();
}

QStringEncoder encoder()
{
    return converter<QStringEncoder>();
}

QString decode(const QByteArray &bytes)
{
    QStringDecoder d = decoder();
    return d.decode(bytes);
}

QByteArray encode(const QString &text)
{
    QStringEncoder e = encoder();
    return e.encode(text);
}

} // namespace Gbk
