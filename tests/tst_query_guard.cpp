// A reader of the store's shared query that lets a modal box run its own
// event loop in the middle of its rows: what that loop runs meanwhile (a
// loan tooltip, a screen reader's question about a cell) gets its answer on
// rows of its own, the reader keeps every one of its rows, and the program
// says loudly that a reader let events run in the middle of its rows.

#include "common/constants.h"
#include "catalogue_fixture.h"
#include "modal_answers.h"
#include "store/sql_functions.h"
#include "test_folder.h"
#include "ui/main_window.h"
#include "titles/core/title_model.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QToolTip>

namespace {

QStringList &criticals()
{
    static QStringList said;
    return said;
}

QtMessageHandler earlier_handler = nullptr;

void keep_criticals(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtCriticalMsg && text.contains(QStringLiteral("started by events while the rows")))
        criticals() << text;
    else if (earlier_handler)
        earlier_handler(type, context, text);
}

} // namespace

class tst_query_guard : public QObject
{
    Q_OBJECT

private slots:
    void reader_keeps_rows_through_modal_box_data();
    void reader_keeps_rows_through_modal_box();
};

void tst_query_guard::reader_keeps_rows_through_modal_box_data()
{
    QTest::addColumn<bool>("tooltip");
    QTest::addColumn<bool>("screen_reader");
    QTest::newRow("loan tooltip") << true << false;
    QTest::newRow("screen reader's question") << false << true;
    QTest::newRow("both") << true << true;
}

void tst_query_guard::reader_keeps_rows_through_modal_box()
{
    QFETCH(bool, tooltip);
    QFETCH(bool, screen_reader);

    test_folder folder;
    QVector<fixture_title> titles;
    QStringList names;
    for (int i = 0; i < 40; ++i) {
        names << QStringLiteral("Title %1").arg(i, 2, 10, QLatin1Char('0'));
        titles.append({names.last(), kino::type_dvd, {}});
        if (i % 3 == 0)
            titles.last().loans.append({kino::type_dvd, QStringLiteral("Paul")});
    }
    fill_catalogue(folder.database_path(), titles);
    folder.write_settings({{"Conf/Lang", "en"}, {"Infos/Version", kino::app_version}});
    MainWindow window(kino::lang_en, kino::app_version);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTableView *table = window.title_table();
    const QAbstractItemModel *model = table->model();
    QModelIndex lent_cell;
    for (int row = 0; row < model->rowCount() && !lent_cell.isValid(); ++row) {
        const QModelIndex cell = model->index(row, title_model::borrower_column);
        if (!cell.data().toString().isEmpty())
            lent_cell = cell;
    }
    QVERIFY(lent_cell.isValid());
    QAccessibleInterface *accessible_table = QAccessible::queryAccessibleInterface(table);
    QVERIFY(accessible_table && accessible_table->tableInterface());

    const QByteArray strict = qgetenv("KINOSHELF_STRICT_QUERY");
    qunsetenv("KINOSHELF_STRICT_QUERY");
    criticals().clear();
    earlier_handler = qInstallMessageHandler(keep_criticals);

    sql_functions *database = window.database();
    database->run_query(request::select_all_titles);
    QSqlQuery &reader = database->get_query_result()->query;
    QStringList read;
    QString tooltip_text;
    QString spoken;
    while (reader.next()) {
        read << reader.value(1).toString();
        if (read.size() != 3)
            continue;
        // The box's own loop runs the questions, from a timer, as a person
        // and a screen reader would while the box waits.
        modal_answers answers;
        answers.then([&](QDialog *box) {
            if (tooltip) {
                const QRect place = table->visualRect(lent_cell);
                QHelpEvent hover(QEvent::ToolTip, place.center(), table->viewport()->mapToGlobal(place.center()));
                QApplication::sendEvent(table->viewport(), &hover);
                tooltip_text = QToolTip::text();
            }
            if (screen_reader) {
                QAccessibleInterface *cell
                    = accessible_table->tableInterface()->cellAt(lent_cell.row(), lent_cell.column());
                if (cell)
                    spoken = cell->text(QAccessible::Description);
            }
            box->accept();
        });
        QMessageBox::information(&window, QStringLiteral("Reading"), QStringLiteral("Half read"));
        QVERIFY(answers.finished());
    }
    QToolTip::hideText();
    const int said_while_read = criticals().size();
    // Read to the end, the next request takes the query without a word.
    database->run_query(request::count_all_titles);
    qInstallMessageHandler(earlier_handler);
    if (!strict.isNull())
        qputenv("KINOSHELF_STRICT_QUERY", strict);

    QCOMPARE(read, names);
    if (tooltip)
        QVERIFY2(tooltip_text.contains(QStringLiteral("Paul")), qPrintable(tooltip_text));
    if (screen_reader)
        QVERIFY2(spoken.contains(QStringLiteral("Paul")), qPrintable(spoken));
    QVERIFY(said_while_read > 0);
    QCOMPARE(database->get_statistics()->total, QStringLiteral("40"));
    QCOMPARE(criticals().size(), said_while_read);
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    tst_query_guard test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_query_guard.moc"
