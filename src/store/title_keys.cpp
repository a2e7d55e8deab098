#include "title_keys.h"

#include <array>
#include <string>

namespace {

QChar folded(QChar c)
{
    switch (c.unicode()) {
    case 0x00E0:
    case 0x00E2:
    case 0x00C0:
    case 0x00C2: // à â À Â
        return QLatin1Char('a');
    case 0x00E7:
    case 0x00C7: // ç Ç
        return QLatin1Char('c');
    case 0x00E9:
    case 0x00E8:
    case 0x00EA:
    case 0x00EB: // é è ê ë
    case 0x00C9:
    case 0x00C8:
    case 0x00CA:
    case 0x00CB: // É È Ê Ë
        return QLatin1Char('e');
    case 0x00EE:
    case 0x00EF:
    case 0x00CE:
    case 0x00CF: // î ï Î Ï
        return QLatin1Char('i');
    case 0x00F4:
    case 0x00F6:
    case 0x00D4:
    case 0x00D6: // ô ö Ô Ö
        return QLatin1Char('o');
    case 0x00F9:
    case 0x00D9: // ù Ù
        return QLatin1Char('u');
    default:
        return c;
    }
}

struct article
{
    const char16_t *text;
    const char16_t *suffix;
};

// Tested in this order; all but L' end with one plain blank, so "Le "
// never matches "Les " and "Un " never matches "Une ".
constexpr std::array<article, 6> articles {{
    {u"Le ", u" (Le)"},
    {u"La ", u" (La)"},
    {u"Les ", u" (Les)"},
    {u"L'", u" (L')"},
    {u"Un ", u" (Un)"},
    {u"Une ", u" (Une)"},
}};

} // namespace

QString fold_accents(const QString &text)
{
    QString result = text;
    for (QChar &c : result)
        c = folded(c);
    return result;
}

QString make_sort_title(const QString &title)
{
    return fold_accents(title).toUpper();
}

QString normalise_entry(const QString &text, int max_length, bool is_name)
{
    if (text.isNull() || text.size() > max_length)
        return QString();

    QString s = text.trimmed();
    if (s.isNull())
        s = QLatin1String(""); // an empty entry stays empty, never null

    if (!is_name) {
        for (const article &a : articles) {
            const QStringView prefix(a.text);
            if (s.startsWith(prefix, Qt::CaseInsensitive)) {
                s = s.mid(prefix.size()).append(QStringView(a.suffix));
                break;
            }
        }
    }

    if (!s.isEmpty())
        s.replace(0, 1, fold_accents(s.left(1)).toUpper());
    return s;
}

int moved_article_growth(const QString &stored_title)
{
    // Asked for every line of an imported list: no text is built.
    for (const article &a : articles) {
        const QStringView suffix(a.suffix);
        if (stored_title.endsWith(suffix))
            return int(suffix.size() - QStringView(a.text).size());
    }
    return 0;
}
