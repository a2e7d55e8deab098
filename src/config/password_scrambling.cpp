#include "password_scrambling.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace {

// Fixed texts mixed into the filler. They are not secrets: reading a stored
// password back does not use them.
const QString first_key = QStringLiteral(u"KinoShelfCléRang7");
const QString second_key = QStringLiteral(u"PellicùleBobinè!4");

constexpr int first_filler_steps = 40;
constexpr int filler_per_character = 5;
constexpr int length_field_index = 63;

// A character outside the Basic Multilingual Plane is two surrogate halves,
// and a half alone cannot be written to the settings file (it becomes
// U+FFFD). Each half is stored moved into the private use area
// (U+D800..U+DFFF -> U+E000..U+E7FF) with the flag "2", and moved back when
// read, so such a password reads back exactly; every other password keeps
// its stored form.
constexpr char16_t surrogate_shift = 0xE000 - 0xD800;

QByteArray md5(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

QByteArray sha1(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha1);
}

QString hex(const QByteArray &digest)
{
    return QString::fromLatin1(digest.toHex());
}

// 120 characters: three digests of the password and the keys, interleaved.
// The middle digest is read backwards and runs out eight steps early; those
// places hold the character 0.
QString first_filler(const QString &password)
{
    const QByteArray a = md5(first_key.toUtf8());
    const QByteArray b = sha1(password.toUtf8());
    const QByteArray c = md5(second_key.toUtf8());
    const QByteArray h = sha1(c + b + a);
    const QByteArray m = md5(h);
    const QString h_hex = hex(h);
    const QString m_hex = hex(m);
    const QString t_hex = hex(sha1(m));

    QString filler;
    filler.reserve(3 * first_filler_steps);
    for (int k = 0; k < first_filler_steps; ++k) {
        const int backwards = m_hex.size() - 1 - k;
        filler += h_hex[k];
        filler += backwards >= 0 ? m_hex[backwards] : QChar(0);
        filler += t_hex[k];
    }
    return filler;
}

// A long password needs room: at least five filler characters per password
// character, grown 40 digits at a time.
void extend_filler(QString &filler, qsizetype password_length)
{
    while (filler.size() < filler_per_character * password_length)
        filler += hex(sha1(filler.toUtf8()));
}

// A character and its flag. Upper-case letters are stored lower-cased with
// the flag "1" -- but only those that come back unchanged when upper-cased
// again; any other character keeps its form with the flag "0", so every
// password reads back exactly as it was typed.
QString pair_of(QChar character)
{
    if (character.isSurrogate())
        return QString(QChar(character.unicode() + surrogate_shift)) + QLatin1Char('2');
    const QChar lower = character.toLower();
    if (character.category() == QChar::Letter_Uppercase && lower.toUpper() == character)
        return QString(lower) + QLatin1Char('1');
    return QString(character) + QLatin1Char('0');
}

QChar character_of(QChar stored, QChar flag)
{
    if (flag == QLatin1Char('1'))
        return stored.toUpper();
    if (flag == QLatin1Char('2'))
        return QChar(stored.unicode() - surrogate_shift);
    return stored;
}

bool is_ascii_digit(QChar character)
{
    return character >= QLatin1Char('0') && character <= QLatin1Char('9');
}

bool all_ascii_digits(QStringView text)
{
    for (const QChar character : text) {
        if (!is_ascii_digit(character))
            return false;
    }
    return !text.isEmpty();
}

} // namespace

QString scramble_password(const QString &password)
{
    if (password.isEmpty())
        return QString();

    const qsizetype length = password.size();
    QString stored = first_filler(password);
    extend_filler(stored, length);

    const qsizetype spacing = stored.size() / length - 1;
    for (qsizetype i = 0; i < length; ++i)
        stored.insert((i + 1) * spacing, pair_of(password[i]));

    const QString length_field = QString::number(length);
    stored.insert(length_field_index, length_field);
    stored += QString::number(length_field.size());
    return stored;
}

QString unscramble_password(const QString &stored)
{
    if (stored.isEmpty() || !is_ascii_digit(stored.back()))
        return QString();

    const qsizetype field_size = stored.back().unicode() - u'0';
    if (field_size == 0 || stored.size() < length_field_index + field_size + 1)
        return QString();
    const QStringView field = QStringView(stored).mid(length_field_index, field_size);
    if (!all_ascii_digits(field))
        return QString();
    const qint64 length = field.toLongLong();
    if (length <= 0)
        return QString();

    const QString rest = stored.left(length_field_index) + stored.mid(length_field_index + field_size);
    const qint64 spacing = (rest.size() - 2 * length - 1) / length - 1;
    // The flag of the last pair must lie inside the text.
    if (spacing < 1 || length * spacing + 1 >= rest.size())
        return QString();

    QString password;
    password.reserve(length);
    for (qint64 i = 1; i <= length; ++i) {
        password += character_of(rest[i * spacing], rest[i * spacing + 1]);
    }
    return password;
}
