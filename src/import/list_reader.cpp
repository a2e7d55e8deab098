#include "list_reader.h"

#include "app/constants.h"
#include "store/title_keys.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <map>

namespace {

// The add form's limit on a typed title.
constexpr int title_limit = 100;
// Lines looked at to find the separator and the columns.
constexpr int sample_size = 200;

struct record
{
    int line = 0;
    QStringList fields;
    bool unclosed = false; // a quote of it runs to the end of the text
    bool blank() const
    {
        return std::all_of(fields.cbegin(), fields.cend(), [](const QString &f) { return f.trimmed().isEmpty(); });
    }
};

// Splits the text into records of fields. A field that begins with a double
// quote runs to the quote that closes it, over separators and line breaks;
// two quotes inside stand for one. Stops after `limit` records (0: none).
// `unclosed` gets the line of a quote that nothing closes, else 0.
QVector<record> split_records(QStringView text, QChar separator, int limit, int &unclosed)
{
    QVector<record> records;
    unclosed = 0;
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (limit == 0 || records.size() < limit)) {
        record current;
        current.line = line;
        QString field;
        bool end_of_record = false;
        while (!end_of_record) {
            field.resize(0);
            if (i < n && text[i] == u'"') {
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
                    if (c == u'\n' || (c == u'\r' && !(i + 1 < n && text[i + 1] == u'\n')))
                        ++line;
                    field += c;
                    ++i;
                }
                if (!closed) {
                    unclosed = opened;
                    current.unclosed = true;
                }
            }
            // Unquoted text, or what follows a closing quote, up to the next
            // separator or line end.
            while (i < n && text[i] != separator && text[i] != u'\n' && text[i] != u'\r')
                field += text[i++];
            current.fields.append(field);
            if (i < n && text[i] == separator) {
                ++i;
                continue;
            }
            if (i < n && text[i] == u'\r')
                ++i;
            if (i < n && text[i] == u'\n')
                ++i;
            ++line;
            end_of_record = true;
        }
        records.append(std::move(current));
    }
    return records;
}

// A column name or a cell, as compared with known words: small letters
// without accents, single blanks, no colon at the end.
QString folded_word(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString word;
    word.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            word += c.toLower();
    }
    word = word.simplified();
    while (word.endsWith(QLatin1Char(':')) || word.endsWith(QLatin1Char('?')))
        word.chop(1);
    return word.trimmed();
}

enum class column_kind { none, type, title, lent, borrower };

column_kind header_kind(const QString &name)
{
    static const std::map<QString, column_kind> names {
        {QStringLiteral("type"), column_kind::type},           {QStringLiteral("disc"), column_kind::type},
        {QStringLiteral("disc type"), column_kind::type},      {QStringLiteral("type of disc"), column_kind::type},
        {QStringLiteral("format"), column_kind::type},         {QStringLiteral("media"), column_kind::type},
        {QStringLiteral("support"), column_kind::type},        {QStringLiteral("disque"), column_kind::type},
        {QStringLiteral("type de disque"), column_kind::type}, {QStringLiteral("type de support"), column_kind::type},
        {QStringLiteral("title"), column_kind::title},         {QStringLiteral("movie"), column_kind::title},
        {QStringLiteral("movie title"), column_kind::title},   {QStringLiteral("film"), column_kind::title},
        {QStringLiteral("film title"), column_kind::title},    {QStringLiteral("titre"), column_kind::title},
        {QStringLiteral("titre du film"), column_kind::title}, {QStringLiteral("lent"), column_kind::lent},
        {QStringLiteral("on loan"), column_kind::lent},        {QStringLiteral("loaned"), column_kind::lent},
        {QStringLiteral("prete"), column_kind::lent},          {QStringLiteral("pretes"), column_kind::lent},
        {QStringLiteral("emprunte"), column_kind::lent},       {QStringLiteral("borrower"), column_kind::borrower},
        {QStringLiteral("lent to"), column_kind::borrower},    {QStringLiteral("borrowed by"), column_kind::borrower},
        {QStringLiteral("loaned to"), column_kind::borrower},  {QStringLiteral("emprunteur"), column_kind::borrower},
        {QStringLiteral("prete a"), column_kind::borrower},    {QStringLiteral("emprunte par"), column_kind::borrower},
    };
    const auto found = names.find(folded_word(name));
    return found == names.end() ? column_kind::none : found->second;
}

// The columns a header line names; none when it names no known column.
std::optional<list_columns> header_columns(const record &first)
{
    list_columns columns;
    bool any = false;
    for (int i = 0; i < first.fields.size(); ++i) {
        int *target = nullptr;
        switch (header_kind(first.fields.at(i))) {
        case column_kind::type:
            target = &columns.type;
            break;
        case column_kind::title:
            target = &columns.title;
            break;
        case column_kind::lent:
            target = &columns.lent;
            break;
        case column_kind::borrower:
            target = &columns.borrower;
            break;
        case column_kind::none:
            break;
        }
        if (target && *target < 0) {
            *target = i;
            any = true;
        }
    }
    if (!any)
        return std::nullopt;
    columns.header = true;
    return columns;
}

// How well the separator cuts the sample: the number of lines that have the
// most common count of fields, when that count is 2 or more.
int separator_score(const QVector<record> &sample)
{
    std::map<int, int> counts;
    for (const record &r : sample) {
        if (!r.blank())
            ++counts[r.fields.size()];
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

bool is_number(const QString &cell)
{
    bool ok = false;
    cell.trimmed().toDouble(&ok);
    return ok;
}

QString cell(const record &r, int column)
{
    return column >= 0 && column < r.fields.size() ? r.fields.at(column) : QString();
}

// Without a header: a column of disc types, a column of yes and no, the
// borrowers after it, and the titles in the column with the most text.
list_columns guess_columns(const QVector<record> &sample, int columns_count)
{
    list_columns columns;
    QVector<int> texts(columns_count, 0);
    for (int c = 0; c < columns_count; ++c) {
        int filled = 0;
        int types = 0;
        int answers = 0;
        for (const record &r : sample) {
            const QString value = cell(r, c).trimmed();
            if (value.isEmpty())
                continue;
            ++filled;
            if (!list_reader::disc_type(value).isEmpty())
                ++types;
            else if (list_reader::lent_answer(value))
                ++answers;
            else if (!is_number(value))
                ++texts[c];
        }
        if (filled == 0)
            continue;
        if (columns.type < 0 && types * 5 >= filled * 4)
            columns.type = c;
        else if (columns.lent < 0 && answers == filled)
            columns.lent = c;
    }
    if (columns.lent >= 0 && columns.lent + 1 < columns_count && columns.lent + 1 != columns.type)
        columns.borrower = columns.lent + 1;
    int best = 0;
    for (int c = 0; c < columns_count; ++c) {
        if (c == columns.type || c == columns.lent || c == columns.borrower)
            continue;
        if (texts[c] > best) {
            best = texts[c];
            columns.title = c;
        }
    }
    return columns;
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

} // namespace

QString list_reader::disc_type(const QString &cell)
{
    QString key = cell.trimmed().toUpper();
    key.remove(QLatin1Char(' '));
    key.remove(QLatin1Char('-'));
    key.remove(QLatin1Char('_'));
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
    const QString word = folded_word(cell);
    if (yes.contains(word))
        return true;
    if (no.contains(word))
        return false;
    return std::nullopt;
}

read_list list_reader::read(const QString &text)
{
    read_list list;
    // The separator that gives a known header, else the one that cuts the
    // lines most evenly; a list of one column has none of them.
    const std::array<QChar, 3> separators {QLatin1Char(';'), QLatin1Char(','), QLatin1Char('\t')};
    int unclosed = 0;
    std::optional<list_columns> header;
    int best_score = 0;
    QChar separator = separators.front();
    for (const QChar candidate : separators) {
        const QVector<record> sample = split_records(text, candidate, sample_size, unclosed);
        const auto first = std::find_if(sample.cbegin(), sample.cend(), [](const record &r) { return !r.blank(); });
        if (first != sample.cend() && first->fields.size() >= 2) {
            header = header_columns(*first);
            if (header) {
                separator = candidate;
                break;
            }
        }
        const int score = separator_score(sample);
        if (score > best_score) {
            best_score = score;
            separator = candidate;
        }
    }
    const QVector<record> records = split_records(text, separator, 0, unclosed);
    auto first = std::find_if(records.cbegin(), records.cend(), [](const record &r) { return !r.blank(); });
    if (!header && first != records.cend())
        header = header_columns(*first); // a list of one column with its name on top
    if (header) {
        list.columns = *header;
        ++first;
    } else {
        int columns_count = 0;
        for (int i = 0; i < std::min<int>(records.size(), sample_size); ++i)
            columns_count = std::max<int>(columns_count, records.at(i).fields.size());
        list.columns = guess_columns(records.mid(0, sample_size), columns_count);
    }
    list.columns.separator = separator;
    if (!list.has_titles())
        return list;

    const list_columns &columns = list.columns;
    for (auto r = first; r != records.cend(); ++r) {
        if (r->blank() || r->unclosed)
            continue;
        const QString title = cell(*r, columns.title).trimmed();
        if (title.isEmpty()) {
            list.problems.append({r->line, tr("no title")});
            continue;
        }
        const QString type_cell = cell(*r, columns.type).trimmed();
        const QString type = disc_type(type_cell);
        if (!type_cell.isEmpty() && type.isEmpty()) {
            list.problems.append({r->line, tr("\"%1\" is not a disc type").arg(type_cell)});
            continue;
        }
        const QString borrower = cell(*r, columns.borrower);
        bool lent = !borrower.trimmed().isEmpty();
        if (columns.lent >= 0) {
            const QString lent_cell = cell(*r, columns.lent);
            const std::optional<bool> answer = lent_answer(lent_cell);
            if (!answer) {
                list.problems.append({r->line, tr("\"%1\" in the lent column is neither yes nor no").arg(lent_cell)});
                continue;
            }
            lent = *answer;
        }
        if (typed_length(title) > title_limit) {
            list.too_long.append({r->line, title});
            continue;
        }
        list.lines.append({r->line, stored_title(title), type, lent, lent ? borrower : QString()});
    }
    if (unclosed > 0)
        list.problems.append({unclosed, tr("a double quote opened here is never closed")});
    return list;
}
