#include "list_decoding.h"

#include <QStringDecoder>

#include <array>

namespace {

// The signs Windows-1252 puts where Latin-1 has control codes; the five
// codes it leaves unassigned keep their Latin-1 value.
constexpr std::array<char16_t, 32> windows_1252_high {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

const QByteArray utf8_mark("\xEF\xBB\xBF");

} // namespace

QString from_windows_1252(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        *out++ = code >= 0x80 && code < 0xA0 ? QChar(windows_1252_high[code - 0x80]) : QChar(code);
    }
    return text;
}

decoded_list decode_list(const QByteArray &bytes)
{
    decoded_list list;
    if (bytes.startsWith(utf8_mark)) {
        list.found = decoded_list::encoding::utf8_with_mark;
        list.text = QString::fromUtf8(bytes.mid(utf8_mark.size()));
        return list;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError()) {
        list.text = std::move(text);
        return list;
    }
    // Not UTF-8: a byte above 0x7F alone, as the Windows code page writes é.
    list.found = decoded_list::encoding::windows_1252;
    list.text = from_windows_1252(bytes);
    return list;
}
