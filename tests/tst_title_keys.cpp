/*
 * Checks the two text conversions behind stored titles: normalise_entry(), which turns typed text
 * into the stored form of a title or a name, and make_sort_title(), which turns a stored title
 * into its sort key. Each has a table of inputs and expected results, and the table rows are the
 * actual rules. A separate test fixes the difference between a null result, for refused input, and
 * an empty one. The functions work on strings alone, so no window or database is involved.
 */
#include "store/title_keys.h"

#include <QTest>

class tst_title_keys : public QObject
{
    Q_OBJECT

private slots:
    void normalise_entry_data();
    void normalise_entry();
    void null_and_empty();
    void sort_title_data();
    void sort_title();
};

void tst_title_keys::normalise_entry_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("max_length");
    QTest::addColumn<bool>("is_name");
    QTest::addColumn<QString>("stored");

    // The blanks around the text go first, then the article moves to the end in its usual spelling
    // and the new first letter is raised: "le grand bleu" becomes "Grand bleu (Le)".
    QTest::newRow("article le, blanks around") << "  le grand bleu " << 100 << false << "Grand bleu (Le)";
    QTest::newRow("article les in capitals") << "LES Misérables" << 100 << false << "Misérables (Les)";
    QTest::newRow("article l'") << "l'été meurtrier" << 100 << false << "Eté meurtrier (L')";
    QTest::newRow("accented first letter") << "à bout de souffle" << 100 << false << "A bout de souffle";
    QTest::newRow("article alone") << "Les" << 100 << false << "Les";
    QTest::newRow("rest keeps its case") << "le GRAND bleu" << 100 << false << "GRAND bleu (Le)";
    QTest::newRow("name trimmed and folded") << " émilie  " << 20 << true << "Emilie";
    QTest::newRow("name keeps its article") << "le blanc" << 20 << true << "Le blanc";
    QTest::newRow("la") << "la haine" << 100 << false << "Haine (La)";
    QTest::newRow("un") << "un prophète" << 100 << false << "Prophète (Un)";
    QTest::newRow("une is not un") << "une femme" << 100 << false << "Femme (Une)";
    QTest::newRow("les is not le") << "les visiteurs" << 100 << false << "Visiteurs (Les)";
    QTest::newRow("le and a tab is no article") << "Le\tmépris" << 100 << false << "Le\tmépris";
    // The article takes exactly one blank with it. The other two stay in front, so the first
    // character is a blank and the "m" is not raised.
    QTest::newRow("le and three blanks") << "Le   mépris" << 100 << false << "  mépris (Le)";
    QTest::newRow("curly apostrophe is no article") << "l’avion" << 100 << false << "L’avion";
    QTest::newRow("capital accent of the table") << "Éléphant" << 100 << false << "Eléphant";
    QTest::newRow("accent outside the table") << "über" << 100 << false << "Über";
    // The capital of "ß" is two letters, so the result can be longer than the input: two
    // characters become three.
    QTest::newRow("sharp s grows") << "ßx" << 100 << false << "SSx";
    QTest::newRow("only blanks") << "    " << 100 << false << "";
    // The limit applies to the typed text, not to the result. "Les " and 96 letters are exactly
    // 100; the 96 letters plus the six characters of " (Les)" make 102.
    QTest::newRow("exactly 100 with article grows to 102")
        << QString("Les " + QString(96, 'x')) << 100 << false << QString("X" + QString(95, 'x') + " (Les)");
    QTest::newRow("101 characters") << QString(101, 'a') << 100 << false << QString();
    // The length is measured before trimming: 99 letters and two blanks count as 101 and are
    // refused, though 99 would fit.
    QTest::newRow("101 with trailing blanks still too long")
        << QString(QString(99, 'a') + "  ") << 100 << false << QString();
    QTest::newRow("name of 21 characters") << QString(21, 'b') << 20 << true << QString();
}

void tst_title_keys::normalise_entry()
{
    QFETCH(QString, typed);
    QFETCH(int, max_length);
    QFETCH(bool, is_name);
    QFETCH(QString, stored);

    // The leading :: is needed because the test slot of the same name hides the free function
    // inside this class.
    const QString result = ::normalise_entry(typed, max_length, is_name);
    QCOMPARE(result, stored);
    // QString treats a null and an empty string as equal, so the comparison above cannot tell
    // refused input from blank input.
    QCOMPARE(result.isNull(), stored.isNull());
}

// Null stays null, while empty or blank text gives an empty string that is not null. Callers can
// tell the two apart only through isNull().
void tst_title_keys::null_and_empty()
{
    QVERIFY(::normalise_entry(QString(), 100, false).isNull());
    const QString empty = ::normalise_entry(QStringLiteral(""), 100, false);
    QVERIFY(empty.isEmpty());
    QVERIFY(!empty.isNull());
    QVERIFY(!::normalise_entry(QStringLiteral("   "), 100, false).isNull());
}

void tst_title_keys::sort_title_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("key");

    QTest::newRow("suffix stays") << "Grand bleu (Le)"
                                  << "GRAND BLEU (LE)";
    QTest::newRow("accents folded") << "Éléphant"
                                    << "ELEPHANT";
    QTest::newRow("umlaut u kept") << "Über"
                                   << "ÜBER";
    QTest::newRow("capital accents") << "ÉTÉ"
                                     << "ETE";
    QTest::newRow("every folded letter") << "àâçéèêëîïôöù ÀÂÇÉÈÊËÎÏÔÖÙ"
                                         << "AACEEEEIIOOU AACEEEEIIOOU";
    // These letters are raised to capitals but keep their accents, so they sort after the plain
    // letters.
    QTest::newRow("letters outside the table") << "áäòìíóúûüÿñ"
                                               << "ÁÄÒÌÍÓÚÛÜŸÑ";
    QTest::newRow("sharp s") << "Straße"
                             << "STRASSE";
}

void tst_title_keys::sort_title()
{
    QFETCH(QString, title);
    QFETCH(QString, key);
    QCOMPARE(make_sort_title(title), key);
}

// Only strings are handled, so a core application without a GUI will do.
QTEST_GUILESS_MAIN(tst_title_keys)
#include "tst_title_keys.moc"
