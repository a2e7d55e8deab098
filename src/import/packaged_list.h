#pragma once

#include "import/list_reader.h"

#include <QCoreApplication>
#include <QString>

// A list kept inside a zip file: the first sheet of a spreadsheet
// (OpenDocument .ods, Office Open XML .xlsx), or a collection saved by
// Tellico (.tc, the file tellico.xml inside), whose loans come with their
// borrower and date. Read with libzip and Qt's XML stream reader.
class packaged_list
{
    Q_DECLARE_TR_FUNCTIONS(packaged_list)

public:
    // Whether the file's name says it is one of them.
    static bool handles(const QString &path);

    struct opened
    {
        list_table table;
        QString failure; // why nothing could be read, in the user's words
    };
    static opened read(const QString &path);
};
