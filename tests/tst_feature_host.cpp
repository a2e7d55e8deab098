// A feature needs only what the window offers it, not the main window: the
// title menu driven on a small window of the test's own, over a real file.

#include "catalogue_fixture.h"
#include "catalogue_host.h"
#include "database_reading.h"
#include "old_database.h"
#include "test_folder.h"
#include "titles/title_menu.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QString add_title = QStringLiteral("Kinoshelf - Add title");

// Hidden windows are skipped because topLevelWidgets() also lists them. Null therefore means that
// no such window is on screen, which the test of the add form uses to check that it has closed.
QWidget *visible_window(const QString &title)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle() == title)
            return widget;
    }
    return nullptr;
}

QPushButton *button_of(QWidget *form, const QString &text)
{
    for (QPushButton *button : form->findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Reads the file by its path instead of asking the feature, and gives each title as "type|title",
// for example "DVD|Brazil". Ordering by Id gives the rows a fixed order to compare.
QStringList stored_rows(const QString &path)
{
    QStringList rows;
    for (const QVariantList &row :
         old_database::rows(path, QStringLiteral("SELECT type, title FROM films ORDER BY Id")))
        rows.append(row.at(0).toString() + QLatin1Char('|') + row.at(1).toString());
    return rows;
}

} // namespace

class tst_feature_host : public QObject
{
    Q_OBJECT

private slots:
    void add_through_form_data();
    void add_through_form();
    void delete_selected_titles();
};

void tst_feature_host::add_through_form_data()
{
    QTest::addColumn<QRect>("place");

    // The first host covers x from 40 to 679 and the second starts at 900, so no form position can
    // satisfy both rows.
    QTest::newRow("host left of the middle") << QRect(40, 300, 640, 480);
    QTest::newRow("host right of the middle") << QRect(900, 120, 800, 600);
}

void tst_feature_host::add_through_form()
{
    QFETCH(QRect, place);

    test_folder folder;
    fill_catalogue(folder.database_path(), {{QStringLiteral("Brazil"), QStringLiteral("DVD"), {}}});
    catalogue_host host(folder.database_path(), place);
    // The menu receives a pointer to the host, so the host is declared first and is destroyed
    // last.
    title_menu titles(host.database(), &host);

    // The call returns while the form is still open, which is why the test can go on to fill it
    // in.
    titles.slot_add_1_titles();
    QWidget *form = visible_window(add_title);
    QVERIFY(form);
    // Framed on the window the feature was given: the two places share no
    // point, so a form framed anywhere else misses one of them.
    QVERIFY2(place.contains(form->pos()), qPrintable(QStringLiteral("form at %1,%2").arg(form->x()).arg(form->y())));

    auto *field = form->findChild<QLineEdit *>();
    auto *type = form->findChild<QComboBox *>();
    QVERIFY(field);
    QVERIFY(type);
    QTest::keyClicks(field, QStringLiteral("le grand bleu"));
    // A missing type would make findText return -1 and clear the choice, and the stored row would
    // then not match.
    type->setCurrentIndex(type->findText(QStringLiteral("BLURAY")));
    QPushButton *ok = button_of(form, QStringLiteral("OK"));
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);

    // The title was typed as "le grand bleu": it is stored with the leading article moved to the
    // end in brackets and both parts capitalised. Brazil must still be there, unchanged.
    QCOMPARE(stored_rows(folder.database_path()),
             (QStringList {QStringLiteral("DVD|Brazil"), QStringLiteral("BLURAY|Grand bleu (Le)")}));
    // Exactly one refresh is expected, for row 0. The number of reported changes is left open, as
    // long as there is at least one.
    QCOMPARE(host.refreshed_rows(), QList<int> {0});
    QVERIFY(host.changes_reported() > 0);
    QCOMPARE(host.failures(), QStringList());
    QVERIFY(!visible_window(add_title));
}

void tst_feature_host::delete_selected_titles()
{
    test_folder folder;
    fill_catalogue(folder.database_path(),
                   {{QStringLiteral("Alien"), QStringLiteral("DVD"), {}},
                    {QStringLiteral("Brazil"), QStringLiteral("BLURAY"), {}},
                    {QStringLiteral("Casablanca"), QStringLiteral("DVD"), {}}});
    catalogue_host host(folder.database_path(), QRect(100, 100, 800, 600));
    title_menu titles(host.database(), &host);

    // The selection of the list's context menu: the titles the window says
    // are selected, nothing else.
    host.select_titles({QStringLiteral("Alien"), QStringLiteral("Casablanca")});
    titles.slot_delete_sql();

    // Brazil lies between the two selected titles, so deleting the range from Alien to Casablanca
    // instead of the selection would remove it too.
    QCOMPARE(titles_in(folder.database_path()), QStringList {QStringLiteral("Brazil")});
    QCOMPARE(integrity_of(folder.database_path()), QStringLiteral("ok"));
    QCOMPARE(host.refreshed_rows(), QList<int> {0});
    // The host collects the failures reported to it, so an empty list means that none was.
    QCOMPARE(host.failures(), QStringList());
}

QTEST_MAIN(tst_feature_host)
#include "tst_feature_host.moc"
