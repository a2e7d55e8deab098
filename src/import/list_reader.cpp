#include "list_reader.h"

#include "common/constants.h"
#include "store/title_keys.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <map>

namespace {

// The add form's limit on a typed title.
constexpr int title_limit = 100;
// Lines looked at to find the separator and the columns.
constexpr int sample_size = 200;
// The longest part of a cell a message quotes.
constexpr int shown_length = 80;

// Splits the text into rows of cells. A cell that begins with a double
// quote runs to the quote that closes it, over separators and line breaks;
// two quotes inside stand for one. Without a separator every line is one
// cell, quotes and all. Stops after `limit` rows (0: none).
list_table split_rows(QStringView text, QChar separator, int limit)
{
    list_table table;
    table.separator = separator;
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = text.size();
    const bool quoting = !separator.isNull();
    const auto line_end = [&text, n](qsizetype at) {
        return text[at] == u'\n' || (text[at] == u'\r' && !(at + 1 < n && text[at + 1] == u'\n'));
    };
    while (i < n && (limit == 0 || table.rows.size() < limit)) {
        list_row current;
        current.line = line;
        QString field;
        bool end_of_row = false;
        while (!end_of_row) {
            field = QString();
            if (quoting && i < n && text[i] == u'"') {
                const int opened = line;
                ++i;
                bool closed = false;
                while (i < n) {
                    const QChar c = text[i];
                    if (c == u'"') {
                        if (i + 1 < n && text[i + 1] == u'"') {
                            field += c;
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    if (line_end(i))
                        ++line;
                    field += c;
                    ++i;
                }
                if (!closed) {
                    table.unclosed = opened;
                    current.unclosed = true;
                }
            }
            // Unquoted text, or what follows a closing quote, up to the next
            // separator or line end.
            const qsizetype start = i;
            while (i < n && (!quoting || text[i] != separator) && text[i] != u'\n' && text[i] != u'\r')
                ++i;
            if (field.isEmpty()) {
                current.cells.append(text.mid(start, i - start).toString());
            } else {
                field += text.mid(start, i - start);
                current.cells.append(field);
            }
            if (quoting && i < n && text[i] == separator) {
                ++i;
                continue;
            }
            current.last_line = line;
            if (i < n && text[i] == u'\r')
                ++i;
            if (i < n && text[i] == u'\n')
                ++i;
            ++line;
            end_of_row = true;
        }
        table.rows.append(std::move(current));
    }
    // The text's own count of lines: a quote left open runs to its end.
    table.last_line = int(text.count(u'\n')) + (text.endsWith(u'\n') || text.isEmpty() ? 0 : 1);
    return table;
}

// A line of a list of one column that a spreadsheet wrote in quotes, every
// quote inside doubled: the title inside. Any other line is the title as
// it is, quotes included.
QString unquoted_line(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.size() < 2 || !trimmed.startsWith(QLatin1Char('"')) || !trimmed.endsWith(QLatin1Char('"')))
        return line;
    const QString inside = trimmed.mid(1, trimmed.size() - 2);
    QString title;
    for (qsizetype i = 0; i < inside.size(); ++i) {
        if (inside[i] == u'"') {
            if (i + 1 >= inside.size() || inside[i + 1] != u'"')
                return line;
            ++i;
        }
        title += inside[i];
    }
    return title;
}

// A column name or a cell, as compared with known words: small letters
// without accents, single blanks, no colon at the end.
QString folded_word(const QString &text)
{
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    QString word;
    if (ascii) {
        word = text.toLower();
    } else {
        const QString decomposed = text.normalized(QString::NormalizationForm_D);
        word.reserve(decomposed.size());
        for (const QChar c : decomposed) {
            if (c.category() != QChar::Mark_NonSpacing)
                word += c.toLower();
        }
    }
    word = word.simplified();
    while (word.endsWith(QLatin1Char(':')) || word.endsWith(QLatin1Char('?')))
        word.chop(1);
    return word.trimmed();
}

// What a header names. `other` is a column known never to hold the titles
// (a date, a year, a rating, a web address); it makes the line a header.
enum class column_kind { none, type, title, lent, borrower, lent_on, other };

struct header_name
{
    column_kind kind;
    int rank; // among names of one kind, the lower wins
};

header_name header_kind(const QString &name)
{
    using k = column_kind;
    static const std::map<QString, header_name> names {
        {QStringLiteral("medium"), {k::type, 0}},
        {QStringLiteral("type"), {k::type, 0}},
        {QStringLiteral("disc"), {k::type, 0}},
        {QStringLiteral("disc type"), {k::type, 0}},
        {QStringLiteral("type of disc"), {k::type, 0}},
        {QStringLiteral("media"), {k::type, 0}},
        {QStringLiteral("support"), {k::type, 0}},
        {QStringLiteral("disque"), {k::type, 0}},
        {QStringLiteral("type de disque"), {k::type, 0}},
        {QStringLiteral("type de support"), {k::type, 0}},
        {QStringLiteral("format"), {k::type, 1}}, // often the video standard: only when it holds disc types
        {QStringLiteral("title"), {k::title, 0}},
        {QStringLiteral("movie"), {k::title, 0}},
        {QStringLiteral("movie title"), {k::title, 0}},
        {QStringLiteral("film"), {k::title, 0}},
        {QStringLiteral("film title"), {k::title, 0}},
        {QStringLiteral("titre"), {k::title, 0}},
        {QStringLiteral("titre du film"), {k::title, 0}},
        {QStringLiteral("name"), {k::title, 1}},
        {QStringLiteral("nom"), {k::title, 1}},
        {QStringLiteral("original title"), {k::title, 2}},
        {QStringLiteral("titre original"), {k::title, 2}},
        {QStringLiteral("lent"), {k::lent, 0}},
        {QStringLiteral("on loan"), {k::lent, 0}},
        {QStringLiteral("loaned"), {k::lent, 0}},
        {QStringLiteral("prete"), {k::lent, 0}},
        {QStringLiteral("pretes"), {k::lent, 0}},
        {QStringLiteral("emprunte"), {k::lent, 0}},
        {QStringLiteral("borrower"), {k::borrower, 0}},
        {QStringLiteral("lent to"), {k::borrower, 0}},
        {QStringLiteral("borrowed by"), {k::borrower, 0}},
        {QStringLiteral("loaned to"), {k::borrower, 0}},
        {QStringLiteral("emprunteur"), {k::borrower, 0}},
        {QStringLiteral("prete a"), {k::borrower, 0}},
        {QStringLiteral("emprunte par"), {k::borrower, 0}},
        {QStringLiteral("loan date"), {k::lent_on, 0}},
        {QStringLiteral("lent on"), {k::lent_on, 0}},
        {QStringLiteral("date du pret"), {k::lent_on, 0}},
    };
    static const QSet<QString> others {
        QStringLiteral("date"),        QStringLiteral("year"),         QStringLiteral("annee"),
        QStringLiteral("url"),         QStringLiteral("uri"),          QStringLiteral("letterboxd uri"),
        QStringLiteral("rating"),      QStringLiteral("your rating"),  QStringLiteral("imdb rating"),
        QStringLiteral("date rated"),  QStringLiteral("release date"), QStringLiteral("watched date"),
        QStringLiteral("const"),       QStringLiteral("id"),           QStringLiteral("runtime (mins)"),
        QStringLiteral("genres"),      QStringLiteral("directors"),    QStringLiteral("director"),
        QStringLiteral("num votes"),   QStringLiteral("title type"),   QStringLiteral("rewatch"),
        QStringLiteral("tags"),        QStringLiteral("note"),         QStringLiteral("due date"),
        QStringLiteral("realisateur"), QStringLiteral("genre"),        QStringLiteral("duree"),
    };
    const QString word = folded_word(name);
    const auto found = names.find(word);
    if (found != names.end())
        return found->second;
    if (others.contains(word))
        return {column_kind::other, 0};
    return {column_kind::none, 0};
}

// What a cell holds, as far as choosing columns goes.
enum class cell_kind { empty, disc_type, answer, video_standard, not_a_title, text };

bool is_video_standard(const QString &value)
{
    static const QSet<QString> standards {QStringLiteral("PAL"), QStringLiteral("NTSC"), QStringLiteral("SECAM")};
    return standards.contains(value.toUpper());
}

// A date, a year, a number or a web address: never a title column's cell.
bool is_not_a_title(const QString &value)
{
    bool number = false;
    value.toDouble(&number);
    if (number)
        return true;
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4}[-/.]\\d{1,2}[-/.]\\d{1,2}([ T][\\d:.]+)?|\\d{1,2}[-/.]\\d{1,2}[-/.]\\d{2,4}"
                       "|[+-]?[\\d ,.]*\\d[\\d ,.]*%?|[a-z][a-z0-9+.-]*://\\S*|www\\.\\S+)$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(value).hasMatch();
}

cell_kind kind_of(const QString &cell)
{
    const QString value = cell.trimmed();
    if (value.isEmpty())
        return cell_kind::empty;
    if (!list_reader::disc_type(value).isEmpty())
        return cell_kind::disc_type;
    if (list_reader::lent_answer(value))
        return cell_kind::answer;
    if (is_video_standard(value))
        return cell_kind::video_standard;
    if (is_not_a_title(value))
        return cell_kind::not_a_title;
    return cell_kind::text;
}

// The kinds of the cells of one column in the sample.
struct column_counts
{
    int filled = 0;
    std::map<cell_kind, int> kinds;
    int of(cell_kind kind) const
    {
        const auto found = kinds.find(kind);
        return found == kinds.end() ? 0 : found->second;
    }
    bool mostly(cell_kind kind) const { return filled > 0 && of(kind) * 5 >= filled * 4; }
    // Dates, numbers, web addresses or disc words for the most part.
    bool cannot_be_titles() const
    {
        return filled > 0
            && (of(cell_kind::not_a_title) + of(cell_kind::video_standard) + of(cell_kind::disc_type)) * 2 > filled;
    }
};

QString cell(const list_row &r, int column)
{
    return column >= 0 && column < r.cells.size() ? r.cells.at(column) : QString();
}

std::vector<column_counts> count_columns(const QVector<list_row> &sample, int columns_count)
{
    std::vector<column_counts> counts(columns_count);
    for (const list_row &r : sample) {
        for (int c = 0; c < columns_count && c < r.cells.size(); ++c) {
            const cell_kind kind = kind_of(r.cells.at(c));
            if (kind == cell_kind::empty)
                continue;
            ++counts[c].filled;
            ++counts[c].kinds[kind];
        }
    }
    return counts;
}

// The columns a header line names; none when it names no known column.
std::optional<list_columns> header_columns(const list_row &first)
{
    list_columns columns;
    int title_rank = 99;
    int type_rank = 99;
    bool any = false;
    for (int i = 0; i < first.cells.size(); ++i) {
        const header_name name = header_kind(first.cells.at(i));
        switch (name.kind) {
        case column_kind::type:
            if (name.rank < type_rank) {
                columns.type = i;
                type_rank = name.rank;
            }
            break;
        case column_kind::title:
            if (name.rank < title_rank) {
                columns.title = i;
                title_rank = name.rank;
            }
            break;
        case column_kind::lent:
            if (columns.lent < 0)
                columns.lent = i;
            break;
        case column_kind::borrower:
            if (columns.borrower < 0)
                columns.borrower = i;
            break;
        case column_kind::lent_on:
            if (columns.lent_on < 0)
                columns.lent_on = i;
            break;
        case column_kind::other:
        case column_kind::none:
            break;
        }
        any = any || name.kind != column_kind::none;
    }
    if (!any)
        return std::nullopt;
    columns.header = true;
    return columns;
}

// How well the separator cuts the sample: the number of lines that have the
// most common count of fields, when that count is 2 or more.
int separator_score(const QVector<list_row> &sample)
{
    std::map<int, int> counts;
    for (const list_row &r : sample) {
        if (!r.blank())
            ++counts[r.cells.size()];
    }
    int fields = 0;
    int lines = 0;
    for (const auto &[count, with_count] : counts) {
        if (with_count > lines) {
            fields = count;
            lines = with_count;
        }
    }
    return fields >= 2 ? lines : 0;
}

// Without a header: a column of disc types, a column of yes and no, the
// borrowers after it; the titles are chosen afterwards.
list_columns guess_columns(const std::vector<column_counts> &counts)
{
    list_columns columns;
    const int columns_count = int(counts.size());
    for (int c = 0; c < columns_count; ++c) {
        if (counts[c].filled == 0)
            continue;
        if (columns.type < 0 && counts[c].mostly(cell_kind::disc_type))
            columns.type = c;
        else if (columns.lent < 0 && counts[c].of(cell_kind::answer) == counts[c].filled)
            columns.lent = c;
    }
    if (columns.lent >= 0 && columns.lent + 1 < columns_count && columns.lent + 1 != columns.type)
        columns.borrower = columns.lent + 1;
    return columns;
}

// A first line that is not like the lines below it in a column that holds
// dates, numbers, disc types or answers: the names of the columns, even
// when none is a name this program knows.
bool looks_like_header(const list_row &first, const std::vector<column_counts> &below)
{
    for (int c = 0; c < int(below.size()) && c < first.cells.size(); ++c) {
        const column_counts &column = below[c];
        const cell_kind kind = kind_of(first.cells.at(c));
        if (kind != cell_kind::text)
            continue;
        for (const cell_kind typical :
             {cell_kind::not_a_title, cell_kind::disc_type, cell_kind::answer, cell_kind::video_standard}) {
            if (column.filled >= 2 && column.mostly(typical))
                return true;
        }
    }
    return false;
}

// The column of titles: the one with the most text among those that may
// hold titles.
int guess_title_column(const list_columns &columns, const std::vector<column_counts> &counts)
{
    int best = 0;
    int title = -1;
    for (int c = 0; c < int(counts.size()); ++c) {
        if (c == columns.type || c == columns.lent || c == columns.borrower || c == columns.lent_on
            || counts[c].cannot_be_titles())
            continue;
        const int texts = counts[c].of(cell_kind::text);
        if (texts > best) {
            best = texts;
            title = c;
        }
    }
    return title;
}

// The title as the add form stores it. A title that already ends with a
// moved article (a list this program wrote) keeps its article where it is:
// only blanks and the first letter change.
QString stored_title(const QString &trimmed)
{
    const bool stored = moved_article_growth(trimmed) > 0;
    return normalise_entry(trimmed, int(trimmed.size()), stored);
}

int typed_length(const QString &trimmed)
{
    return int(trimmed.size()) - moved_article_growth(trimmed);
}

// A cell as the add form could have typed it: no control character (a NUL
// of a damaged file, a tab), line breaks of a quoted cell joined with a
// blank. `changed` tells whether anything had to go.
QString typed_cell(const QString &raw, bool &changed)
{
    const bool clean
        = std::none_of(raw.cbegin(), raw.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    if (clean)
        return raw;
    QString text;
    text.reserve(raw.size());
    bool after_break = false;
    for (const QChar c : raw) {
        if (c == u'\n' || c == u'\r') {
            if (!after_break)
                text += QLatin1Char(' ');
            after_break = true;
            changed = true;
            continue;
        }
        after_break = false;
        if (c == u'\t') {
            text += QLatin1Char(' ');
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            changed = true;
        } else {
            text += c;
        }
    }
    return text;
}

} // namespace

bool list_row::blank() const
{
    return std::all_of(cells.cbegin(), cells.cend(), [](const QString &f) { return f.trimmed().isEmpty(); });
}

QString list_reader::disc_type(const QString &cell)
{
    // The cell in capitals without blanks, dashes and underscores, built in
    // place: every line of a list asks.
    QVarLengthArray<char16_t, 24> letters;
    for (const QChar c : cell) {
        if (c == u' ' || c == u'-' || c == u'_' || c.isSpace())
            continue;
        if (letters.size() >= 20)
            return QString();
        letters.append(c.toUpper().unicode());
    }
    const QStringView key(letters.constData(), letters.size());
    if (key == kino::type_dvd)
        return kino::type_dvd;
    if (key == kino::type_bluray || key == QLatin1String("BD"))
        return kino::type_bluray;
    if (key == kino::type_combo)
        return kino::type_combo;
    if (key == kino::type_combo_digital || key == QLatin1String("COMBODIGITAL"))
        return kino::type_combo_digital;
    return QString();
}

std::optional<bool> list_reader::lent_answer(const QString &cell)
{
    static const QSet<QString> yes {QStringLiteral("yes"),   QStringLiteral("y"),     QStringLiteral("oui"),
                                    QStringLiteral("o"),     QStringLiteral("x"),     QStringLiteral("1"),
                                    QStringLiteral("true"),  QStringLiteral("vrai"),  QStringLiteral("lent"),
                                    QStringLiteral("prete"), QStringLiteral("pretes")};
    static const QSet<QString> no {QStringLiteral("no"), QStringLiteral("n"),     QStringLiteral("non"),
                                   QStringLiteral("0"),  QStringLiteral("false"), QStringLiteral("faux"),
                                   QStringLiteral("")};
    if (cell.size() > 20)
        return std::nullopt;
    if (cell.trimmed().isEmpty())
        return false;
    const QString word = folded_word(cell);
    if (yes.contains(word))
        return true;
    if (no.contains(word))
        return false;
    return std::nullopt;
}

QString list_reader::shown(const QString &cell)
{
    if (cell.size() <= shown_length)
        return cell;
    return cell.left(shown_length) + QChar(0x2026);
}

list_table list_reader::split(const QString &text)
{
    // The separator that gives a known header, else the one that cuts the
    // lines most evenly; a list of one column has none of them.
    const std::array<QChar, 3> separators {QLatin1Char(';'), QLatin1Char(','), QLatin1Char('\t')};
    int best_score = 0;
    QChar separator;
    for (const QChar candidate : separators) {
        const list_table sample = split_rows(text, candidate, sample_size);
        const auto first
            = std::find_if(sample.rows.cbegin(), sample.rows.cend(), [](const list_row &r) { return !r.blank(); });
        if (first != sample.rows.cend() && first->cells.size() >= 2 && header_columns(*first)) {
            separator = candidate;
            break;
        }
        const int score = separator_score(sample.rows);
        if (score > best_score) {
            best_score = score;
            separator = candidate;
        }
    }
    list_table table = split_rows(text, separator, 0);
    if (separator.isNull()) {
        for (list_row &row : table.rows)
            row.cells.first() = unquoted_line(row.cells.first());
    }
    return table;
}

read_list list_reader::read(const QString &text)
{
    return read(split(text));
}

read_list list_reader::read(const list_table &table, int title_column)
{
    read_list list;
    const QVector<list_row> &rows = table.rows;
    auto first = std::find_if(rows.cbegin(), rows.cend(), [](const list_row &r) { return !r.blank(); });
    int columns_count = 0;
    for (int i = 0; i < std::min<int>(rows.size(), sample_size + 1); ++i)
        columns_count = std::max<int>(columns_count, rows.at(i).cells.size());

    std::optional<list_columns> header;
    if (first != rows.cend())
        header = header_columns(*first);
    const auto sample_after = [&rows](QVector<list_row>::const_iterator from) {
        const qsizetype start = from - rows.cbegin();
        return rows.mid(start, sample_size);
    };
    if (!header && first != rows.cend()) {
        const std::vector<column_counts> below = count_columns(sample_after(first + 1), columns_count);
        if (looks_like_header(*first, below))
            header = list_columns {};
    }
    const auto data = header ? first + 1 : first;
    const std::vector<column_counts> counts = count_columns(sample_after(data), columns_count);
    list_columns columns = header ? *header : guess_columns(counts);
    columns.header = header.has_value();
    columns.separator = table.separator;
    // A column named as the disc type but holding a video standard (PAL,
    // NTSC) says nothing of the disc.
    if (columns.type >= 0 && counts.size() > size_t(columns.type)
        && counts[columns.type].of(cell_kind::video_standard) > 0)
        columns.type = -1;
    if (columns.title >= 0 && size_t(columns.title) < counts.size() && counts[columns.title].cannot_be_titles())
        columns.title = -1;
    if (columns.title < 0)
        columns.title = guess_title_column(columns, counts);

    for (int c = 0; c < columns_count; ++c) {
        if (c == columns.type || c == columns.lent || c == columns.borrower || c == columns.lent_on
            || counts[c].cannot_be_titles() || counts[c].filled == 0)
            continue;
        title_column_choice choice;
        choice.index = c;
        if (header)
            choice.name = shown(first->cells.value(c).trimmed());
        QStringList samples;
        for (auto r = data; r != rows.cend() && samples.size() < 3; ++r) {
            const QString value = shown(cell(*r, c).simplified());
            if (!value.isEmpty())
                samples << value;
        }
        choice.sample = samples.join(QStringLiteral(", "));
        list.title_choices.append(choice);
    }
    if (title_column >= 0 && title_column < columns_count)
        columns.title = title_column;
    list.columns = columns;
    // The export's header: its four names, each followed by a semicolon.
    list.own_export = header && table.separator == QLatin1Char(';') && first->cells.size() == 5
        && first->cells.last().isEmpty() && columns.type == 0 && columns.title == 1 && columns.lent == 2
        && columns.borrower == 3;
    if (!list.has_titles())
        return list;

    list.lines.reserve(rows.size());
    for (auto r = data; r != rows.cend(); ++r) {
        if (r->unclosed) {
            list.problems.append({r->line, tr("a double quote opened here is never closed")});
            for (int swallowed = r->line + 1; swallowed <= table.last_line; ++swallowed)
                list.problems.append(
                    {swallowed,
                     tr("taken into the double quote opened on line %1, which is never closed").arg(r->line)});
            continue;
        }
        if (r->blank())
            continue;
        bool joined = false;
        const QString title = typed_cell(cell(*r, columns.title), joined).trimmed();
        if (title.isEmpty()) {
            list.problems.append({r->line, tr("no title")});
            continue;
        }
        const QString type_cell = cell(*r, columns.type).trimmed();
        const QString type = disc_type(type_cell);
        if (!type_cell.isEmpty() && type.isEmpty()) {
            list.problems.append({r->line, tr("\"%1\" is not a disc type").arg(shown(type_cell))});
            continue;
        }
        bool borrower_changed = false;
        const QString borrower = typed_cell(cell(*r, columns.borrower), borrower_changed);
        bool lent = !borrower.trimmed().isEmpty();
        if (columns.lent >= 0) {
            const QString lent_cell = cell(*r, columns.lent);
            const std::optional<bool> answer = lent_answer(lent_cell);
            if (!answer) {
                list.problems.append(
                    {r->line, tr("\"%1\" in the lent column is neither yes nor no").arg(shown(lent_cell))});
                continue;
            }
            if (*answer && borrower.trimmed().isEmpty()) {
                list.notes.append({r->line, tr("lent, but to nobody named: imported as not lent")});
                lent = false;
            } else {
                lent = *answer;
            }
        }
        if (typed_length(title) > title_limit) {
            list.too_long.append({r->line, title});
            continue;
        }
        if (joined) {
            const QString change = r->last_line > r->line
                ? tr("the title runs over lines %1 to %2: joined with blanks").arg(r->line).arg(r->last_line)
                : tr("control characters taken out of the title");
            list.notes.append({r->line, change});
        }
        QString lent_on;
        if (lent && columns.lent_on >= 0) {
            const QString day = cell(*r, columns.lent_on).trimmed().left(10);
            if (QDate::fromString(day, Qt::ISODate).isValid())
                lent_on = day;
        }
        list.lines.append({r->line, stored_title(title), type, lent, lent ? borrower : QString(), lent_on});
    }
    return list;
}
