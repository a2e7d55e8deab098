#pragma once

#include <QByteArray>
#include <QString>

// The text of a list file, whatever wrote it: UTF-8 with or without a
// byte-order mark, else the Windows-1252 of spreadsheets saved on Windows.
struct decoded_list
{
    enum class encoding { utf8, utf8_with_mark, windows_1252 };

    QString text;
    encoding found = encoding::utf8;
};

decoded_list decode_list(const QByteArray &bytes);

// Windows-1252 to text: Latin-1 but for the printable signs at 0x80-0x9F.
QString from_windows_1252(const QByteArray &bytes);
