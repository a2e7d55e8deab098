#include "list_decoding.h"

#include <QStringDecoder>

#include <algorithm>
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
const QByteArray utf16_le_mark("\xFF\xFE");
const QByteArray utf16_be_mark("\xFE\xFF");

// How much of a file is looked at to tell text from anything else.
constexpr qsizetype sniffed_size = 64 * 1024;

bool is_utf8(QByteArrayView bytes)
{
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return true;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    Q_UNUSED(text);
    return !utf8.hasError();
}

// Control bytes no list holds: NUL and the like, not tab, line ends, form
// feed or the end-of-file mark of old editors.
bool is_binary_byte(unsigned char byte)
{
    return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f' && byte != 0x1A;
}

QString from_utf16(const QByteArray &bytes, QStringDecoder::Encoding encoding)
{
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    return decoder(QByteArrayView(bytes).sliced(2));
}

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

QString kind_of_binary(const QByteArray &bytes)
{
    const auto starts
        = [&bytes](const char *mark, qsizetype size) { return bytes.startsWith(QByteArrayView(mark, size)); };
    if (starts("PK\x03\x04", 4)) {
        // The names inside a zip tell a spreadsheet or a document.
        if (bytes.contains("application/vnd.oasis.opendocument.spreadsheet") || bytes.contains("xl/workbook.xml"))
            return list_decoding::tr("a spreadsheet");
        if (bytes.contains("application/vnd.oasis.opendocument.text") || bytes.contains("word/document.xml"))
            return list_decoding::tr("a text document");
        if (bytes.contains("tellico.xml"))
            return list_decoding::tr("a Tellico collection");
        return list_decoding::tr("an archive (zip)");
    }
    if (starts("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return list_decoding::tr("a spreadsheet or document of older Office versions");
    if (starts("\x1F\x8B", 2) || starts("7z\xBC\xAF\x27\x1C", 6) || starts("Rar!", 4) || starts("BZh", 3)
        || starts("\xFD"
                  "7zXZ",
                  5))
        return list_decoding::tr("an archive");
    if (starts("\x89PNG", 4) || starts("\xFF\xD8\xFF", 3) || starts("GIF87a", 6) || starts("GIF89a", 6)
        || (starts("RIFF", 4) && bytes.mid(8, 4) == "WEBP"))
        return list_decoding::tr("an image");
    if (starts("%PDF", 4))
        return list_decoding::tr("a PDF document");
    if (starts("SQLite format 3", 16))
        return list_decoding::tr("a database");
    const QByteArrayView head = QByteArrayView(bytes).first(std::min(bytes.size(), sniffed_size));
    const auto binary
        = std::count_if(head.begin(), head.end(), [](char c) { return is_binary_byte(static_cast<unsigned char>(c)); });
    // A NUL never stands in text; a few other control bytes may.
    if (head.contains('\0') || binary * 10 > head.size())
        return list_decoding::tr("not text");
    return QString();
}

decoded_list decode_list(const QByteArray &bytes)
{
    decoded_list list;
    if (bytes.startsWith(utf16_le_mark) || bytes.startsWith(utf16_be_mark)) {
        const bool little = bytes.startsWith(utf16_le_mark);
        list.found = little ? decoded_list::encoding::utf16_le : decoded_list::encoding::utf16_be;
        list.text = from_utf16(bytes, little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        // Text has no NUL; a NUL left after decoding is a file that only
        // began as UTF-16.
        if (list.text.contains(QChar(0))) {
            list.text.clear();
            list.not_text = list_decoding::tr("not text");
        }
        return list;
    }
    list.not_text = kind_of_binary(bytes);
    if (!list.is_text())
        return list;
    QByteArrayView rest(bytes);
    if (bytes.startsWith(utf8_mark)) {
        list.found = decoded_list::encoding::utf8_with_mark;
        rest = rest.sliced(utf8_mark.size());
    }
    {
        // Most lists are UTF-8 through: decoded once.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8(rest);
        if (!utf8.hasError()) {
            list.text = std::move(text);
            return list;
        }
    }
    // Line by line: a line that is UTF-8 is read as such, any other as the
    // Windows code page, where a byte above 0x7F stands alone for é.
    QVector<int> fallback;
    int utf8_lines = 0; // lines beyond ASCII that are UTF-8
    QString text;
    text.reserve(rest.size());
    int line = 1;
    while (!rest.isEmpty()) {
        qsizetype end = rest.indexOf('\n');
        end = end < 0 ? rest.size() : end + 1;
        const QByteArrayView piece = rest.first(end);
        const bool ascii
            = std::all_of(piece.begin(), piece.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ascii) {
            text += QLatin1StringView(piece);
        } else if (is_utf8(piece)) {
            text += QString::fromUtf8(piece);
            ++utf8_lines;
        } else {
            text += from_windows_1252(piece.toByteArray());
            fallback.append(line);
        }
        rest = rest.sliced(end);
        ++line;
    }
    list.text = std::move(text);
    if (utf8_lines == 0 && list.found == decoded_list::encoding::utf8)
        list.found = decoded_list::encoding::windows_1252; // the whole file is Windows text
    else
        list.windows_1252_lines = std::move(fallback);
    return list;
}
