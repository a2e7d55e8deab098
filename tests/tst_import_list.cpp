// Importing a list through the real main window: the preview answered with
// the keyboard, the titles and loans checked in the database file
// afterwards, the program's own export read back to the same bytes, and
// nothing written on Cancel or when the import fails or is killed part-way.

#include "catalogue_fixture.h"
#include "common/constants.h"
#include "database_reading.h"
#include "file_size_limit.h"
#include "import/import_writer.h"
#include "import/ui/import_list.h"
#include "import/ui/import_preview.h"
#include "lending_fixture.h"
#include "modal_answers.h"
#include "store/sql_functions.h"
#include "test_folder.h"
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTranslator>

#include <memory>

#include <zip.h>

namespace {

// Titles a catalogue can hold that a list could mangle: quotes and
// separators, accents, articles already moved, the same title twice and
// on two disc types, and every way a combo is lent.
QVector<fixture_title> awkward_catalogue()
{
    // Other tests depend on these numbers: 13 titles, 7 of them lent, and 9 open loans, because
    // Heat and Matrix (The) are each out on both discs. A title added, dropped or lent differently
    // here changes what own_export_reads_back_to_the_same_bytes must expect.
    return {
        {QStringLiteral("Tom & Jerry; <\"Best of\">"), kino::type_dvd, {}},
        {QStringLiteral("Paris, je t'aime"), kino::type_bluray, {{kino::type_bluray, "Paul"}}},
        {QStringLiteral("Heat"), kino::type_combo, {{kino::type_combo, "Anne"}, {kino::type_bluray, "ANNE"}}},
        {QStringLiteral("Heat"), kino::type_dvd, {}},
        {QStringLiteral("Matrix (The)"), kino::type_combo, {{kino::type_dvd, "Anne"}, {kino::type_bluray, "<Bruno>"}}},
        {QStringLiteral("Grand bleu (Le)"), kino::type_bluray, {{kino::type_bluray, QStringLiteral("Zoé")}}},
        {QStringLiteral("La Land (La)"), kino::type_dvd, {}},
        {QStringLiteral("Eté meurtrier (L')"), kino::type_dvd, {}},
        {QStringLiteral("Dune"), kino::type_combo_digital, {{kino::type_bluray, QStringLiteral("Léa")}}},
        {QStringLiteral("Casino"), kino::type_combo, {{kino::type_dvd, "Marc"}}},
        {QStringLiteral("Amélie"), kino::type_dvd, {{kino::type_dvd, "Paul"}}},
        {QStringLiteral("Alien"), kino::type_dvd, {}},
        {QStringLiteral("Alien"), kino::type_dvd, {}},
    };
}

// What the preview showed.
struct preview_seen
{
    QString new_count;
    QString already_count;
    QString unreadable_count;
    // Empty when the box is hidden, whatever text it holds.
    QString problems;
    QString notes; // lines imported with a change
    QString column; // the column the titles are taken from
    QStringList first_row; // the first title as it will be stored
    QString loans; // the loans check box's text, empty when hidden
    // Whether the disc-type chooser was on view, not what it was set to.
    bool type_chooser = false;
    bool stayed_open = false; // the key did not close it (then Escape did)
    QStringList unnamed; // controls a screen reader could reach without a name
};

// Reads the preview, then answers it with one key: Return (the default
// button, Import) or Escape; a disc type is chosen first when given.
// The preview's disc-type chooser: the combo box that offers the types.
QComboBox *type_chooser_of(QDialog *preview)
{
    // The preview also has the title_column combo box, so the chooser is told apart by its
    // contents. findChildren returns hidden widgets too, so a chooser that is not on view is still
    // found.
    for (QComboBox *box : preview->findChildren<QComboBox *>()) {
        if (box->findText(kino::type_combo_digital) >= 0)
            return box;
    }
    // answer_preview uses the result without a test for null, so the preview must always hold the
    // chooser and hide it when it is not needed.
    return nullptr;
}

// The returned step runs later, when modal_answers meets the dialog, and writes into seen by
// reference. So seen must outlive the answers object, which is why the tests declare it first. The
// key and the type are copied into the step.
modal_answers::step answer_preview(preview_seen &seen, Qt::Key key, const QString &type = QString())
{
    return [&seen, key, type](QDialog *dialog) {
        auto *preview = qobject_cast<import_preview *>(dialog);
        // Any other dialog is closed at once so that the test goes on. The fields of seen then
        // keep their defaults and the test's comparisons fail, where an unanswered modal dialog
        // would hang.
        if (!preview) {
            dialog->reject();
            return;
        }
        // Chosen before anything is read, so that what seen records is the preview after the
        // choice.
        if (!type.isEmpty())
            type_chooser_of(preview)->setCurrentText(type);
        const QList<QLabel *> labels = preview->findChildren<QLabel *>();
        // A count is found through its label: the label's buddy is the line edit that shows the
        // number. Labels without a buddy are passed over. The starts are English, so the counts
        // mean something only with the English interface; preview_in_french does not check them.
        const auto count_of = [&labels](const QString &start) {
            for (QLabel *label : labels) {
                if (label->buddy() && label->text().startsWith(start))
                    return qobject_cast<QLineEdit *>(label->buddy())->text();
            }
            return QStringLiteral("<none>");
        };
        seen.new_count = count_of("New titles");
        seen.already_count = count_of("Already");
        seen.unreadable_count = count_of("Lines that are not imported:");
        auto *problems = preview->findChild<QPlainTextEdit *>("problems");
        // isVisibleTo asks whether the box would show whenever the preview does, so text left in a
        // hidden box is not taken for something the user saw.
        seen.problems = problems->isVisibleTo(preview) ? problems->toPlainText() : QString();
        auto *notes = preview->findChild<QPlainTextEdit *>("changes");
        seen.notes = notes->isVisibleTo(preview) ? notes->toPlainText() : QString();
        seen.column = preview->findChild<QComboBox *>("title_column")->currentText();
        auto *first = preview->findChild<QTableWidget *>("first_titles");
        seen.first_row.clear();
        // An empty table has no row 0 to read, so the row count is tested first and first_row
        // stays empty.
        for (int c = 0; first->rowCount() > 0 && c < first->columnCount(); ++c)
            seen.first_row << first->item(0, c)->text();
        // The check box is looked up without a name, so the first one found is taken. A second
        // check box in the preview would need a name in this lookup.
        auto *loans = preview->findChild<QCheckBox *>();
        seen.loans = loans->isVisibleTo(preview) ? loans->text() : QString();
        seen.type_chooser = type_chooser_of(preview)->isVisibleTo(preview);
        // Only what the keyboard can reach counts: on view and with some focus policy. The class
        // name is recorded so that a failed comparison tells which kind of control lacks a name.
        for (QWidget *control : preview->findChildren<QWidget *>()) {
            if (control->isVisibleTo(preview) && control->focusPolicy() != Qt::NoFocus
                && control->accessibleName().isEmpty())
                seen.unnamed << QString::fromLatin1(control->metaObject()->className());
        }
        // The key goes where the dialog's keyboard focus is: Import at first.
        QTest::keyClick(preview->focusWidget() ? preview->focusWidget() : preview, key);
        // keyClick delivers its events before it returns, so a preview closed by the key is
        // already hidden here. When Import cannot be pressed, as with a list whose one title is
        // already there, Return leaves the preview open and Escape must end it, or
        // import_list::offer would not return.
        seen.stayed_open = preview->isVisible();
        if (seen.stayed_open)
            QTest::keyClick(preview, Qt::Key_Escape);
    };
}

// Every title of the file with its lending columns, as "type|title|dvd
// flag|bluray flag|dvd borrower|bluray borrower", in Id order.
QStringList stored_rows(const QString &database)
{
    // Two columns follow the ones named above: is_combo and sort_title. A combo reads, for
    // example, "COMBO|Eté meurtrier (L')|0|0|||1|ETE MEURTRIER (L')".
    QStringList rows;
    const auto read = read_database(database,
                                    QStringLiteral("SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,"
                                                   "is_combo,sort_title FROM films ORDER BY Id;"));
    // Each arg call fills the lowest markers still left in the text, those inside a value just
    // filled in included. A test title must therefore hold no percent sign followed by a digit.
    for (const QVariantList &r : read)
        rows << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                    .arg(r[0].toString(), r[1].toString())
                    .arg(r[2].toInt())
                    .arg(r[3].toInt())
                    .arg(r[4].toString(), r[5].toString())
                    .arg(r[6].toInt())
                    .arg(r[7].toString());
    return rows;
}

// The open loans as "title|disc|borrower|day".
QStringList open_loans(const QString &database)
{
    // A loan is open while returned_on is empty. The day is the first ten characters of lent_on,
    // the same form as today() gives. Expected lists must follow the query's order, title and then
    // disc, so BLURAY comes before DVD for a combo out on both.
    QStringList loans;
    const auto read
        = read_database(database,
                        QStringLiteral("SELECT title,disc,borrower,substr(lent_on,1,10) FROM kinoshelf_loans "
                                       "WHERE returned_on='' ORDER BY title,disc;"));
    for (const QVariantList &r : read)
        loans << QStringLiteral("%1|%2|%3|%4").arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString());
    return loans;
}

// A folder that does not exist gives an empty list, so a test can ask for "no snapshot" without
// knowing whether the folder was ever made.
QStringList snapshots_in(const QString &folder)
{
    return QDir(folder + QStringLiteral("/snapshots")).entryList(QDir::Files);
}

// Gives year, month and day as 2024-03-01, to be compared with the loan days that open_loans cuts
// out.
QString today()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

// The writing of a big import in a process of its own, killed by the test
// part-way: `tst_import_list --write-import DATABASE TITLES`.
int write_import_child(int argc, char *argv[])
{
    // main calls this only with exactly four arguments, so argv[2] and argv[3] are there to read.
    QApplication application(argc, argv);
    sql_functions database(nullptr, QString::fromLocal8Bit(argv[2]));
    QVector<planned_title> titles;
    // Text that is not a number gives 0, and so an import without titles.
    const int count = QByteArray(argv[3]).toInt();
    for (int i = 0; i < count; ++i) {
        planned_title title;
        // Six digits padded with zeros, such as "Imported 000007", keep all titles apart up to a
        // million.
        title.title = QStringLiteral("Imported %1").arg(i, 6, 10, QLatin1Char('0'));
        title.type = i % 2 ? kino::type_combo : kino::type_dvd;
        // Every seventh title is lent, from 0 on. The borrower is set on all of them, so the
        // test's count of loans also shows that a borrower without the flag makes no loan. Odd
        // numbers are combos, so title 7 is a combo of which only the DVD is out.
        title.dvd_lent = i % 7 == 0;
        title.dvd_borrower = QStringLiteral("Paul");
        titles.append(title);
    }
    // The exit code tells the parent a finished import (0) from a refused one (1); the parent
    // accepts only 0 or a kill.
    return write_import(&database, titles) ? 0 : 1;
}

// A zip file of these parts, as a spreadsheet or a Tellico collection is
// made; empty when it cannot be written.
QByteArray zip_of(const QList<QPair<QString, QByteArray>> &parts)
{
    // The folder and the zip in it are deleted when this function returns, so the bytes are read
    // in the return statement itself. An empty result does not go unnoticed:
    // lists_through_the_import first checks that it has bytes.
    QTemporaryDir folder;
    const QString path = folder.filePath("parts.zip");
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return QByteArray();
    // The zip library is told not to free the buffer and does not copy it, so the bytes must stay
    // alive until zip_close. They do, because name and bytes refer into the caller's list.
    for (const auto &[name, bytes] : parts) {
        zip_source_t *source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        // One negative index stands for both failures, a source that could not be made and a part
        // that could not be added.
        const zip_int64_t index
            = source ? zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            // The archive takes over the source only when adding it succeeds, so after a failure
            // it is freed here. The archive is then dropped without writing anything.
            zip_source_free(source);
            zip_discard(archive);
            return QByteArray();
        }
        // An OpenDocument file names its kind first, uncompressed.
        if (name == "mimetype")
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    // The parts are read, compressed and written only now, so an error such as a full disk shows
    // here and not in the loop.
    if (zip_close(archive) != 0)
        return QByteArray();
    return file_bytes(path);
}

// An OpenDocument spreadsheet of two sheets: the first is the list, with
// a cell holding a semicolon and a coded blank, empty rows between, and the
// million empty rows a sheet ends with.
QByteArray ods_file()
{
    // The last row stands for 1048570 rows of 1024 cells, over a billion in all, so a reader that
    // unfolds repeats one by one would not finish. The coded blank must give "Crouching Tiger;
    // Hidden Dragon", the note inside the cell must stay out of the title, and nothing of the
    // second sheet may appear.
    const QByteArray content(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
        "<table:table table:name=\"Films\"><table:table-column table:number-columns-repeated=\"3\"/>"
        "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Titre</text:p></table:table-cell>"
        "<table:table-cell><text:p>Support</text:p></table:table-cell>"
        "<table:table-cell><text:p>Emprunteur</text:p></table:table-cell></table:table-row>"
        "<table:table-row><table:table-cell><text:p>Crouching Tiger;<text:s/>Hidden Dragon</text:p>"
        "<office:annotation><text:p>a note</text:p></office:annotation></table:table-cell>"
        "<table:table-cell><text:p>Blu-ray</text:p></table:table-cell><table:table-cell/></table:table-row>"
        "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell table:number-columns-repeated=\"1024\"/>"
        "</table:table-row>"
        "<table:table-row><table:table-cell><text:p>Am\xC3\xA9lie</text:p></table:table-cell>"
        "<table:table-cell><text:p>DVD</text:p></table:table-cell>"
        "<table:table-cell><text:p>paul</text:p></table:table-cell></table:table-row>"
        "<table:table-row table:number-rows-repeated=\"1048570\">"
        "<table:table-cell table:number-columns-repeated=\"1024\"/></table:table-row></table:table>"
        "<table:table table:name=\"Other\"><table:table-row><table:table-cell><text:p>Not this</text:p>"
        "</table:table-cell></table:table-row></table:table>"
        "</office:spreadsheet></office:body></office:document-content>");
    // The kind must be the first part in the list, since zip_of adds the parts in the order given.
    return zip_of({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}});
}

// An Office Open XML workbook whose first sheet is the second part listed,
// with shared, rich and inline strings.
QByteArray xlsx_file()
{
    // The workbook names rId1 as its first sheet, but the relations list rId2 first, so a reader
    // that takes the first relation finds "Not this". Shared strings count from 0: cell A2 holds
    // 2, the third string, whose two runs join to "Good, the Bad", and B2 holds 3, "BD", imported
    // as BLURAY. Row 3 is absent and must not end the list.
    const QByteArray main("xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"");
    const QByteArray relations("xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"");
    return zip_of({
        {"[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>"},
        {"xl/workbook.xml",
         "<workbook " + main + " " + relations
             + "><sheets><sheet name=\"Films\" sheetId=\"1\" r:id=\"rId1\"/>"
               "<sheet name=\"Other\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId2\" Target=\"worksheets/sheet2.xml\"/>"
         "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/sharedStrings.xml",
         "<sst " + main
             + "><si><t>Title</t></si><si><t>Type</t></si>"
               "<si><r><t>Good, </t></r><r><t>the Bad</t></r></si><si><t>BD</t></si></sst>"},
        {"xl/worksheets/sheet1.xml",
         "<worksheet " + main
             + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
               "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\" t=\"s\"><v>3</v></c></row>"
               "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>Heat</t></is></c><c r=\"B4\" t=\"inlineStr\">"
               "<is><t>DVD</t></is></c></row></sheetData></worksheet>"},
        {"xl/worksheets/sheet2.xml",
         "<worksheet " + main
             + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Not this</t>"
               "</is></c></row></sheetData></worksheet>"},
    });
}

// A collection as Tellico saves it: tellico.xml in a zip, the loans of its
// borrowers beside the entries.
QByteArray tellico_file()
{
    // A loan points to its entry by number: entryRef 2 is Heat and 4 is Dune. Both have a loanDate
    // well in the past, so a loan wrongly dated on the day of the import would show. The format
    // element holds a video standard, which must not be taken for the disc type.
    return zip_of({{"tellico.xml",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<!DOCTYPE tellico PUBLIC \"-//Robby Stephenson/DTD Tellico V11.0//EN\" "
                    "\"http://periapsis.org/tellico/dtd/v11/tellico.dtd\">\n"
                    "<tellico xmlns=\"http://periapsis.org/tellico/\" syntaxVersion=\"11\">\n"
                    " <collection title=\"My Videos\" type=\"3\">\n"
                    "  <fields><field name=\"title\" title=\"Title\" type=\"1\"/></fields>\n"
                    "  <entry id=\"1\"><title>Alien</title><medium>DVD</medium><format>PAL</format>"
                    "<year>1979</year></entry>\n"
                    "  <entry id=\"2\"><title>Heat</title><medium>Blu-ray</medium><format>NTSC</format></entry>\n"
                    "  <entry id=\"3\"><title>Ronin</title><medium>VHS</medium></entry>\n"
                    "  <entry id=\"4\"><title>Dune</title><medium>DVD</medium></entry>\n"
                    "  <borrowers>\n"
                    "   <borrower name=\"anne martin\" uid=\"b1\">\n"
                    "    <loan uid=\"l1\" entryRef=\"2\" loanDate=\"2024-03-01\" dueDate=\"2024-04-01\">soon</loan>\n"
                    "   </borrower>\n"
                    "   <borrower name=\"Paul\" uid=\"b2\"><loan uid=\"l2\" entryRef=\"4\" loanDate=\"2023-12-24\"/>"
                    "</borrower>\n"
                    "  </borrowers>\n"
                    " </collection>\n"
                    "</tellico>\n"}});
}

// Every title of the file as "type|title|dvd flag|bluray flag|dvd
// borrower|bluray borrower", in Id order.
QStringList lending_rows(const QString &database)
{
    // The rows of stored_rows without is_combo and sort_title, so that the expected rows of
    // lists_through_the_import say only what the list itself says.
    QStringList rows;
    for (const QVariantList &r : read_database(
             database, "SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to FROM films ORDER BY Id;"))
        rows << QStringLiteral("%1|%2|%3|%4|%5|%6")
                    .arg(r[0].toString(), r[1].toString())
                    .arg(r[2].toInt())
                    .arg(r[3].toInt())
                    .arg(r[4].toString(), r[5].toString());
    return rows;
}

// Sorted by name, so the expected names must be in alphabetical order.
QStringList names_in(const QString &database)
{
    QStringList names;
    for (const QVariantList &r : read_database(database, "SELECT names FROM borrowers ORDER BY names;"))
        names << r[0].toString();
    return names;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, a slot with a _data partner once
// for each of its rows, and cleanup after every run. The tests share only the folder and the
// window below, and no test finds anything left by another: each builds its own catalogue.
class tst_import_list : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void own_export_reads_back_to_the_same_bytes_data();
    void own_export_reads_back_to_the_same_bytes();
    void list_files_data();
    void list_files();
    void lists_through_the_import_data();
    void lists_through_the_import();
    void enter_imports_from_each_control_data();
    void enter_imports_from_each_control();
    void cancel_writes_nothing();
    void preview_in_french();
    void refused_title_writes_nothing();
    void full_disk_imports_nothing();
    void killed_import_leaves_all_or_nothing_data();
    void killed_import_leaves_all_or_nothing();

private:
    void open_window(const QVector<fixture_title> &titles);
    QByteArray export_csv();

    // Declared before the window, so that it is destroyed after it: members go in reverse order,
    // and the window works on the database in this folder.
    std::unique_ptr<test_folder> m_folder;
    std::unique_ptr<MainWindow> m_window;
};

void tst_import_list::initTestCase()
{
    // A file dialog of the desktop has no widgets a test can work. With Qt's own dialogs the save
    // dialog of export_csv can be answered like the other modal dialogs.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void tst_import_list::cleanup()
{
    // The window goes first, as its database lies in the folder. This also runs after a failed
    // check, which leaves the test function early.
    m_window.reset();
    m_folder.reset();
}

void tst_import_list::open_window(const QVector<fixture_title> &titles)
{
    // Both are emptied before anything new is made, as a test may call this twice. Assigning a new
    // folder straight over the old one would build the new one first, and the end of the old one
    // would then make the program forget it.
    m_window.reset();
    m_folder.reset(); // its end forgets the program folder
    m_folder = std::make_unique<test_folder>();
    // Filled before the window exists, so the window starts with these titles and its list needs
    // no refresh.
    fill_catalogue(m_folder->database_path(), titles);
    m_window = std::make_unique<MainWindow>(kino::lang_en, kino::app_version);
}

QByteArray tst_import_list::export_csv()
{
    const QString target = m_folder->file(QStringLiteral("/exported.csv"));
    // Without an older file there, the bytes read below can only come from this export.
    QFile::remove(target);
    modal_answers answers;
    // The answer must be waiting before the action is triggered, because trigger returns only
    // after the save dialog has been closed.
    answers.then(save_as(target));
    m_window->findChild<QAction *>(QStringLiteral("action_export_csv"))->trigger();
    // An export that never asked for a file name gives empty bytes, which fail the callers'
    // comparisons.
    if (!answers.finished())
        return QByteArray();
    return file_bytes(target);
}

void tst_import_list::own_export_reads_back_to_the_same_bytes_data()
{
    QTest::addColumn<bool>("dropped"); // on the list, else opened by path
    QTest::newRow("opened") << false;
    QTest::newRow("dropped on the list") << true;
}

// A catalogue exported, then imported into an empty one, exports to the
// same bytes; the loans start on the day of the import.
void tst_import_list::own_export_reads_back_to_the_same_bytes()
{
    QFETCH(bool, dropped);
    open_window(awkward_catalogue());
    const QByteArray exported = export_csv();
    // Both borrowers of a combo are in one field here, the hardest form for the import to take
    // apart again. The check also stops the test when the export failed, as two empty exports
    // would otherwise compare equal.
    QVERIFY(exported.contains("Matrix (The);YES;Anne (DVD)  -  <Bruno> (BLURAY)"));
    // The list lies outside the test folder, because the second open_window deletes that folder.
    // The process number keeps two runs at the same time from sharing the file.
    const QString list
        = QDir::tempPath() + QStringLiteral("/kinoshelf-import-%1.csv").arg(QCoreApplication::applicationPid());
    QVERIFY(write_file_bytes(list, exported));

    open_window({});
    preview_seen seen;
    modal_answers answers;
    answers.then(answer_preview(seen, Qt::Key_Return));
    if (dropped) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(list)});
        // Item views receive drags on their viewport, so the events are sent there. A drop is
        // taken only after the drag entered and was accepted, hence the two events in this order.
        QWidget *viewport = m_window->title_table()->viewport();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        QVERIFY(drop.isAccepted());
        // The import may start only after the drop event has returned, so the event loop is kept
        // running until the preview is answered. The answer comes before the titles are written,
        // so the next line waits for the rows as well.
        QTRY_VERIFY_WITH_TIMEOUT(answers.finished(), 10000);
        QTRY_COMPARE(m_window->list_model()->rowCount(), 13);
    } else {
        // Called directly, offer returns only when the import is over, so there is nothing to wait
        // for.
        QVERIFY(import_list::offer(m_window.get(), list));
        QVERIFY(answers.finished());
    }
    QFile::remove(list);

    QCOMPARE(seen.new_count, QStringLiteral("13"));
    QCOMPARE(seen.already_count, QStringLiteral("0"));
    QCOMPARE(seen.problems, QString());
    // Titles are counted here, not loans: a combo out on both discs counts once, which makes 7
    // titles for the 9 loans checked below.
    QVERIFY2(seen.loans.startsWith("&Take over the 7 lent titles of the list as loans, dated today"),
             qPrintable(seen.loans));
    QCOMPARE(m_window->list_model()->rowCount(), 13);
    QCOMPARE(snapshots_in(m_folder->path()), QStringList()); // nothing to keep of an empty catalogue
    // Compared line by line, so that a failure names the first line that differs. This is the
    // second export, made from the catalogue that was imported.
    QCOMPARE(export_csv().split('\n'), exported.split('\n'));
    const QString day = today();
    // Heat was lent as a whole combo and comes back as one loan for each disc. The other Heat, a
    // DVD on its own, is not lent and must add no loan.
    QCOMPARE(open_loans(m_folder->database_path()),
             QStringList({"Amélie|DVD|Paul|" + day, "Casino|DVD|Marc|" + day, "Dune|BLURAY|Léa|" + day,
                          "Grand bleu (Le)|BLURAY|Zoé|" + day, "Heat|BLURAY|Anne|" + day, "Heat|DVD|Anne|" + day,
                          "Matrix (The)|BLURAY|<Bruno>|" + day, "Matrix (The)|DVD|Anne|" + day,
                          "Paris, je t'aime|BLURAY|Paul|" + day}));
    QCOMPARE(read_database(m_folder->database_path(), "PRAGMA integrity_check;"), QList<QVariantList>({{"ok"}}));
}

void tst_import_list::list_files_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("type"); // chosen for lines without one; empty: left as it is
    QTest::addColumn<QStringList>("counts"); // new, already there, not imported
    QTest::addColumn<QString>("problems");
    QTest::addColumn<bool>("type_chooser");
    QTest::addColumn<QStringList>("added"); // rows after the catalogue's two

    const QString day = QLocale().toString(QDate::currentDate(), QLocale::LongFormat);
    // Four lines give three new titles and one already there: "alien" matches the catalogue's
    // Alien in spite of its small letter. The last line has no disc type, so it takes the COMBO
    // chosen in the preview, and its article moves to the end: "Eté meurtrier (L')".
    QTest::newRow("spreadsheet: commas, quotes, byte-order mark")
        << QByteArray("\xEF\xBB\xBFTitle,Disc,Lent,Borrower\r\n\"Good, the Bad\",Blu-ray,yes,paul\r\n"
                      "\"Say \"\"Hi\"\"\",dvd,no,\r\nalien,DVD,,\r\nl'\xC3\xA9t\xC3\xA9 meurtrier,,,\r\n")
        << "COMBO" << QStringList {"3", "1", "0"} << QString() << true
        << QStringList {"BLURAY|Good, the Bad|0|1||Paul|0|GOOD, THE BAD", "DVD|Say \"Hi\"|0|0|||0|SAY \"HI\"",
                        "COMBO|Eté meurtrier (L')|0|0|||1|ETE MEURTRIER (L')"};
    // The letter a of Léa is written as \x61, because a plain a after \xE9 would be read as a
    // further hex digit of the same escape. The byte \x9C is the œ of Windows-1252 and no letter
    // in Latin-1, so it tells the two encodings apart.
    QTest::newRow("Windows-1252, French header, tabs")
        << QByteArray("Titre\tType\tPr\xEAt\xE9\tEmprunteur\nC\x9Cur fid\xE8le\tDVD\tOUI\tL\xE9\x61\n"
                      "Am\xE9lie\tBLURAY\t\t\n")
        << QString() << QStringList {"2", "0", "0"} << QString() << false
        << QStringList {"DVD|Cœur fidèle|1|0|Léa||0|CŒUR FIDELE", "BLURAY|Amélie|0|0|||0|AMELIE"};
    // Lines are counted from 1 with the header included. The 101 letters are one over the limit,
    // and the message quotes only the first 80 and an ellipsis. Heat is new although the catalogue
    // has it, because that one is a DVD and this one a BLURAY.
    QTest::newRow("unreadable lines and a title too long")
        << QByteArray("Type;Title;Lent;Borrower\nVHS;Rocky;;\nDVD;;;\nBLURAY;Heat;YES;Anne\nDVD;Ronin;maybe;\n"
                      "DVD;"
                      + QByteArray(101, 'x') + ";;\n")
        << QString() << QStringList {"1", "0", "4"}
        << "Line 2: \"VHS\" is not a disc type\nLine 3: no title\n"
           "Line 5: \"maybe\" in the lent column is neither yes nor no\n"
           "Line 6: the title is longer than 100 characters: "
            + QString(80, 'x') + QChar(0x2026)
        << false << QStringList {"BLURAY|Heat|0|1||Anne|0|HEAT"};
    // Without a column for the disc type the chooser shows even though there is nothing to add.
    QTest::newRow("nothing new: Import cannot be pressed")
        << QByteArray("Title\nAlien\n") << QString() << QStringList {"0", "1", "0"} << QString() << true
        << QStringList();
    Q_UNUSED(day);
}

// Lists of spreadsheets through the preview into a catalogue of two titles:
// what the preview says, what is added, and a snapshot of the catalogue
// taken first whenever something is.
void tst_import_list::list_files()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, type);
    QFETCH(QStringList, counts);
    QFETCH(QString, problems);
    QFETCH(bool, type_chooser);
    QFETCH(QStringList, added);
    // These two titles decide the "already there" counts, and they are the rows every expected
    // result starts with.
    open_window({{"Alien", kino::type_dvd, {}}, {"Heat", kino::type_dvd, {}}});
    const QStringList before = stored_rows(m_folder->database_path());
    const QString list = m_folder->file("/list.csv");
    QVERIFY(write_file_bytes(list, bytes));

    preview_seen seen;
    modal_answers answers;
    answers.then(answer_preview(seen, Qt::Key_Return, type));
    // Watches the list from just before the import, so that only the import's own refreshes count:
    // one for the whole list, not one for each title.
    const redisplay_counter refreshes(m_window->list_model());
    const bool imported = import_list::offer(m_window.get(), list);

    QVERIFY(answers.finished());
    QCOMPARE((QStringList {seen.new_count, seen.already_count, seen.unreadable_count}), counts);
    QCOMPARE(seen.problems, problems);
    QCOMPARE(seen.type_chooser, type_chooser);
    QCOMPARE(seen.unnamed, QStringList());
    // All the rest follows from whether titles were added. With none, offer returns false, the
    // preview stays open on Return, the list is not refreshed and no snapshot is taken.
    QCOMPARE(imported, !added.isEmpty());
    QCOMPARE(seen.stayed_open, added.isEmpty());
    QCOMPARE(refreshes.count(), added.isEmpty() ? 0 : 1);
    QCOMPARE(stored_rows(m_folder->database_path()), before + added);
    const QStringList snapshots = snapshots_in(m_folder->path());
    QCOMPARE(snapshots.size(), added.isEmpty() ? 0 : 1);
    // The snapshot is opened as a database of its own and must hold the rows from before the
    // import, which shows that it was taken first and not after.
    if (!snapshots.isEmpty())
        QCOMPARE(stored_rows(m_folder->path() + "/snapshots/" + snapshots.first()), before);
}

void tst_import_list::lists_through_the_import_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("dropped"); // on the list, else opened as from the file manager
    QTest::addColumn<QString>("refused"); // part of the box that refuses the file; empty: the preview shows
    QTest::addColumn<QString>("column"); // the column the preview takes the titles from; empty: not looked at
    QTest::addColumn<QStringList>("titles"); // type|title|dvd|bluray|dvd borrower|bluray borrower
    QTest::addColumn<QStringList>("loans"); // title|disc|borrower|day
    QTest::addColumn<QStringList>("names"); // remembered borrowers
    QTest::addColumn<QString>("shown"); // a line of the problems or changes box

    const QString day = today();
    const QString utf16_text = QStringLiteral("Title\tType\r\nAlien\tDVD\r\nC\u0153ur\tBD\r\n");
    // The mark holds no zero byte, so it can be built from a plain literal. The text is full of
    // them and is therefore added byte by byte.
    QByteArray utf16_le("\xFF\xFE");
    QByteArray utf16_be("\xFE\xFF");
    // Every character here fits in one 16-bit unit, so it gives exactly two bytes. The œ is
    // 0x0153: 53 01 in the first array and 01 53 in the second. Its high byte is not zero, so
    // swapped bytes cannot go unnoticed.
    for (const QChar c : utf16_text) {
        utf16_le += char(c.unicode() & 0xFF);
        utf16_le += char(c.unicode() >> 8);
        utf16_be += char(c.unicode() >> 8);
        utf16_be += char(c.unicode() & 0xFF);
    }
    // These titles come out as DVD from lists that name no disc type, as the chooser is left as it
    // stands.
    const QStringList two_titles {"DVD|Alien|0|0||", "DVD|Heat|0|0||"};
    const QByteArray ods = ods_file();
    const QStringList ods_titles {"BLURAY|Crouching Tiger; Hidden Dragon|0|0||", "DVD|Amélie|1|0|Paul|"};

    // The expected text is the column's header with its first titles in brackets. The date, year
    // and address columns hold text on every line too and must not be preferred.
    QTest::newRow("Letterboxd: the Name column, the header no title")
        << "watched.csv"
        << QByteArray("Date,Name,Year,Letterboxd URI\n2024-01-05,Alien,1979,https://boxd.it/2b0k\n"
                      "2024-01-07,Heat,1995,https://boxd.it/2b4a\n")
        << false << QString() << "Name (Alien, Heat)" << two_titles << QStringList() << QStringList() << QString();
    QTest::newRow("UTF-8 with one Windows-1252 line")
        << "list.csv" << QByteArray("Title\nAm\xC3\xA9lie\nJ\xE9r\xF4me\n") << false << QString() << QString()
        << QStringList {"DVD|Amélie|0|0||", "DVD|Jérôme|0|0||"} << QStringList() << QStringList()
        << "Line 3: not UTF-8 like the rest of the file: read as Windows-1252";
    QTest::newRow("UTF-16 LE with its mark, tabs (Unicode text)")
        << "unicode.txt" << utf16_le << false << QString() << QString()
        << QStringList {"DVD|Alien|0|0||", "BLURAY|Cœur|0|0||"} << QStringList() << QStringList() << QString();
    QTest::newRow("UTF-16 BE with its mark")
        << "unicode.txt" << utf16_be << false << QString() << QString()
        << QStringList {"DVD|Alien|0|0||", "BLURAY|Cœur|0|0||"} << QStringList() << QStringList() << QString();
    // The content decides, not the name: the same bytes are imported when the file is called
    // films.ods.
    QTest::newRow("a spreadsheet named .csv")
        << "list.csv" << ods << false << "is a spreadsheet, not a list of titles as text" << QString() << QStringList()
        << QStringList() << QStringList() << QString();
    // The length is given because the array would otherwise end at the first zero byte. The
    // literal is cut after \x7F, since the E that follows would be read as one more hex digit.
    QTest::newRow("a binary file") << "list.csv"
                                   << QByteArray("\x7F"
                                                 "ELF\x02\x01\x01\0\0\0\0Alien\nHeat\n",
                                                 19)
                                   << false << "is not text, not a list of titles" << QString() << QStringList()
                                   << QStringList() << QStringList() << QString();
    QTest::newRow("an image") << "list.txt" << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) << false << "is an image"
                              << QString() << QStringList() << QStringList() << QStringList() << QString();
    // This refusal tells the user what to do instead, so the test accepts "save it as CSV" where
    // other refusals say that nothing was imported.
    QTest::newRow("a spreadsheet of older Office: save it as CSV")
        << "list.xls" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0", 12) << false << "save it as CSV"
        << QString() << QStringList() << QStringList() << QStringList() << QString();
    // The sheet has no lent column, so a borrower's name alone makes a title lent. "paul" is
    // stored as "Paul", and the empty cell beside the first title leaves it at home.
    QTest::newRow("OpenDocument spreadsheet opened")
        << "films.ods" << ods << false << QString() << "Titre (Crouching Tiger; Hidden Dragon, Amélie)" << ods_titles
        << QStringList {"Amélie|DVD|Paul|" + day} << QStringList {"Paul"} << QString();
    QTest::newRow("OpenDocument spreadsheet dropped")
        << "films.ods" << ods << true << QString() << QString() << ods_titles << QStringList {"Amélie|DVD|Paul|" + day}
        << QStringList {"Paul"} << QString();
    QTest::newRow("Office Open XML workbook")
        << "films.xlsx" << xlsx_file() << false << QString() << QString()
        << QStringList {"BLURAY|Good, the Bad|0|0||", "DVD|Heat|0|0||"} << QStringList() << QStringList() << QString();
    QTest::newRow("Tellico collection: medium, borrowers and loan dates")
        << "videos.tc" << tellico_file() << false << QString() << QString()
        << QStringList {"DVD|Alien|0|0||", "BLURAY|Heat|0|1||Anne martin", "DVD|Dune|1|0|Paul|"}
        << QStringList {"Dune|DVD|Paul|2023-12-24", "Heat|BLURAY|Anne martin|2024-03-01"}
        << QStringList {"Anne martin", "Paul"} << "Line 4: \"VHS\" is not a disc type";
    QTest::newRow("Tellico CSV: Medium, never the video standard; a loan to nobody")
        << "tellico.csv"
        << QByteArray(
               "\"Title\",\"Medium\",\"Format\",\"Year\",\"Loaned\"\n\"Alien\",\"DVD\",\"PAL\",\"1979\",\"true\"\n"
               "\"Heat\",\"Blu-ray\",\"NTSC\",\"1995\",\"false\"\n")
        << false << QString() << QString() << QStringList {"DVD|Alien|0|0||", "BLURAY|Heat|0|0||"} << QStringList()
        << QStringList() << "Line 2: lent, but to nobody named: imported as not lent";
    QTest::newRow("a plain list: not cut, quotes kept")
        << "list.txt" << QByteArray("Crouching Tiger; Hidden Dragon\n\"Crocodile\" Dundee\nHeat\n") << false
        << QString() << QString()
        << QStringList {"DVD|Crouching Tiger; Hidden Dragon|0|0||", "DVD|\"Crocodile\" Dundee|0|0||", "DVD|Heat|0|0||"}
        << QStringList() << QStringList() << QString();
    // Repeats are dropped in this list, but not in the program's own export, where Alien stands
    // twice as a DVD and both must come back.
    QTest::newRow("a diary with rewatches")
        << "diary.csv" << QByteArray("Date,Name\n2024-01-05,Ronin\n2024-02-05,Ronin\n") << false << QString()
        << QString() << QStringList {"DVD|Ronin|0|0||"} << QStringList() << QStringList()
        << "Line 3: the same title and disc type as an earlier line: imported once";
    QTest::newRow("a line break in a quoted title")
        << "list.csv" << QByteArray("Title;Type\n\"Two\nlines\";DVD\nHeat;DVD\n") << false << QString() << QString()
        << QStringList {"DVD|Two lines|0|0||", "DVD|Heat|0|0||"} << QStringList() << QStringList()
        << "Line 2: the title runs over lines 2 to 3: joined with blanks";
    // The 1 means yes, and " anne " loses its blanks and gains its capital before it is stored,
    // lent and remembered. Heat has nobody to be lent to, so it makes neither a loan nor a name.
    QTest::newRow("lent without a borrower; names remembered")
        << "liste.csv" << QByteArray("Titre;Prêté;Emprunteur\nHeat;1;\nRonin;1; anne \n") << false << QString()
        << QString() << QStringList {"DVD|Heat|0|0||", "DVD|Ronin|1|0|Anne|"} << QStringList {"Ronin|DVD|Anne|" + day}
        << QStringList {"Anne"} << "Line 2: lent, but to nobody named: imported as not lent";
    // The quote would swallow all that follows, so the lines before it must still be imported and
    // those after it reported one by one. Only the message for the last of them is looked for.
    QTest::newRow("a quote never closed names every line it took")
        << "list.csv" << QByteArray("Type;Title\nDVD;Alien\nDVD;Heat\nDVD;\"Open\nDVD;Lost\nDVD;Gone\n") << false
        << QString() << QString() << two_titles << QStringList() << QStringList()
        << "Line 6: taken into the double quote opened on line 4, which is never closed";
    // The long line must not cost the titles around it, and its message may quote only 80
    // characters of it. The test also keeps both boxes together under 100000 characters.
    QTest::newRow("a line of 5 MB") << "list.csv"
                                    << QByteArray("Title\nAlien\n") + QByteArray(5 * 1024 * 1024, 'x')
            + QByteArray("\nHeat\n") << false
                                    << QString() << QString() << two_titles << QStringList() << QStringList()
                                    << "Line 3: the title is longer than 100 characters: " + QString(80, 'x')
            + QChar(0x2026);
    // The header ends in a semicolon, which makes a fifth column without a name; it must not upset
    // the four that count.
    QTest::newRow("own CSV in French, Windows-1252")
        << "liste.csv" << QByteArray("Type;Titre;Pr\xEAt\xE9s;Emprunteur;\nDVD;C\x9Cur fid\xE8le;OUI;L\xE9\x61\n")
        << false << QString() << QString() << QStringList {"DVD|Cœur fidèle|1|0|Léa|"}
        << QStringList {"Cœur fidèle|DVD|Léa|" + day} << QStringList {"Léa"} << QString();
    const QByteArray imdb("Const,Your Rating,Date Rated,Title,URL,Title Type,Year\n"
                          "tt0078748,9,2024-01-05,Alien,https://www.imdb.com/title/tt0078748/,Movie,1979\n");
    // If the mark stayed in the text, it would stick to the first header name. The list must give
    // the same result as the next row, and the column must be Title, not its neighbour Title Type.
    QTest::newRow("IMDb with a byte-order mark")
        << "ratings.csv"
        << "\xEF\xBB\xBF" + imdb << false << QString() << "Title (Alien)" << QStringList {"DVD|Alien|0|0||"}
        << QStringList() << QStringList() << QString();
    QTest::newRow("IMDb without") << "ratings.csv" << imdb << false << QString() << "Title (Alien)"
                                  << QStringList {"DVD|Alien|0|0||"} << QStringList() << QStringList() << QString();
    // Nothing names the columns, so their contents must: the number in front is not the title,
    // "oui" means lent and "bd" is a BLURAY.
    QTest::newRow("tabs without a header")
        << "list.tsv" << QByteArray("12\tDVD\tAlien\toui\tPaul\n13\tbd\tHeat\t\t\n") << false << QString() << QString()
        << QStringList {"DVD|Alien|1|0|Paul|", "BLURAY|Heat|0|0||"} << QStringList {"Alien|DVD|Paul|" + day}
        << QStringList {"Paul"} << QString();
    QTest::newRow("Excel CSV") << "list.csv"
                               << QByteArray("Title,Disc,Lent,Borrower\r\n\"Good, the Bad\",Blu-ray,yes,paul\r\n")
                               << false << QString() << QString() << QStringList {"BLURAY|Good, the Bad|0|1||Paul"}
                               << QStringList {"Good, the Bad|BLURAY|Paul|" + day} << QStringList {"Paul"} << QString();
}

// Lists people have, opened or dropped into an empty catalogue that keeps
// borrower names: what the preview shows, then the titles, loans and names
// in the catalogue; a file that is no list is refused and nothing written.
void tst_import_list::lists_through_the_import()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, dropped);
    QFETCH(QString, refused);
    QFETCH(QString, column);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, loans);
    QFETCH(QStringList, names);
    QFETCH(QString, shown);
    // zip_of gives no bytes when it fails, and an empty file would then be judged in place of the
    // spreadsheet.
    QVERIFY(!bytes.isEmpty());
    open_window({});
    m_folder->write_settings({{"Conf/KeepName", "1"}});
    const QString path = m_folder->file("/" + name);
    QVERIFY(write_file_bytes(path, bytes));

    preview_seen seen;
    modal_answers answers;
    // Exactly one dialog is expected: the preview for a list, or a message box with OK for a
    // refused file.
    if (refused.isEmpty())
        answers.then(answer_preview(seen, Qt::Key_Return));
    else
        answers.press(QMessageBox::Ok);
    if (dropped) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QWidget *viewport = m_window->title_table()->viewport();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        QVERIFY(drop.isAccepted());
        QTRY_VERIFY_WITH_TIMEOUT(answers.finished(), 10000);
        QTRY_COMPARE(m_window->list_model()->rowCount(), int(titles.size()));
    } else {
        // open_file gives no result to check, so its effect is read from the answered dialog and
        // from the database.
        m_window->open_file(path);
        QVERIFY(answers.finished());
    }

    const QString database = m_folder->database_path();
    // The other columns of the data describe an import, so a refused file needs only its message
    // and an empty catalogue.
    if (!refused.isEmpty()) {
        QVERIFY2(answers.last_text().contains(refused), qPrintable(answers.last_text()));
        QVERIFY2(answers.last_text().contains("nothing was imported", Qt::CaseInsensitive)
                     || answers.last_text().contains("save it as CSV"),
                 qPrintable(answers.last_text()));
        QCOMPARE(lending_rows(database), QStringList());
        return;
    }
    if (!column.isEmpty())
        QCOMPARE(seen.column, column);
    // The preview shows the title first and the type second, the other way round from the stored
    // row: "DVD|Alien|0|0||" must show Alien and then DVD. A row that expects the preview must
    // therefore name at least one title.
    QCOMPARE(seen.first_row.value(0), titles.first().section('|', 1, 1));
    QCOMPARE(seen.first_row.value(1), titles.first().section('|', 0, 0));
    QCOMPARE(seen.unnamed, QStringList());
    // The message may be in either box, so both are searched at once. It must match a whole line,
    // not part of one.
    const QString boxes = seen.problems + '\n' + seen.notes;
    QVERIFY2(boxes.size() < 100000, qPrintable(QString::number(boxes.size())));
    if (!shown.isEmpty())
        QVERIFY2(boxes.split('\n').contains(shown), qPrintable(boxes.left(2000)));
    // A zero character would mean that UTF-16 or binary bytes came through as text.
    QVERIFY(!boxes.contains(QChar(0)));
    QCOMPARE(lending_rows(database), titles);
    QCOMPARE(open_loans(database), loans);
    QCOMPARE(names_in(database), names);
    QCOMPARE(read_database(database, "PRAGMA integrity_check;"), QList<QVariantList>({{"ok"}}));
}

void tst_import_list::enter_imports_from_each_control_data()
{
    QTest::addColumn<QString>("control"); // its accessible name, or "disc type" for the type chooser
    QTest::addColumn<bool>("imports");

    // Import is the starting point, so it is reached only after Tab has gone round all the others.
    QTest::newRow("Import") << "Import" << true;
    QTest::newRow("Cancel") << "Cancel" << false;
    QTest::newRow("column chooser") << "Titles taken from the column" << true;
    QTest::newRow("first titles") << "The first titles, as they will be stored" << true;
    QTest::newRow("a count") << "New titles to add:" << true;
    QTest::newRow("problems box") << "Lines that are not imported, and why" << true;
    QTest::newRow("changes box") << "Lines imported with a change, and which" << true;
    QTest::newRow("disc-type chooser") << "disc type" << true;
    QTest::newRow("loans check box") << "loans" << true;
}

// Enter imports from every control of the preview but Cancel; each
// control is reached by Tab and named; the problems box lets the keyboard
// walk its lines.
void tst_import_list::enter_imports_from_each_control()
{
    QFETCH(QString, control);
    QFETCH(bool, imports);
    open_window({});
    const QString path = m_folder->file("/list.csv");
    // The four lines bring every control on view. The first two fill the problems box with two
    // lines, so the cursor has somewhere to go. Alien lacks a type, which shows the chooser, and
    // is lent to Paul, which shows the loans box. Heat is lent to nobody, which fills the changes
    // box.
    QVERIFY(write_file_bytes(path, "Type;Title;Lent;Borrower\nVHS;Rocky;;\nDVD;;;\n;Alien;YES;Paul\nDVD;Heat;1;\n"));

    // A QVERIFY inside the step would leave only the step and not the test, with the dialog still
    // open. So the reason is kept here and checked after offer has returned.
    QString failure;
    bool stayed_open = false;
    modal_answers answers;
    answers.then([&](QDialog *dialog) {
        QWidget *target = nullptr;
        for (QWidget *w : dialog->findChildren<QWidget *>()) {
            // The same rule as in answer_preview: only controls on view that can take the focus
            // are candidates.
            if (!w->isVisibleTo(dialog) || w->focusPolicy() == Qt::NoFocus)
                continue;
            // The chooser and the check box are recognised by what they are, the others by their
            // accessible name. This also proves the names, since a control without its name is not
            // found and the test fails.
            if (control == "disc type"   ? w == type_chooser_of(dialog)
                    : control == "loans" ? qobject_cast<QCheckBox *>(w) != nullptr
                                         : w->accessibleName() == control)
                target = w;
        }
        if (!target) {
            failure = "no control " + control;
            dialog->reject();
            return;
        }
        // Tab from Import goes round every control.
        bool reached = false;
        // The limit ends the search when a control is left out of the Tab order, as the focus
        // would otherwise go round for ever.
        for (int i = 0; i < 30 && !reached; ++i) {
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
            reached = dialog->focusWidget() == target;
        }
        if (!reached)
            failure = control + " cannot be reached by Tab";
        // Set even when Tab did not get there, so the dialog still receives its Return and is
        // closed; the failure is already noted.
        target->setFocus(Qt::TabFocusReason);
        if (auto *box = qobject_cast<QPlainTextEdit *>(target)) {
            QTest::keyClick(box, Qt::Key_Down);
            // Block 1 is the second line. Only the problems box is tested, as the changes box has
            // a single line here and the cursor cannot move down.
            if (control.startsWith("Lines that are not") && box->textCursor().blockNumber() != 1)
                failure = "the cursor stays on the first line of the problems box";
        }
        // Text boxes, tables and combo boxes can use Return for themselves. Here it must go
        // through to the dialog and close it, on Cancel too, though without an import.
        QTest::keyClick(target, Qt::Key_Return);
        stayed_open = dialog->isVisible();
        if (stayed_open)
            dialog->reject();
    });
    const bool imported = import_list::offer(m_window.get(), path);

    QVERIFY(answers.finished());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(!stayed_open);
    QCOMPARE(imported, imports);
    QCOMPARE(lending_rows(m_folder->database_path()),
             imports ? QStringList({"DVD|Alien|1|0|Paul|", "DVD|Heat|0|0||"}) : QStringList());
}

void tst_import_list::cancel_writes_nothing()
{
    open_window({{"Alien", kino::type_dvd, {}}});
    // The whole file is compared, not its rows, so a write that leaves the titles as they were
    // would be caught as well.
    const QByteArray before = file_bytes(m_folder->database_path());
    const QString list = m_folder->file("/list.csv");
    QVERIFY(write_file_bytes(list, "Title;Lent;Borrower\nHeat;YES;Paul\nRonin;;\n"));

    preview_seen seen;
    modal_answers answers;
    // The second answer is there to catch any box shown after the cancel.
    answers.then(answer_preview(seen, Qt::Key_Escape)).press(QMessageBox::Ok);
    QVERIFY(!import_list::offer(m_window.get(), list));

    // Two answers were prepared and only the first may be used; a count of 2 means that some box
    // followed the cancel.
    QCOMPARE(answers.answered(), 1);
    QCOMPARE(seen.new_count, QStringLiteral("2"));
    QCOMPARE(file_bytes(m_folder->database_path()), before);
    QCOMPARE(snapshots_in(m_folder->path()), QStringList());
}

// The preview and the reasons of unreadable lines speak the interface's
// language.
void tst_import_list::preview_in_french()
{
    QTranslator french;
    QVERIFY(french.load(QStringLiteral(KINO_BINARY_DIR "/lang/Kinoshelf_fr.qm")));
    // Installed before the window and the preview are made, since a text is translated at the
    // moment it is looked up.
    QCoreApplication::installTranslator(&french);
    open_window({});
    const QString list = m_folder->file("/liste.csv");
    QVERIFY(write_file_bytes(list, "Type;Titre;Prêté;Emprunteur\nVHS;Rocky;;\nDVD;Heat;OUI;Paul\n"));

    QString caption;
    preview_seen seen;
    modal_answers answers;
    // preview_seen has no field for the window title, so this step takes the title and then runs
    // the usual step on the same dialog.
    answers.then([&](QDialog *dialog) {
        caption = dialog->windowTitle();
        answer_preview(seen, Qt::Key_Escape)(dialog);
    });
    import_list::offer(m_window.get(), list);
    // Removed before the checks, because a failed check leaves the function and the tests after it
    // expect English texts.
    QCoreApplication::removeTranslator(&french);

    QVERIFY(answers.finished());
    QCOMPARE(caption, QStringLiteral("Kinoshelf - Importer une liste"));
    QCOMPARE(seen.problems, QStringLiteral("Ligne 2 : « VHS » n'est pas un type de disque"));
    QVERIFY2(seen.loans.startsWith("&Reprendre les 1 titres prêtés de la liste comme prêts"), qPrintable(seen.loans));
    // The day in French, whatever the system's locale (C here).
    const QString today = QLocale(QLocale::French, QLocale::France).toString(QDate::currentDate(), QLocale::LongFormat);
    QVERIFY2(seen.loans.contains(QLatin1Char('(') + today + QLatin1Char(')')), qPrintable(seen.loans));
}

// The database refuses one title in the middle of the list: the user is
// told, and neither the titles before it nor their loans stay.
void tst_import_list::refused_title_writes_nothing()
{
    open_window({{"Alien", kino::type_dvd, {}}});
    // The window is closed while the trigger is added over another connection, so the database
    // does not change under the window, which then opens it with the trigger in place.
    m_window.reset();
    // ABORT undoes only the refused insert and leaves the transaction open with the rows before
    // it. Heat and its loan are therefore gone only if the import itself rolls back.
    read_database(m_folder->database_path(),
                  "CREATE TRIGGER refuse BEFORE INSERT ON films WHEN new.title = 'Refused' "
                  "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;");
    m_window = std::make_unique<MainWindow>(kino::lang_en, kino::app_version);
    const QStringList before = stored_rows(m_folder->database_path());
    const QString list = m_folder->file("/list.csv");
    QVERIFY(write_file_bytes(list, "Title;Lent;Borrower\nHeat;YES;Paul\nRefused;;\nRonin;YES;Anne\n"));

    preview_seen seen;
    modal_answers answers;
    // Three dialogs are expected in this order: the preview, the database's reason and the closing
    // message. That makes the reason number 1 in texts(), counted from 0.
    answers.then(answer_preview(seen, Qt::Key_Return)).press(QMessageBox::Ok).press(QMessageBox::Ok);
    QVERIFY(!import_list::offer(m_window.get(), list));

    QVERIFY(answers.finished());
    QVERIFY2(answers.texts().value(1).contains("refused by the test"), qPrintable(answers.texts().value(1)));
    QCOMPARE(answers.last_text(),
             QStringLiteral("Nothing was imported: the catalogue is as it was before the import."));
    QCOMPARE(stored_rows(m_folder->database_path()), before);
    QCOMPARE(open_loans(m_folder->database_path()), QStringList());
    // The window must still list only Alien, as a title shown but not stored would mislead the
    // user.
    QCOMPARE(m_window->list_model()->rowCount(), 1);
}

// The disk fills up in the middle of a long import (a file-size limit stops
// the writes as a full disk does): the user hears why the database refused
// and that nothing was imported, and nothing was.
void tst_import_list::full_disk_imports_nothing()
{
    open_window({{"Alien", kino::type_dvd, {{kino::type_dvd, "Anne"}}}});
    const QStringList before = stored_rows(m_folder->database_path());
    // The titles alone come to about 130 KB, far more than the 8 KB of room left below, so the
    // limit is met during the writing. Every fifth line is lent, so loans are being written as
    // well.
    QByteArray lines("Title;Lent;Borrower\n");
    for (int i = 0; i < 3000; ++i)
        lines
            += "A long title of the imported shelf, number " + QByteArray::number(i) + (i % 5 ? ";;\n" : ";YES;Paul\n");
    const QString list = m_folder->file("/list.csv");
    QVERIFY(write_file_bytes(list, lines));

    preview_seen seen;
    modal_answers answers;
    answers.then(answer_preview(seen, Qt::Key_Return)).press(QMessageBox::Ok).press(QMessageBox::Ok);
    {
        // Room for the snapshot taken first, not for the titles.
        const file_size_limit disk_full(QFileInfo(m_folder->database_path()).size() + 8192);
        // The limit lasts only to the end of this block, so the checks below can open the database
        // without it.
        QVERIFY(!import_list::offer(m_window.get(), list));
    }

    QVERIFY(answers.finished());
    // Only the start of the message is compared, as the reason that follows it comes from the
    // database.
    QVERIFY2(answers.texts().value(1).startsWith(QStringLiteral("Database cannot be modified.\nReturn error is :\n")),
             qPrintable(answers.texts().value(1)));
    QCOMPARE(answers.last_text(),
             QStringLiteral("Nothing was imported: the catalogue is as it was before the import."));
    QCOMPARE(stored_rows(m_folder->database_path()), before);
    QCOMPARE(integrity_of(m_folder->database_path()), QStringLiteral("ok"));
    QCOMPARE(m_window->list_model()->rowCount(), 1);
}

void tst_import_list::killed_import_leaves_all_or_nothing_data()
{
    // The delays aim at different stages of the write, but how far the import gets depends on the
    // machine. The test does not rely on it and accepts both outcomes in every row.
    QTest::addColumn<int>("then_ms"); // after the journal appears
    QTest::newRow("first rows written") << 0;
    QTest::newRow("well on its way") << 150;
    QTest::newRow("near its end") << 600;
}

// A process writing an import of 60,000 titles is killed with SIGKILL: the
// file holds the catalogue as it was, or every title with its loan.
void tst_import_list::killed_import_leaves_all_or_nothing()
{
    QFETCH(int, then_ms);
    constexpr int imported = 60000;
    // No window is opened in this test, so the child is the only one writing. The old folder goes
    // before the new one is made, for the same reason as in open_window.
    m_folder.reset();
    m_folder = std::make_unique<test_folder>();
    const QString database = m_folder->database_path();
    // Alien, lent to Anne, is the 1 in both counts at the end; the two titles are what must remain
    // if the import is undone.
    fill_catalogue(database, {{"Alien", kino::type_dvd, {{kino::type_dvd, "Anne"}}}, {"Heat", kino::type_dvd, {}}});

    QProcess child;
    // The child is this same program; main sends it to write_import_child when it sees these
    // arguments.
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({"--write-import", database, QString::number(imported)});
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    QVERIFY(child.waitForStarted());
    // SQLite keeps the old pages in this file beside the database while a transaction changes it,
    // so its appearance shows that the writing has begun.
    const QString journal = database + "-journal";
    QDeadlineTimer deadline(60000);
    // The wait ends when the journal appears, when a minute has passed or when the child has
    // stopped. The pause is short because a quick import might create and delete the journal
    // between two looks.
    while (!QFile::exists(journal) && !deadline.hasExpired() && child.state() == QProcess::Running)
        QThread::usleep(200);
    QVERIFY2(QFile::exists(journal) || child.state() != QProcess::Running, "the import never began writing");
    QThread::msleep(then_ms);
    // The signal cannot be caught, so the child has no chance to roll back or tidy up; what it
    // leaves is what a sudden end of the program would leave.
    child.kill();
    QVERIFY(child.waitForFinished());
    // Killed, or finished just before the kill: either way all or nothing.
    QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() == 0);

    // Opened as the program's next start opens it: a journal left hot is
    // rolled back.
    QCOMPARE(read_database(database, "PRAGMA integrity_check;"), QList<QVariantList>({{"ok"}}));
    // A query that gives no row yields 0, which the next check refuses, as it allows only 2 or
    // 60002.
    const int titles = read_database(database, "SELECT COUNT(*) FROM films;").value(0).value(0).toInt();
    QVERIFY2(titles == 2 || titles == 2 + imported, qPrintable(QString::number(titles)));
    const int lent = read_database(database, "SELECT COUNT(*) FROM films WHERE dvd_lent=1;").value(0).value(0).toInt();
    const int loans = read_database(database, "SELECT COUNT(*) FROM kinoshelf_loans WHERE returned_on='';")
                          .value(0)
                          .value(0)
                          .toInt();
    // The lent numbers are 0, 7, 14 and so on to 59997, which is 8572 titles. The sum gives the
    // same by rounding up: 60006 / 7 is 8572 in whole numbers. With Alien that makes 8573, or just
    // 1 when nothing stayed.
    QCOMPARE(lent, titles == 2 ? 1 : 1 + (imported + 6) / 7);
    // The same number as the lent titles, so no title may be marked lent without its loan, nor a
    // loan stand without its title.
    QCOMPARE(loans, titles == 2 ? 1 : 1 + (imported + 6) / 7);
}

int main(int argc, char *argv[])
{
    // Looked at before Qt Test sees the arguments, as it would refuse an option it does not know.
    // The child makes its own QApplication, and a process may have only one, so this comes before
    // the one below.
    if (argc == 4 && qstrcmp(argv[1], "--write-import") == 0)
        return write_import_child(argc, argv);
    QApplication application(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    tst_import_list test;
    // The result is 0 only when every test passed, and it becomes the exit code of the program.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_import_list.moc"
