/*
 * Checks how titles typed into the one-row and five-row forms end up in the database and in the
 * main list. A case opens a form through its action, types into it, queues the answers to the
 * boxes that may come, and only then presses OK or Cancel, since the boxes open during that press.
 * Afterwards it compares the stored rows, the titles shown and the boxes that were answered. The
 * expected titles are in their stored form, with blanks trimmed, a leading article moved to the
 * end and a capital first letter.
 */
#include "store/sql_functions.h"
#include "tst_title_fixture.h"

#include <QInputDialog>

namespace {

// Caption of both the one-row and the five-row form, and of the length warning they raise.
const QString add_title = QStringLiteral("Kinoshelf - Add title");
const QString length_warning = QStringLiteral("Length of title must be less than 100 characters.");
// The blank at the end is part of the label and of the comparison.
const QString reentry_label = QStringLiteral("What is the title to add ? ");
// A reply that cancels the re-entry box.
const QString cancel = QStringLiteral("<cancel>");

// For each reply: the length warning is acknowledged, then the re-entry box
// (whose pre-filled text is recorded) gets the reply.
void answer_length_warnings(modal_answers &answers, const QStringList &replies, QStringList &prefilled)
{
    // One reply uses up two boxes, which is why the callers expect twice as many answers as
    // replies.
    for (const QString &reply : replies) {
        answers.press(QMessageBox::Ok);
        // The reply is copied because the function runs long after this loop has ended. The list
        // is held by reference, so the caller's list must live until the boxes are done.
        answers.then([reply, &prefilled](QDialog *dialog) {
            auto *input = qobject_cast<QInputDialog *>(dialog);
            // If another kind of dialog turns up, this marker lands in the list and makes the
            // caller's comparison fail with a readable text.
            prefilled.append(input ? input->textValue() : QStringLiteral("<no input box>"));
            if (reply == cancel) {
                dialog->reject();
                return;
            }
            if (input) {
                auto *line = input->findChild<QLineEdit *>();
                // The box opens with the refused text in it. Without clearing it, the reply ""
                // would type nothing and send the same 101 characters back.
                line->selectAll();
                QTest::keyClick(line, Qt::Key_Delete);
                type_text(line, reply);
            }
            dialog->accept();
        });
    }
}

QStringList dvd_rows(const QStringList &titles)
{
    QStringList rows;
    for (const QString &title : titles)
        rows.append(unlent(kino::type_dvd, title).text());
    return rows;
}

} // namespace

class tst_title_add : public QObject
{
    Q_OBJECT

private slots:
    void one_row_data();
    void one_row();
    void five_rows_data();
    void five_rows();
    void disc_type_data();
    void disc_type();
    void cancel_stores_nothing();
    void refused_third_title_adds_none();
};

void tst_title_add::one_row_data()
{
    QTest::addColumn<QString>("typed");
    // One entry for each length warning expected; an empty list means that no box may appear.
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<QStringList>("stored");

    const QString x100(100, QLatin1Char('x'));
    const QString x101(101, QLatin1Char('x'));
    const QString capital_x100 = QLatin1Char('X') + QString(99, QLatin1Char('x'));

    // The upper limit itself: 100 characters pass without a warning, and the first letter alone is
    // changed.
    QTest::newRow("exactly 100 characters") << x100 << QStringList() << QStringList {capital_x100};
    QTest::newRow("101 characters, shortened to 100") << x101 << QStringList {x100} << QStringList {capital_x100};
    // Two rounds, four boxes: 101 x are refused, the 102 y of the first reply are refused again,
    // and "zorro" is accepted and stored as "Zorro".
    QTest::newRow("re-entered too long again")
        << x101 << QStringList {QString(102, QLatin1Char('y')), QStringLiteral("zorro")} << QStringList {"Zorro"};
    QTest::newRow("re-entry cancelled") << x101 << QStringList {cancel} << QStringList();
    QTest::newRow("article and blanks around")
        << "  le grand bleu " << QStringList() << QStringList {"Grand bleu (Le)"};
    QTest::newRow("double quote kept") << "docteur \"Folamour\"" << QStringList()
                                       << QStringList {"Docteur \"Folamour\""};
    // The limit applies to the text as typed: "les " and 96 x make 100 characters and pass, though
    // the stored form has 96 characters plus the 6 of " (Les)", 102 in all.
    QTest::newRow("100 characters grow past 100 once the article moves")
        << QString("les " + QString(96, 'x')) << QStringList()
        << QStringList {QString("X" + QString(95, 'x') + " (Les)")};
    QTest::newRow("blanks only count as empty") << "   " << QStringList() << QStringList();
    // One character over the limit, yet no warning is expected: blanks are dropped before the
    // length counts.
    QTest::newRow("101 blanks count as empty") << QString(101, ' ') << QStringList() << QStringList();
    QTest::newRow("re-entered as blanks") << x101 << QStringList {"   "} << QStringList();
    QTest::newRow("re-entered empty") << x101 << QStringList {""} << QStringList();
}

void tst_title_add::one_row()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, replies);
    QFETCH(QStringList, stored);

    title_fixture program;
    program.trigger("action_add");
    QWidget *form = visible_form(add_title);
    QVERIFY(form);
    const QList<QLineEdit *> fields = fields_of(form);
    QCOMPARE(fields.size(), 1);
    type_text(fields.first(), typed);

    modal_answers answers;
    QStringList prefilled;
    answer_length_warnings(answers, replies, prefilled);
    if (replies.isEmpty())
        answers.reject(); // only there to end a box that should not appear
    press(form, QStringLiteral("OK"));

    // Without replies this must be 0, so the rejection queued above has to stay unused.
    QCOMPARE(answers.answered(), 2 * replies.size());
    QCOMPARE(program.stored(), dvd_rows(stored));
    QCOMPARE(program.shown_titles(), stored);
    QVERIFY(!visible_form(add_title));
    // Each re-entry box starts from the text that was too long.
    QStringList too_long;
    // Every text that was refused: the typed one, then all replies but the last. For the replies
    // of 102 y and "zorro" that is the 101 x followed by the 102 y.
    if (!replies.isEmpty())
        too_long = QStringList {typed} + replies.mid(0, replies.size() - 1);
    QCOMPARE(prefilled, too_long);
    // The texts come in pairs: even positions hold the warning, odd ones the re-entry box that
    // follows it.
    for (int i = 0; i < answers.answered(); i += 2) {
        QCOMPARE(answers.texts().at(i), length_warning);
        QCOMPARE(answers.texts().at(i + 1), reentry_label);
        QCOMPARE(answers.titles().at(i), add_title);
    }
}

void tst_title_add::five_rows_data()
{
    // Always five entries, one for each field of the form, with "" for a row left empty.
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<QStringList>("added");

    const QString x101(101, QLatin1Char('x'));
    // Cancelling the re-entry gives up that row alone; the rows before and after it are still
    // added.
    QTest::newRow("re-entry cancelled on row 2")
        << QStringList {"alpha", x101, "gamma", "delta", "epsilon"} << QStringList {cancel}
        << QStringList {"Alpha", "Gamma", "Delta", "Epsilon"};
    QTest::newRow("re-entry shortened on row 4") << QStringList {"alpha", "", "gamma", x101, ""}
                                                 << QStringList {"delta"} << QStringList {"Alpha", "Gamma", "Delta"};
    QTest::newRow("five empty rows") << QStringList {"", "", "", "", ""} << QStringList() << QStringList();
    // Titles need not be unique: both rows are stored, and the second gets its capital letter as
    // well.
    QTest::newRow("the same title twice")
        << QStringList {"Brazil", "", "brazil", "", ""} << QStringList() << QStringList {"Brazil", "Brazil"};
    // Stored in the order of the rows, Beta before Alpha, while the main list shows Alpha first.
    QTest::newRow("a row of blanks among others")
        << QStringList {"", "  ", "beta", "", "alpha"} << QStringList() << QStringList {"Beta", "Alpha"};
}

void tst_title_add::five_rows()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, replies);
    QFETCH(QStringList, added);

    title_fixture program;
    program.seed({unlent(kino::type_dvd, "Seeded dvd"), unlent(kino::type_bluray, "Seeded bluray")});
    // The list shows a single mode; after OK it must show every title again.
    program.trigger("action_dvd");
    QCOMPARE(program.shown_titles(), QStringList {"Seeded dvd"});

    program.trigger("action_add_5");
    QWidget *form = visible_form(add_title);
    QVERIFY(form);
    const QList<QLineEdit *> fields = fields_of(form);
    // Stops the test here if the count is wrong, before typed.at(i) could go out of range.
    QCOMPARE(fields.size(), 5);
    for (int i = 0; i < fields.size(); ++i)
        type_text(fields.at(i), typed.at(i));

    modal_answers answers;
    QStringList prefilled;
    answer_length_warnings(answers, replies, prefilled);
    if (replies.isEmpty())
        answers.reject();
    press(form, QStringLiteral("OK"));

    QCOMPARE(answers.answered(), 2 * replies.size());
    QStringList rows {unlent(kino::type_dvd, "Seeded dvd").text(), unlent(kino::type_bluray, "Seeded bluray").text()};
    rows += dvd_rows(added);
    QCOMPARE(program.stored(), rows);
    QStringList all_titles = QStringList {"Seeded dvd", "Seeded bluray"} + added;
    // The main list is ordered by sort title, not by insertion. std::sort may swap equal keys,
    // which does no harm here, as the two "Brazil" entries are identical.
    std::sort(all_titles.begin(), all_titles.end(),
              [](const QString &a, const QString &b) { return make_sort_title(a) < make_sort_title(b); });
    QCOMPARE(program.shown_titles(), all_titles);
    QVERIFY(!visible_form(add_title));
}

void tst_title_add::disc_type_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("is_combo");

    QTest::newRow("DVD") << "DVD"
                         << "0";
    QTest::newRow("BLURAY") << "BLURAY"
                            << "0";
    QTest::newRow("COMBO") << "COMBO"
                           << "1";
    QTest::newRow("COMBO+DIGITAL") << "COMBO+DIGITAL"
                                   << "1";
}

void tst_title_add::disc_type()
{
    QFETCH(QString, type);
    QFETCH(QString, is_combo);

    title_fixture program;
    program.trigger("action_add");
    QWidget *form = visible_form(add_title);
    QVERIFY(form);
    const QList<QComboBox *> choosers = choosers_of(form);
    QCOMPARE(choosers.size(), 1);
    // The extra parentheses keep the macro from splitting the list at its commas.
    QCOMPARE(items_of(choosers.first()), (QStringList {"DVD", "BLURAY", "COMBO", "COMBO+DIGITAL"}));
    // DVD is preset, so the other cases get DVD rows without touching the chooser.
    QCOMPARE(choosers.first()->currentText(), QStringLiteral("DVD"));
    // Shows two conversions at once: the stored title begins with a plain capital, "Eté", while
    // the sort title loses its accents and is all capitals, "ETE".
    type_text(fields_of(form).first(), QStringLiteral("été meurtrier (L')"));
    choose(choosers.first(), type);
    press(form, QStringLiteral("OK"));

    const QString row = QStringList {type, "Eté meurtrier (L')", "", "", "", "", is_combo}.join('|');
    QCOMPARE(program.stored(), QStringList {row});
    QCOMPARE(program.stored_sort_titles(), QStringList {"ETE MEURTRIER (L')"});
    QVERIFY(program.window().is_database_modified());
}

void tst_title_add::cancel_stores_nothing()
{
    title_fixture program;
    program.trigger("action_add_5");
    QWidget *form = visible_form(add_title);
    QVERIFY(form);
    type_text(fields_of(form).first(), "Brazil");
    // Too long on purpose: if Cancel still went through the length check, the guard would have a
    // box to answer.
    type_text(fields_of(form).at(1), QString(101, 'x'));
    modal_answers guard;
    guard.reject();
    press(form, QStringLiteral("Cancel"));

    QCOMPARE(guard.answered(), 0);
    QVERIFY(!visible_form(add_title));
    QCOMPARE(program.stored(), QStringList());
    QVERIFY(!program.window().is_database_modified());
}

// The five rows are added together: when the database refuses the third,
// the two before it are not left behind.
void tst_title_add::refused_third_title_adds_none()
{
    title_fixture program;
    program.seed({unlent(kino::type_dvd, "Seeded dvd")});
    // The trigger compares with 'Gamma', the stored form, because the typed "gamma" has its
    // capital by the time it is inserted.
    program.window().database()->run_query(
        request::execute_sql, QString(), QString(), QString(), QString(),
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON films WHEN NEW.title = 'Gamma' "
                       "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;"));
    // Without the trigger in place all five titles would be added, and the failure would show up
    // far from its cause.
    QVERIFY(program.window().database()->get_query_result()->succeeded);

    program.trigger("action_add_5");
    QWidget *form = visible_form(add_title);
    QVERIFY(form);
    const QList<QLineEdit *> fields = fields_of(form);
    const QStringList typed {"alpha", "beta", "gamma", "delta", "epsilon"};
    for (int i = 0; i < fields.size(); ++i)
        type_text(fields.at(i), typed.at(i));

    modal_answers answers;
    answers.press(QMessageBox::Ok);
    press(form, QStringLiteral("OK"));

    QVERIFY(answers.finished());
    // The fixed opening is followed by the database's own message, which carries the text given to
    // RAISE.
    QVERIFY(answers.last_text().startsWith(QStringLiteral("Database cannot be modified.\nReturn error is :\n")));
    QVERIFY(answers.last_text().contains(QStringLiteral("refused by the test")));
    QCOMPARE(program.stored(), QStringList {unlent(kino::type_dvd, "Seeded dvd").text()});
    QCOMPARE(program.shown_titles(), QStringList {"Seeded dvd"});
    // A refused addition leaves the database unmodified in the window's eyes, and the seeding does
    // not count as a change either.
    QVERIFY(!program.window().is_database_modified());
}

QTEST_MAIN(tst_title_add)
#include "tst_title_add.moc"
