#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QVector>

// The text of a list file, whatever wrote it: UTF-8 with or without a
// byte-order mark, UTF-16 with its mark (a spreadsheet's "Unicode text"),
// or the Windows-1252 of spreadsheets saved on Windows, decided line by
// line. A file that is not text at all is said as such and gives no text.
struct decoded_list
{
    enum class encoding { utf8, utf8_with_mark, windows_1252, utf16_le, utf16_be };

    QString text;
    encoding found = encoding::utf8;
    // Lines of a UTF-8 file that are not UTF-8, read as Windows-1252: a
    // line pasted from another program. Empty when the whole file is one.
    QVector<int> windows_1252_lines;
    // What the file is when it is no text ("a spreadsheet", "an image"...),
    // in the user's words; empty for text.
    QString not_text;

    bool is_text() const { return not_text.isEmpty(); }
};

decoded_list decode_list(const QByteArray &bytes);

// What a file that is not text is, from its first bytes and the names it
// holds: empty when it looks like text.
QString kind_of_binary(const QByteArray &bytes);

// Windows-1252 to text: Latin-1 but for the printable signs at 0x80-0x9F.
QString from_windows_1252(const QByteArray &bytes);

class list_decoding
{
    Q_DECLARE_TR_FUNCTIONS(list_decoding)
    friend QString kind_of_binary(const QByteArray &bytes);
};
