/*
 * Checks scramble_password and unscramble_password from the outside: the exact size and positions
 * of the stored text, the way back to the password, the refusal of malformed text, and the trip
 * through the INI file. The tests of the form take the text apart with layout_of, so a mistake
 * made alike in both program functions still shows. A test with a _data partner runs once for each
 * of its rows, and password_of_length supplies passwords of a wanted size.
 */
#include "common/constants.h"
#include "common/settings_file.h"
#include "config/password_scrambling.h"
#include "test_folder.h"

#include <algorithm>

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

namespace {

// Reads a stored form by its documented layout, independently of the
// program's reader: the length field at 63, the digit count at the end,
// pair i at (i + 1) * s with s = F / p - 1 once the field is taken out.
struct stored_layout
{
    QString without_length_field; // pairs and filler, digit count last
    QStringList pairs;
    QString filler;
};

// The length comes from the caller, not from the text, and must be at least 1 because the filler
// size is divided by it. For 6 characters in 120 of filler the spacing is 120 / 6 - 1 = 19, so the
// pairs sit at 19, 38, 57 and so on.
stored_layout layout_of(const QString &stored, int length)
{
    const int digits = QString::number(length).size();
    stored_layout layout;
    layout.without_length_field = stored.left(63) + stored.mid(63 + digits);
    QString body = layout.without_length_field.chopped(1);
    const int filler_size = body.size() - 2 * length;
    const int spacing = filler_size / length - 1;
    for (int i = 0; i < length; ++i)
        layout.pairs << body.mid((i + 1) * spacing, 2);
    // Going from the last pair to the first keeps the earlier offsets valid; removed from the
    // front, each pair would shift the later ones by two.
    for (int i = length; i >= 1; --i)
        body.remove(i * spacing, 2);
    layout.filler = body;
    return layout;
}

QString password_of_length(int length)
{
    // Each of these ten characters is a single QChar, so the result has exactly the wanted size(),
    // the number the stored length field holds.
    const QString pattern = QStringLiteral(u"aB3é_Z!x9Ç");
    QString password;
    for (int i = 0; i < length; ++i)
        password += pattern[i % pattern.size()];
    return password;
}

} // namespace

class tst_password_scrambling : public QObject
{
    Q_OBJECT

private slots:
    void one_character();
    void sizes_data();
    void sizes();
    void filler_shape();
    void filler_extension_hashes_the_filler();
    void first_letter_case_changes_only_its_flag();
    void round_trip_data();
    void round_trip();
    void not_a_stored_form_data();
    void not_a_stored_form();
    void survives_the_settings_file_data();
    void survives_the_settings_file();
    void surrogate_halves_are_stored_apart_from_other_characters();
};

void tst_password_scrambling::one_character()
{
    const QString stored = scramble_password(QStringLiteral("k"));
    QCOMPARE(stored.size(), 124);
    QCOMPARE(stored[63], QLatin1Char('1'));
    QCOMPARE(stored.back(), QLatin1Char('1'));
    // 120 filler characters: the pair sits at 119, after the field at 120.
    QCOMPARE(stored.mid(120, 2), QStringLiteral("k0"));
    QCOMPARE(layout_of(stored, 1).filler.size(), 120);
}

void tst_password_scrambling::sizes_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("filler_size");
    QTest::addColumn<QString>("length_field");

    QTest::newRow("9 characters") << 9 << 120 << "9";
    QTest::newRow("10 characters: two-digit field") << 10 << 120 << "10";
    QTest::newRow("24 characters: no extension") << 24 << 120 << "24";
    // Left at 120, the filler would give a spacing of 120 / 25 - 1 = 3; with 160 it is 5.
    QTest::newRow("25 characters: extended once") << 25 << 160 << "25";
    QTest::newRow("100 characters") << 100 << 520 << "100";
}

void tst_password_scrambling::sizes()
{
    QFETCH(int, length);
    QFETCH(int, filler_size);
    QFETCH(QString, length_field);

    const QString stored = scramble_password(password_of_length(length));
    // Filler, two characters for each password character, the length field, and one character for
    // its digit count: for 25 characters, 160 + 50 + 2 + 1 = 213.
    QCOMPARE(stored.size(), filler_size + 2 * length + length_field.size() + 1);
    QCOMPARE(stored.mid(63, length_field.size()), length_field);
    QCOMPARE(stored.back(), QString::number(length_field.size()).front());
    QCOMPARE(layout_of(stored, length).filler.size(), filler_size);
}

void tst_password_scrambling::filler_shape()
{
    const QString filler = layout_of(scramble_password(QStringLiteral("Secret")), 6).filler;
    QCOMPARE(filler.size(), 120);
    for (int k = 0; k < 40; ++k) {
        for (int j = 0; j < 3; ++j) {
            const QChar character = filler[3 * k + j];
            // The middle places run out of hex digits after 32 groups, so characters 0 stand at
            // 97, 100 and so on up to 118.
            if (j == 1 && k >= 32)
                QCOMPARE(character, QChar(0));
            else
                QVERIFY2(QStringLiteral("0123456789abcdef").contains(character),
                         qPrintable(QStringLiteral("index %1").arg(3 * k + j)));
        }
    }
}

void tst_password_scrambling::filler_extension_hashes_the_filler()
{
    const QString filler = layout_of(scramble_password(password_of_length(25)), 25).filler;
    // The characters 0 among the first 120 are hashed too, each as a single zero byte in UTF-8.
    // The 40 hex digits of the result bring the filler to 160.
    const QByteArray next = QCryptographicHash::hash(filler.left(120).toUtf8(), QCryptographicHash::Sha1);
    QCOMPARE(filler.mid(120), QString::fromLatin1(next.toHex()));
}

void tst_password_scrambling::first_letter_case_changes_only_its_flag()
{
    const stored_layout upper = layout_of(scramble_password(QStringLiteral("Cinema")), 6);
    const stored_layout lower = layout_of(scramble_password(QStringLiteral("cinema")), 6);
    QCOMPARE(upper.pairs.first(), QStringLiteral("c1"));
    QCOMPARE(lower.pairs.first(), QStringLiteral("c0"));
    QCOMPARE(upper.pairs.mid(1), lower.pairs.mid(1));
    // The filler depends on the case as typed, so the two stored forms differ in more than the
    // flag of the first pair.
    QVERIFY(upper.filler != lower.filler);
}

void tst_password_scrambling::round_trip_data()
{
    QTest::addColumn<QString>("password");

    QTest::newRow("empty") << QString();
    QTest::newRow("one letter") << "x";
    QTest::newRow("ascii") << "Sup3rSecret";
    QTest::newRow("accented") << QStringLiteral(u"ÉtéÀlaMaisonçÇ");
    QTest::newRow("punctuation and blanks") << QStringLiteral(" p@ss;w=rd \"#\\'%&/ ");
    QTest::newRow("digits only") << "0123456789";
    QTest::newRow("100 characters") << password_of_length(100);
    QTest::newRow("outside the basic plane") << QStringLiteral(u"film🎬Nuit");
    // In the default Unicode mappings the dotted capital goes to a small i, whose capital has no
    // dot, so a case flag alone would not bring it back.
    QTest::newRow("turkish capitals") << QStringLiteral(u"İstanbulĞ");
    // An upper-case letter whose lower-case form upper-cases to another letter.
    QTest::newRow("capital theta symbol") << QStringLiteral(u"ϴeta");
}

void tst_password_scrambling::round_trip()
{
    QFETCH(QString, password);
    const QString stored = scramble_password(password);
    QCOMPARE(unscramble_password(stored), password);
    // Shorter passwords can turn up in the text by themselves: "x" is the first half of its own
    // pair, and every text contains the empty string.
    if (password.size() >= 4)
        QVERIFY(!stored.contains(password));
}

void tst_password_scrambling::not_a_stored_form_data()
{
    QTest::addColumn<QString>("stored");

    // 63 characters, so that whatever is appended starts exactly where the length field is
    // expected.
    const QString filler63(63, QLatin1Char('a'));
    QTest::newRow("one digit") << "1";
    QTest::newRow("too short for its field") << "abc1";
    QTest::newRow("ends in a letter") << QString(130, QLatin1Char('x'));
    QTest::newRow("ends in zero") << filler63 + "5" + QString(60, QLatin1Char('a')) + "0";
    // QChar::isDigit accepts this Arabic-Indic one, so a check built on it would let the text
    // through.
    QTest::newRow("ends in a non-latin digit") << filler63 + "5" + QString(60, QLatin1Char('a')) + QStringLiteral(u"١");
    QTest::newRow("length field zero") << filler63 + "0" + QString(60, QLatin1Char('a')) + "1";
    QTest::newRow("length field not a number") << filler63 + "z" + QString(60, QLatin1Char('a')) + "1";
    // QString::toInt reads "+5" as 5, yet a length field consists of digits alone.
    QTest::newRow("length field with a sign") << filler63 + "+5" + QString(60, QLatin1Char('a')) + "2";
    // Without the field and the digit count 83 characters remain, while 60 pairs need 120.
    QTest::newRow("pairs beyond the text") << filler63 + "60" + QString(20, QLatin1Char('a')) + "2";
    QTest::newRow("huge length field") << filler63 + "999999999" + QString(60, QLatin1Char('a')) + "9";
}

void tst_password_scrambling::not_a_stored_form()
{
    QFETCH(QString, stored);
    QCOMPARE(unscramble_password(stored), QString());
}

void tst_password_scrambling::survives_the_settings_file_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("blanks, quotes and accents") << QStringLiteral(u"Mot de passe é=;\"#");
    QTest::newRow("outside the basic plane") << QStringLiteral(u"pä😀ss");
    QTest::newRow("only characters outside the basic plane") << QStringLiteral(u"😀🎬𝄞");
    // U+E000 and U+E7FF are what the surrogates U+D800 and U+DFFF become when 0x800 is added.
    // Typed as characters of their own they must come back unchanged, which needs the flag to tell
    // them from moved halves.
    QTest::newRow("private use characters beside them") << QStringLiteral(u"\uE000😀\uE7FFA");
}

void tst_password_scrambling::survives_the_settings_file()
{
    QFETCH(QString, password);
    // The stored form holds characters 0, which the INI file must carry,
    // and no lone surrogate half, which it cannot.
    test_folder folder;
    folder.write_settings({{kino::key_lang, kino::lang_en}});
    const QString stored = scramble_password(password);
    QVERIFY(stored.contains(QChar(0)));
    QVERIFY(std::none_of(stored.cbegin(), stored.cend(), [](QChar c) { return c.isSurrogate(); }));
    {
        settings_file file;
        file.set(kino::key_ftp_password, stored);
        QVERIFY(file.save().ok());
    }
    // Read back by a fresh reader, as the next run does.
    QCOMPARE(QSettings(settings_file::path(), QSettings::IniFormat).value(kino::key_ftp_password).toString(), stored);
    QCOMPARE(unscramble_password(settings::read_text(kino::key_ftp_password)), password);
}

void tst_password_scrambling::surrogate_halves_are_stored_apart_from_other_characters()
{
    // "p😀A": the two halves of the smiley get the flag 2, the others keep 0 and 1.
    const QString password = QStringLiteral(u"p😀A");
    QCOMPARE(password.size(), 4);
    const stored_layout layout = layout_of(scramble_password(password), 4);
    // The halves move to 0xD83D + 0x800 = 0xE03D and 0xDE00 + 0x800 = 0xE600, in the private use
    // area, where each can stand alone in encoded text.
    const QStringList expected = {QStringLiteral("p0"), QString(QChar(0xD83D + 0x800)) + QLatin1Char('2'),
                                  QString(QChar(0xDE00 + 0x800)) + QLatin1Char('2'), QStringLiteral("a1")};
    QCOMPARE(layout.pairs, expected);
}

QTEST_GUILESS_MAIN(tst_password_scrambling)
#include "tst_password_scrambling.moc"
