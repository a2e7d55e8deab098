/*
 * Turns a zip file that holds a spreadsheet or a Tellico collection into a list_table of plain
 * text rows, without deciding what its columns mean. packaged_list::read opens the archive,
 * chooses the format by the suffix and the parts inside, unpacks the parts it needs whole into
 * memory and hands them to read_ods, read_xlsx or read_tellico. Each of these goes through its XML
 * once, front to back, and adds its rows with add_row. The helpers that collect an element's text
 * expect the reader on its start tag and leave it on its end tag, which the loops over sibling
 * elements rely on.
 */
#include "packaged_list.h"

#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QXmlStreamReader>

#include <zip.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// The most a list's parts may take once unpacked: a list of titles is far
// smaller; a file that claims more is not read.
constexpr zip_uint64_t largest_part = 256 * 1024 * 1024;
// A sheet's empty rows and columns may be written as one repeated element
// that stands for a million: only repeats with content are unfolded.
constexpr int largest_repeat = 1000;

// zip_discard closes the archive without writing anything back, which fits one opened with
// ZIP_RDONLY. A null handle from a failed zip_open never reaches it, since unique_ptr calls its
// deleter only for a non-null pointer.
struct zip_closer
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using zip_handle = std::unique_ptr<zip_t, zip_closer>;

// Lets part() return early from a failed read and still close the entry. The entry closes before
// its archive, whose handle is held by the caller.
struct zip_file_closer
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

// One file of the archive, whole; none when it is missing or damaged.
std::optional<QByteArray> part(zip_t *archive, const QString &name)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    const QByteArray encoded = name.toUtf8();
    // The valid bits tell which fields libzip filled in, so the size counts only when
    // ZIP_STAT_SIZE is set. The limit is checked before the buffer is allocated, because the size
    // is only what the archive declares.
    if (zip_stat(archive, encoded.constData(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)
        || stat.size > largest_part)
        return std::nullopt;
    std::unique_ptr<zip_file_t, zip_file_closer> file(zip_fopen(archive, encoded.constData(), 0));
    if (!file)
        return std::nullopt;
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    qsizetype read = 0;
    // zip_fread may give fewer bytes than asked for, so each turn goes on where the last one
    // stopped. Zero (the data ends before the declared size) and -1 (an error) both give up the
    // part, as the rest of the buffer was never initialised. A part of size 0 skips the loop and
    // comes back as an empty array, not as nullopt.
    while (read < bytes.size()) {
        const zip_int64_t got = zip_fread(file.get(), bytes.data() + read, zip_uint64_t(bytes.size() - read));
        if (got <= 0)
            return std::nullopt;
        read += qsizetype(got);
    }
    return bytes;
}

// Compares the name without its namespace prefix, so "id" finds r:id. The result is a view, to be
// used before the reader moves on, as the callers do; a missing attribute gives an empty one,
// which toInt turns into 0.
QStringView attribute(const QXmlStreamReader &xml, QLatin1StringView name)
{
    for (const QXmlStreamAttribute &a : xml.attributes()) {
        if (a.name() == name)
            return a.value();
    }
    return {};
}

// A missing, unreadable, zero or negative count means that the element stands once.
int repeat_of(const QXmlStreamReader &xml, QLatin1StringView name)
{
    const int count = attribute(xml, name).toInt();
    return count > 1 ? count : 1;
}

// Empty cells at the end are dropped, so rows of one table may differ in length: "A", "", "DVD",
// "" is kept as three cells, the inner empty one holding its column in place. The line is both
// first and last line, because a sheet's row is one row even when a cell holds line breaks.
void add_row(list_table &table, int line, QStringList cells)
{
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    list_row row;
    row.line = row.last_line = line;
    row.cells = std::move(cells);
    table.rows.append(std::move(row));
}

// The text of the element that begins here, to its end. `opened` is told
// of each element inside it and adds what it stands for to the text;
// an element it answers false for is left out with what it holds.
QString element_text(QXmlStreamReader &xml, const std::function<bool(QString &text)> &opened)
{
    QString text;
    // Counts the open elements, starting with the one the reader stands on. skipCurrentElement
    // also reads the end tag of a refused element, so that element must not be counted, or the
    // loop would run on past the cell. atEnd is true after a parse error too, so damaged XML ends
    // the loop.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (!opened(text)) {
                xml.skipCurrentElement();
                break;
            }
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            text += xml.text();
            break;
        default:
            break;
        }
    }
    return text;
}

// The text of an OpenDocument cell: its paragraphs on lines of their own,
// its coded blanks and tabs as blanks. Notes attached to the cell are left.
QString ods_cell_text(QXmlStreamReader &xml)
{
    // Kept outside the lambda, which runs once for each element inside the cell. Only the second
    // and later paragraphs put a line break before their text, so a cell of one paragraph gets
    // none.
    int paragraphs = 0;
    return element_text(xml, [&xml, &paragraphs](QString &text) {
        if (xml.name() == QLatin1String("annotation"))
            return false;
        if (xml.name() == QLatin1String("p") && paragraphs++ > 0)
            text += QLatin1Char('\n');
        else if (xml.name() == QLatin1String("s"))
            text += QString(repeat_of(xml, QLatin1StringView("c")), QLatin1Char(' '));
        else if (xml.name() == QLatin1String("tab"))
            text += QLatin1Char('\t');
        else if (xml.name() == QLatin1String("line-break"))
            text += QLatin1Char('\n');
        return true;
    });
}

// The first table of an OpenDocument spreadsheet's content.xml.
list_table read_ods(const QByteArray &content)
{
    list_table table;
    table.separator = QChar();
    QXmlStreamReader xml(content);
    int line = 0;
    bool in_table = false;
    while (!xml.atEnd()) {
        xml.readNext();
        // Leaves at the end of the first table, so the rows of later sheets are never read.
        if (xml.isEndElement() && xml.name() == QLatin1String("table") && in_table)
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("table")) {
            in_table = true;
            continue;
        }
        // Every start tag inside the table is looked at, not only its direct children, so rows
        // wrapped in a header or group element are found as well.
        if (!in_table || xml.name() != QLatin1String("table-row"))
            continue;
        const int rows = repeat_of(xml, QLatin1StringView("number-rows-repeated"));
        QStringList cells;
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("table-cell") && xml.name() != QLatin1String("covered-table-cell")) {
                xml.skipCurrentElement();
                continue;
            }
            const int repeat = repeat_of(xml, QLatin1StringView("number-columns-repeated"));
            const QString text = ods_cell_text(xml);
            // A long run of empty cells is the empty rest of the row.
            if (text.isEmpty() && repeat > largest_repeat)
                continue;
            for (int i = 0; i < std::min(repeat, largest_repeat); ++i)
                cells << text;
        }
        const bool empty = std::all_of(cells.cbegin(), cells.cend(), [](const QString &c) { return c.isEmpty(); });
        if (empty) {
            line += rows;
            continue;
        }
        for (int i = 0; i < std::min(rows, largest_repeat); ++i)
            add_row(table, ++line, cells);
    }
    table.last_line = line;
    return table;
}

// The column of an Office Open XML cell reference ("C12" is 2).
int column_of(QStringView reference)
{
    // The letters are digits from 1 to 26 with no zero, hence the 1 taken off at the end: "AA5"
    // gives 1, then 1 * 26 + 1 = 27, so column 26. A reference without letters gives -1, as does
    // one past column 16384, and that early return keeps a long run of letters from overflowing
    // the int.
    int column = 0;
    for (const QChar c : reference) {
        if (!c.isLetter())
            break;
        column = column * 26 + (c.toUpper().unicode() - 'A' + 1);
        if (column > 16384)
            return -1;
    }
    return column - 1;
}

// Every text of the element that begins here, to its end, but phonetic
// guides.
QString inner_text(QXmlStreamReader &xml)
{
    // Adds nothing of its own to the text, so a string that its formatting splits into several
    // runs is joined as it stands.
    return element_text(xml, [&xml](QString &) { return xml.name() != QLatin1String("rPh"); });
}

// A string's position is the index the cells refer to it by, so an element without text still adds
// an empty string; leaving it out would shift all the later ones.
QStringList shared_strings(const QByteArray &bytes)
{
    QStringList strings;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
            strings << inner_text(xml);
    }
    return strings;
}

// The part that holds the workbook's first sheet.
QString first_sheet_part(zip_t *archive)
{
    const std::optional<QByteArray> workbook = part(archive, QStringLiteral("xl/workbook.xml"));
    const std::optional<QByteArray> relations = part(archive, QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!workbook || !relations)
        return QString();
    // A sheet's part may have any name, so it is found through its relationship: the first sheet's
    // r:id, say "rId3", is looked up among the Relationship elements, whose Target names the part.
    QString id;
    QXmlStreamReader book(*workbook);
    while (!book.atEnd() && id.isEmpty()) {
        if (book.readNext() == QXmlStreamReader::StartElement && book.name() == QLatin1String("sheet"))
            id = attribute(book, QLatin1StringView("id")).toString();
    }
    QXmlStreamReader links(*relations);
    while (!links.atEnd()) {
        if (links.readNext() != QXmlStreamReader::StartElement || links.name() != QLatin1String("Relationship")
            || attribute(links, QLatin1StringView("Id")) != id)
            continue;
        // A target with a leading slash counts from the root of the archive, others from xl/:
        // "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" lead to the same part.
        const QString target = attribute(links, QLatin1StringView("Target")).toString();
        return target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
    }
    return QString();
}

list_table read_xlsx(const QByteArray &sheet, const QStringList &strings)
{
    list_table table;
    table.separator = QChar();
    QXmlStreamReader xml(sheet);
    int next_line = 1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("row"))
            continue;
        const int numbered = attribute(xml, QLatin1StringView("r")).toInt();
        const int line = numbered > 0 ? numbered : next_line;
        next_line = line + 1;
        QStringList cells;
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("c")) {
                xml.skipCurrentElement();
                continue;
            }
            const int column = column_of(attribute(xml, QLatin1StringView("r")));
            const QString type = attribute(xml, QLatin1StringView("t")).toString();
            QString value;
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("v"))
                    value = xml.readElementText();
                else if (xml.name() == QLatin1String("is"))
                    value = inner_text(xml);
                else
                    xml.skipCurrentElement();
            }
            // Such a cell holds an index into the shared strings instead of its text. An index
            // past their end gives an empty text.
            if (type == QLatin1String("s"))
                value = strings.value(value.toInt());
            // Empty cells may be left out as well, so the reference decides the column and the gap
            // is filled: after one cell, "D2" is column 3 and two empty cells go in before it.
            // Without a usable reference the cell follows the last one. Columns from
            // largest_repeat on are dropped, which bounds the filling.
            const int at = column >= 0 ? column : int(cells.size());
            if (at >= largest_repeat)
                continue;
            while (cells.size() < at)
                cells << QString();
            if (cells.size() == at)
                cells << value;
            else
                cells[at] = value;
        }
        if (std::any_of(cells.cbegin(), cells.cend(), [](const QString &c) { return !c.isEmpty(); }))
            add_row(table, line, cells);
        table.last_line = line;
    }
    return table;
}

// A Tellico collection: one row per entry with its title and medium, and
// the borrower and day of its loan when it is lent.
list_table read_tellico(const QByteArray &bytes)
{
    struct entry
    {
        QString title;
        QString medium;
    };
    struct loan
    {
        QString borrower;
        QString day;
    };
    // Entries and loans are gathered apart and joined by id once the file is read, so either may
    // come first in it.
    QMap<int, entry> entries; // by their order in the file
    QHash<QString, int> order; // an entry's id to its order
    QHash<QString, loan> loans; // by the entry's id
    QXmlStreamReader xml(bytes);
    QString borrower;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("entry")) {
            const QString id = attribute(xml, QLatin1StringView("id")).toString();
            entry e;
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("title"))
                    e.title = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                else if (xml.name() == QLatin1String("medium"))
                    e.medium = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                else
                    xml.skipCurrentElement();
            }
            // Both inserts take the position from entries.size(), so order must be filled before
            // entries grows. An id that comes twice keeps its last position.
            order.insert(id, int(entries.size()));
            entries.insert(int(entries.size()), e);
        } else if (xml.name() == QLatin1String("borrower")) {
            // Remembered for the loan elements that follow, which name the entry but not the
            // person.
            borrower = attribute(xml, QLatin1StringView("name")).toString();
        } else if (xml.name() == QLatin1String("loan")) {
            loans.insert(attribute(xml, QLatin1StringView("entryRef")).toString(),
                         {borrower, attribute(xml, QLatin1StringView("loanDate")).toString()});
        }
    }
    list_table table;
    table.separator = QChar();
    int line = 1;
    add_row(table, line,
            {QStringLiteral("Title"), QStringLiteral("Medium"), QStringLiteral("Lent"), QStringLiteral("Borrower"),
             QStringLiteral("Loan date")});
    // Turns order round, from position to id, so that the rows can be written in the order of the
    // file while their loans are looked up by id.
    QVector<QString> ids(entries.size());
    for (auto i = order.cbegin(); i != order.cend(); ++i)
        ids[i.value()] = i.key();
    for (auto e = entries.cbegin(); e != entries.cend(); ++e) {
        const auto lent = loans.constFind(ids[e.key()]);
        const bool is_lent = lent != loans.cend();
        add_row(table, ++line,
                {e->title, e->medium, is_lent ? QStringLiteral("yes") : QStringLiteral("no"),
                 is_lent ? lent->borrower : QString(), is_lent ? lent->day : QString()});
    }
    table.last_line = line;
    return table;
}

} // namespace

// Looks at the name alone and ignores case, so "Films.ODS" is accepted; whether the content fits
// shows only in read().
bool packaged_list::handles(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("ods") || suffix == QLatin1String("xlsx") || suffix == QLatin1String("tc");
}

packaged_list::opened packaged_list::read(const QString &path)
{
    opened result;
    int error = 0;
    zip_handle archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
    if (!archive) {
        result.failure = tr("It is not a zip file, as spreadsheets and Tellico collections are.");
        return result;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    // A collection is recognised by its content under another suffix too, while a .tc file without
    // tellico.xml fails here and is not tried as a spreadsheet.
    if (suffix == QLatin1String("tc") || zip_name_locate(archive.get(), "tellico.xml", 0) >= 0) {
        const std::optional<QByteArray> collection = part(archive.get(), QStringLiteral("tellico.xml"));
        if (collection)
            result.table = read_tellico(*collection);
        else
            result.failure = tr("It holds no Tellico collection (tellico.xml).");
        return result;
    }
    // From here the parts decide, not the suffix: content.xml means OpenDocument, and anything
    // else is tried as Office Open XML.
    if (const std::optional<QByteArray> content = part(archive.get(), QStringLiteral("content.xml"))) {
        result.table = read_ods(*content);
        return result;
    }
    const QString sheet_part = first_sheet_part(archive.get());
    const std::optional<QByteArray> sheet = sheet_part.isEmpty() ? std::nullopt : part(archive.get(), sheet_part);
    if (!sheet) {
        result.failure = tr("Its first sheet cannot be read: save it as CSV and import that file.");
        return result;
    }
    // This part is optional: a workbook may keep its texts in the cells themselves, and then an
    // empty list serves.
    const std::optional<QByteArray> strings = part(archive.get(), QStringLiteral("xl/sharedStrings.xml"));
    result.table = read_xlsx(*sheet, strings ? shared_strings(*strings) : QStringList());
    return result;
}
