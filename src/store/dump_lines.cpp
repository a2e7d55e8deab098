/*
 * Turns old rows and names into one-line INSERT statements, and takes such lines apart again into
 * a statement with placeholders and its values. Writing goes through append_text_literal for texts
 * and the stored_ conversions for numbers; split() sets a value_reader just after the opening
 * parenthesis and lets it walk to the end of the line. The two directions share one notation, so a
 * change to how values are written needs the same change in value_reader, or split() refuses the
 * line. Nothing is kept between calls.
 */
#include "dump_lines.h"

#include "store/title_keys.h"

#include <QStringList>
#include <QStringView>

#include <cmath>

namespace {

// Appends the piece in double quotes, its double quotes doubled.
void append_quoted(QString &out, QStringView piece)
{
    out += QLatin1Char('"');
    // Each pass copies up to and including a quote, then adds the second one: a"b comes out as
    // "a""b".
    qsizetype from = 0;
    for (qsizetype quote = piece.indexOf(QLatin1Char('"')); quote >= 0; quote = piece.indexOf(QLatin1Char('"'), from)) {
        out += piece.mid(from, quote + 1 - from);
        out += QLatin1Char('"');
        from = quote + 1;
    }
    out += piece.mid(from);
    out += QLatin1Char('"');
}

// Cuts the text at its line breaks, so that a, newline, b becomes "a"||char(10)||"b". A break at
// either end, or two in a row, leaves an empty quoted piece, so each || has an operand on both
// sides; an empty text becomes "".
void append_text_literal(QString &out, const QString &text)
{
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        append_quoted(out, QStringView(text).mid(from, i - from));
        out += c == QLatin1Char('\n') ? QLatin1String("||char(10)||") : QLatin1String("||char(13)||");
        from = i + 1;
    }
    append_quoted(out, QStringView(text).mid(from));
}

QString text_at(const QVariantList &row, int position)
{
    return position < row.size() ? row.at(position).toString() : QString();
}

// An Id that is not a number lets SQLite assign a new one rather than lose
// the row.
QString id_value(const QString &id)
{
    const QVariant number = dump_lines::stored_id(id);
    return number.isNull() ? QStringLiteral("NULL") : QString::number(number.toLongLong());
}

// Reads the values of a dump line one by one, from just after "VALUES (".
class value_reader
{
public:
    value_reader(const QString &line, int from)
        : m_line(line)
        , m_at(from)
    { }

    int position() const { return m_at; }

    // One value and what follows it; false when the text is not one.
    bool read(QVariant &value)
    {
        if (take(QStringLiteral("NULL"))) {
            value = QVariant();
            return true;
        }
        // The writer opens a text with a quote even when a line break comes first, so the quote
        // alone tells a text from a number.
        if (peek() == QLatin1Char('"'))
            return read_text(value);
        return read_integer(value);
    }

    // Moves on only when the text matches; after a false the next alternative is tried from the
    // same place.
    bool take(const QString &text)
    {
        if (!QStringView(m_line).mid(m_at).startsWith(text))
            return false;
        m_at += text.size();
        return true;
    }

private:
    // Past the end this gives a null character, which is neither quote nor digit, so the reading
    // loops stop there.
    QChar peek() const { return m_at < m_line.size() ? m_line.at(m_at) : QChar(); }

    // At most 18 digits: the number is an integer for SQLite as well, never
    // a real number.
    bool read_integer(QVariant &value)
    {
        const int start = m_at;
        if (peek() == QLatin1Char('-'))
            ++m_at;
        const int digits_start = m_at;
        // isDigit() also accepts the digits of other scripts; the bound keeps to ASCII.
        while (peek().isDigit() && peek().unicode() < 128)
            ++m_at;
        const int digits = m_at - digits_start;
        if (digits == 0 || digits > 18)
            return false;
        value = QStringView(m_line).mid(start, m_at - start).toLongLong();
        return true;
    }

    // Quoted pieces joined by || with char(10) or char(13) between them.
    bool read_text(QVariant &value)
    {
        QString text;
        do {
            if (take(QStringLiteral("char(10)")))
                text += QLatin1Char('\n');
            else if (take(QStringLiteral("char(13)")))
                text += QLatin1Char('\r');
            else if (!read_quoted(text))
                return false;
        } while (take(QStringLiteral("||")));
        value = text;
        return true;
    }

    // Appends to the text rather than replacing it, since one value may have several pieces. For
    // "a""b" the first pass takes a, sees a second quote and adds one, and the next pass takes b
    // and returns.
    bool read_quoted(QString &text)
    {
        if (!take(QStringLiteral("\"")))
            return false;
        for (;;) {
            const int quote = m_line.indexOf(QLatin1Char('"'), m_at);
            if (quote < 0)
                return false; // no closing quote
            const QStringView piece = QStringView(m_line).mid(m_at, quote - m_at);
            if (piece.contains(QChar(0)))
                return false;
            text += piece;
            m_at = quote + 1;
            if (peek() != QLatin1Char('"'))
                return true;
            text += QLatin1Char('"'); // a doubled quote stands for one
            ++m_at;
        }
    }

    // A reference, not a copy: the line must outlive the reader.
    const QString &m_line;
    int m_at;
};

} // namespace

namespace dump_lines {

QString text_literal(const QString &text)
{
    QString literal;
    literal.reserve(text.size() + 2);
    append_text_literal(literal, text);
    return literal;
}

QString integer_value(const QVariant &value)
{
    return QString::number(stored_integer(value));
}

QVariant stored_id(const QString &id)
{
    bool ok = false;
    // Spaces around the number are allowed: " 42 " gives 42, while "12.5", "x7" and an empty text
    // give null.
    const qlonglong number = id.trimmed().toLongLong(&ok);
    return ok ? QVariant(number) : QVariant();
}

// Tried as an integer first, because a double would round large values. Otherwise the fraction is
// cut towards zero: "3.7" gives 3, "-2.9" gives -2, "1e3" gives 1000.
qlonglong stored_integer(const QVariant &value)
{
    const QString text = value.toString().trimmed();
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    if (ok)
        return number;
    // A real number outside the integers' range (or not a number) has no
    // integer part to keep: converting it would be undefined.
    const double real = text.toDouble(&ok);
    // The comparison is negated so that a NaN, which compares false, also ends as 0. The bound
    // lies just under the 64-bit limit of about 9.22e18.
    if (!ok || !(std::fabs(real) < 9.2e18))
        return 0;
    return static_cast<qlonglong>(real);
}

QString stored_text(const QString &text)
{
    // Only surrogates can change on the way through UTF-8, so other texts skip the conversion; a
    // valid pair comes back unchanged.
    for (const QChar c : text) {
        if (c.isSurrogate())
            return QString::fromUtf8(text.toUtf8());
    }
    return text;
}

QString films_line(const QVariantList &old_row)
{
    // The values below must follow this column order: the first eight come from positions 0 to 7
    // of the old row, the ninth is computed from the title.
    static const QLatin1String head("INSERT INTO films (Id,type,title,dvd_lent,bluray_lent,dvd_lent_to,"
                                    "bluray_lent_to,is_combo,sort_title) VALUES (");
    const QString title = text_at(old_row, 2);
    QString line;
    line.reserve(head.size() + 3 * title.size() + 64);
    const QLatin1Char comma(',');
    line += head;
    line += id_value(text_at(old_row, 0));
    line += comma;
    append_text_literal(line, text_at(old_row, 1));
    line += comma;
    append_text_literal(line, title);
    line += comma;
    line += integer_value(text_at(old_row, 3));
    line += comma;
    line += integer_value(text_at(old_row, 4));
    line += comma;
    append_text_literal(line, text_at(old_row, 5));
    line += comma;
    append_text_literal(line, text_at(old_row, 6));
    line += comma;
    line += integer_value(text_at(old_row, 7));
    line += comma;
    append_text_literal(line, make_sort_title(title));
    line += QLatin1String(");");
    return line;
}

QString names_line(const QString &name)
{
    return QStringLiteral("INSERT INTO borrowers (names) VALUES (%1);").arg(text_literal(name));
}

} // namespace dump_lines

namespace dump_lines {

// A line ending in VALUES ("Ann",3); gives VALUES (?,?); with the values Ann and 3. After a false,
// `parts` may hold the values read so far and must not be used.
bool split(const QString &line, split_line &parts)
{
    static const QString opening = QStringLiteral(") VALUES (");
    if (!line.startsWith(QLatin1String("INSERT INTO ")))
        return false;
    const int values_at = line.indexOf(opening);
    if (values_at < 0)
        return false;
    value_reader reader(line, values_at + opening.size());
    parts.values.clear();
    QString placeholders;
    do {
        QVariant value;
        if (!reader.read(value))
            return false;
        parts.values << value;
        placeholders += placeholders.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
    } while (reader.take(QStringLiteral(",")));
    // The statement has to end exactly with the line; anything after the closing semicolon makes
    // it fail.
    if (!reader.take(QStringLiteral(");")) || reader.position() != line.size())
        return false;
    // The column list cannot hold the opening: column names have no spaces.
    parts.statement = line.left(values_at + opening.size()) + placeholders + QStringLiteral(");");
    return true;
}

} // namespace dump_lines
