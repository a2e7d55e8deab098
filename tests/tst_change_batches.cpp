// Actions on several titles write all their changes or none: a change that
// the database refuses halfway leaves every title as it was and says so.

#include "lending_fixture.h"
#include "modal_answers.h"

#include <QProgressBar>

namespace {

// The third of five titles, so an action working in list order has already changed two of them
// when the refusal comes.
const QString refused_title = QStringLiteral("Film 3");
const QString progress_title = QStringLiteral("Kinoshelf - Lent titles");
const QString cannot_modify = QStringLiteral("Database cannot be modified.\nReturn error is :\n");

// Odd numbers are DVDs and even ones Blu-rays. Despite its name, the second argument also lends
// the Blu-rays: catalogue(5, "Anne") puts Anne in the DVD column of Film 1, 3 and 5 and in the
// Blu-ray column of Film 2 and 4.
QList<title_row> catalogue(int count, const QString &dvd_borrower = QString())
{
    QList<title_row> titles;
    for (int i = 1; i <= count; ++i)
        titles.append({i % 2 ? kino::type_dvd : kino::type_bluray, QStringLiteral("Film %1").arg(i),
                       i % 2 ? dvd_borrower : QString(), i % 2 ? QString() : dvd_borrower});
    return titles;
}

QStringList names_of(const QList<title_row> &titles)
{
    QStringList names;
    for (const title_row &t : titles)
        names.append(t.title);
    return names;
}

// Builds the loan the database should hold for a title, with the flag and the name in the column
// of its own type. An empty borrower gives a default stored_loan, which stands for a title that is
// not lent.
stored_loan loan_of(const title_row &t, const QString &borrower)
{
    if (borrower.isEmpty())
        return {};
    return t.type == kino::type_dvd ? stored_loan {1, 0, borrower, QString()} : stored_loan {0, 1, QString(), borrower};
}

// Counts the paintings of the progress window while a lending runs.
class paint_counter : public QObject
{
public:
    // A filter on the application sees the events of windows made later too, so the counter can be
    // set up before the progress window exists.
    paint_counter() { qApp->installEventFilter(this); }
    ~paint_counter() override { qApp->removeEventFilter(this); }
    int paintings = 0;

protected:
    // Returning false lets each event go on to its widget. Child widgets count too, since the
    // title is read from the top-level window they belong to.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Paint && widget && widget->window()->windowTitle() == progress_title)
            ++paintings;
        return false;
    }
};

enum class action { lent_list, lent_to, remove, back };

} // namespace

// This stays outside the unnamed namespace because the macro specialises a Qt template. It must
// come before the first use of the type in a test column.
Q_DECLARE_METATYPE(action)

class tst_change_batches : public QObject
{
    Q_OBJECT

private slots:
    void refused_third_change_writes_nothing_data();
    void refused_third_change_writes_nothing();
    void lent_list_lends_every_title_data();
    void lent_list_lends_every_title();
};

void tst_change_batches::refused_third_change_writes_nothing_data()
{
    QTest::addColumn<action>("what");
    QTest::addColumn<QString>("borrower_before");

    QTest::newRow("lent list") << action::lent_list << QString();
    QTest::newRow("lent to, from the list") << action::lent_to << QString();
    QTest::newRow("remove, from the list") << action::remove << QString();
    // Giving back needs a loan to end, so this row starts with the titles lent to Anne.
    QTest::newRow("back, from the list") << action::back << "Anne";
}

void tst_change_batches::refused_third_change_writes_nothing()
{
    QFETCH(action, what);
    QFETCH(QString, borrower_before);

    const QList<title_row> titles = catalogue(5, borrower_before);
    lending_scene scene(titles, keeping_off);
    // RAISE(ABORT) undoes the refused statement but keeps earlier ones of the same transaction.
    // Without a rollback by the action, the first two titles would stay changed.
    const QString path = scene.folder().database_path();
    // The database itself refuses any change of the third title.
    for (const char *change : {"UPDATE", "DELETE"})
        read_database(path,
                      QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON films WHEN OLD.title = '%2' "
                                     "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;")
                          .arg(QLatin1String(change), refused_title));
    scene.select_titles(names_of(titles));
    // Read after the selection, so the comparison at the end covers the action alone.
    const int refreshes_before = scene.refreshes();

    modal_answers answers;
    switch (what) {
    case action::lent_list:
        scene.choose_in_context_menu(QStringLiteral("Add to lent list"));
        // The answers are queued before the trigger, because the dialogs open and wait inside that
        // call. Ok closes the error message.
        answers.type_and_accept("Paul").press(QMessageBox::Ok);
        scene.trigger("action_lent_list");
        break;
    case action::lent_to:
        answers.type_and_accept("Paul").press(QMessageBox::Ok);
        scene.choose_in_context_menu(QStringLiteral("Lent to"));
        break;
    case action::remove:
        answers.press(QMessageBox::Ok); // none is lent: no question before
        scene.choose_in_context_menu(QStringLiteral("Remove"));
        break;
    case action::back:
        answers.press(QMessageBox::Ok);
        scene.choose_in_context_menu(QStringLiteral("Back"));
        break;
    }

    QVERIFY(answers.finished());
    QVERIFY2(answers.last_text().startsWith(cannot_modify), qPrintable(answers.last_text()));
    QVERIFY(answers.last_text().contains(QStringLiteral("refused by the test")));
    QCOMPARE(answers.texts().filter(cannot_modify).size(), 1); // said once, not once per title
    for (const title_row &t : titles)
        QCOMPARE(scene.loan(t.title), loan_of(t, borrower_before));
    // Matters for the remove row: two deletions kept before the refusal would leave 3 titles out
    // of 5.
    QCOMPARE(read_database(path, QStringLiteral("SELECT count(*) FROM films;")).value(0).value(0).toInt(),
             titles.size());
    QCOMPARE(read_database(path, QStringLiteral("PRAGMA integrity_check;")).value(0).value(0).toString(),
             QStringLiteral("ok"));
    QVERIFY(!scene.window().is_database_modified());
    QCOMPARE(scene.refreshes(), refreshes_before);

    // The database is usable again at once: the same action on the others.
    read_database(path, QStringLiteral("DROP TRIGGER refuse_UPDATE;"));
    read_database(path, QStringLiteral("DROP TRIGGER refuse_DELETE;"));
    // Both lending rows try again through "Lent to". A name but no button press is queued, since
    // no error message is expected this time.
    if (what == action::lent_list || what == action::lent_to) {
        modal_answers again;
        again.type_and_accept("Paul");
        scene.select_titles(names_of(titles));
        scene.choose_in_context_menu(QStringLiteral("Lent to"));
        QVERIFY(again.finished());
        for (const title_row &t : titles)
            QCOMPARE(scene.loan(t.title), loan_of(t, "Paul"));
        QVERIFY(scene.window().is_database_modified());
    }
}

void tst_change_batches::lent_list_lends_every_title_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("six titles") << 6;
    QTest::newRow("four hundred titles") << 400;
}

void tst_change_batches::lent_list_lends_every_title()
{
    QFETCH(int, count);

    const QList<title_row> titles = catalogue(count);
    lending_scene scene(titles, keeping_off);
    scene.select_titles(names_of(titles));
    scene.choose_in_context_menu(QStringLiteral("Add to lent list"));
    // Taken after the titles are put on the lent list, so the difference of 1 checked below
    // belongs to the lending alone, whether 6 or 400 titles are lent.
    const int refreshes_before = scene.refreshes();

    // Must exist before the trigger: the progress window comes and goes within that call.
    paint_counter painted;
    modal_answers answers;
    answers.type_and_accept("Paul");
    scene.trigger("action_lent_list");
    QVERIFY(answers.finished());
    // The one answer is the borrower's name.
    QCOMPARE(answers.answered(), 1); // no title asked a question

    for (const title_row &t : titles)
        QCOMPARE(scene.loan(t.title), loan_of(t, "Paul"));
    QCOMPARE(scene.refreshes() - refreshes_before, 1);
    QVERIFY(scene.window().is_database_modified());
    QVERIFY(painted.paintings > 0);
    QVERIFY(!visible_progress_bar(progress_title));
    QCOMPARE(scene.cell(scene.row_of(titles.last().title), title_model::borrower_column), QString("Paul"));
}

QTEST_MAIN(tst_change_batches)
#include "tst_change_batches.moc"
