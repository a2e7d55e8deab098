/*
 * Drives the help and about entries of a real main window and checks what the user gets: the
 * manual page that opens, its size and place, the box shown when the page is lacking, the lines of
 * the about box, and whether each manual names the menu entries. Pages are copied into a test
 * folder before the window is built. Answers to boxes are set up before the action that opens
 * them, because the action returns only when the box is closed. Help windows are found among the
 * application's top-level widgets, so one left open would be counted by the next test.
 */
#include "about/about_menu.h"
#include "common/constants.h"
#include "modal_answers.h"
#include "test_folder.h"
#include "test_screen.h"
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTranslator>

namespace {

// The macro has to be a string literal, as the compiler joins it to "/help". The pages checked are
// those of the source tree.
const QString source_help = QStringLiteral(KINO_SOURCE_DIR "/help");

// Copies the delivered help pages of the given languages into the folder.
void deliver_pages(const test_folder &folder, const QStringList &languages)
{
    // The result is not looked at: without the folder the copy below fails and says so.
    QDir(folder.path()).mkdir(QStringLiteral("help"));
    for (const QString &language : languages) {
        const QString name = QStringLiteral("/help_") + language + QStringLiteral(".html");
        // QFile::copy() never overwrites, so a language given twice fails here. A failed QVERIFY
        // leaves this helper only; the calling test goes on, already marked as failed.
        QVERIFY(QFile::copy(source_help + name, folder.file(QStringLiteral("/help") + name)));
    }
}

// A browser that was closed but not yet deleted is still a top-level widget, hence the test for
// visibility.
QList<QTextBrowser *> help_windows()
{
    QList<QTextBrowser *> found;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *browser = qobject_cast<QTextBrowser *>(window); browser && browser->isVisible())
            found << browser;
    }
    return found;
}

void close_help_windows()
{
    // The list is complete before the first window closes, so closing one cannot disturb the loop.
    const auto browsers = help_windows();
    for (QTextBrowser *browser : browsers)
        browser->close();
}

QAction *action(const MainWindow &window, const char *name)
{
    // Searches all descendants by object name and gives null when none bears it; callers use the
    // result unchecked, so the name must exist.
    return window.findChild<QAction *>(QLatin1String(name));
}

// Every entry of the menu bar, submenus included.
QList<QAction *> menu_entries(const QList<QAction *> &actions)
{
    QList<QAction *> entries;
    for (QAction *entry : actions) {
        if (entry->isSeparator())
            continue;
        // An entry that opens a submenu is listed itself, just before its children: a menu Titles
        // holding Add, a separator and Remove gives Titles, Add, Remove.
        entries << entry;
        if (entry->menu())
            entries << menu_entries(entry->menu()->actions());
    }
    return entries;
}

QString page_text(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Going through a document drops the tags and resolves the entities, so "&amp;amp;" in the
    // page compares as a plain ampersand. An unreadable page gives an empty text, which the caller
    // must check.
    QTextDocument document;
    document.setHtml(QString::fromUtf8(file.readAll()));
    return document.toPlainText();
}

} // namespace

class tst_about : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after every row of data too, and also after a failed one.
    void cleanup() { close_help_windows(); }
    void help_page_of_the_language_data();
    void help_page_of_the_language();
    void help_window_size_and_place_data();
    void help_window_size_and_place();
    void missing_page_is_reported_data();
    void missing_page_is_reported();
    void about_box_lines();
    void manual_names_every_menu_entry_data();
    void manual_names_every_menu_entry();
};

void tst_about::help_page_of_the_language_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("page_title");
    QTest::newRow("en") << "en"
                        << "Kinoshelf - user manual";
    QTest::newRow("fr") << "fr"
                        << "Kinoshelf - manuel d'utilisation";
}

void tst_about::help_page_of_the_language()
{
    QFETCH(QString, language);
    QFETCH(QString, page_title);
    test_folder folder;
    // Both pages are there, so opening the wrong language shows up as a wrong source instead of a
    // missing page.
    deliver_pages(folder, {"en", "fr"});
    MainWindow window(language, "1.9");

    // The help window is modal but runs no loop of its own: trigger() comes back with the window
    // open, and no modal_answers is needed.
    action(window, "action_help")->trigger();

    const auto browsers = help_windows();
    QCOMPARE(browsers.size(), 1);
    QTextBrowser *browser = browsers.first();
    QCOMPARE(browser->source(), QUrl::fromLocalFile(folder.file("/help/help_" + language + ".html")));
    QCOMPARE(browser->document()->metaInformation(QTextDocument::DocumentTitle), page_title);
    QCOMPARE(browser->windowTitle(), QString("Kinoshelf - Help"));
    QCOMPARE(browser->windowModality(), Qt::ApplicationModal);
}

void tst_about::help_window_size_and_place_data()
{
    QTest::addColumn<QRect>("main_window");
    QTest::addColumn<QSize>("minimum");
    // The minimum follows the main window, at about 61% of its width and 57% of its height: 711 /
    // 1169 and 450 / 789 here, 506 / 831 and 320 / 561 in the next row. Only the main window
    // changes between rows, not the screen.
    QTest::newRow("1920 x 1080 screen") << QRect(374, 144, 1169, 789) << QSize(711, 450);
    QTest::newRow("1366 x 768 screen") << QRect(266, 102, 831, 561) << QSize(506, 320);
}

void tst_about::help_window_size_and_place()
{
    QFETCH(QRect, main_window);
    QFETCH(QSize, minimum);
    test_folder folder;
    deliver_pages(folder, {"en"});
    MainWindow window("en", "1.9");
    // A fixed size, so that the window's own layout cannot alter the numbers the help window is
    // derived from.
    window.setFixedSize(main_window.size());
    window.move(main_window.topLeft());
    about_menu about("en", &window);

    about.slot_help();

    const auto browsers = help_windows();
    QCOMPARE(browsers.size(), 1);
    QTextBrowser *help = browsers.first();
    QCOMPARE(help->minimumSize(), minimum);
    QCOMPARE(help->pos(), main_window.topLeft());
    QVERIFY(help->maximumWidth() > minimum.width()); // the user may enlarge it
    // It opens larger than its minimum, as large as reading asks and the
    // screen allows: lines of some 80 characters, more than 30 of them.
    const QRect screen = help->screen()->availableGeometry();
    QVERIFY2(
        screen.contains(help->frameGeometry()),
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(help->x()).arg(help->y()).arg(help->width()).arg(help->height())));
    const QFontMetrics metrics(help->font());
    QVERIFY(help->height() > 30 * metrics.lineSpacing());
    QVERIFY(help->height() > minimum.height());
    // The viewport leaves out the frame and the scroll bar: it is the width the text really has.
    QVERIFY(help->viewport()->width() >= 75 * metrics.averageCharWidth());
}

void tst_about::missing_page_is_reported_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("delivered");
    QTest::newRow("no help folder") << "en" << QStringList();
    QTest::newRow("only the other language") << "fr" << QStringList({"en"});
}

void tst_about::missing_page_is_reported()
{
    QFETCH(QString, language);
    QFETCH(QStringList, delivered);
    test_folder folder;
    // An empty list must skip the call, which would create the help folder that the first row
    // wants absent.
    if (!delivered.isEmpty())
        deliver_pages(folder, delivered);
    MainWindow window(language, "1.9");
    modal_answers answers;
    answers.press(QMessageBox::Ok);

    action(window, "action_help")->trigger();

    QVERIFY(answers.finished());
    // The French row expects English as well: the language given to the window picks the page, and
    // no translator is installed here.
    QCOMPARE(answers.texts(), QStringList({"Help file cannot be opened"}));
    QCOMPARE(answers.titles(), QStringList({"Kinoshelf - Help"}));
    QVERIFY(help_windows().isEmpty());
}

void tst_about::about_box_lines()
{
    test_folder folder;
    MainWindow window("en", "1.9");
    modal_answers answers;
    answers.accept();

    action(window, "action_about")->trigger();

    QVERIFY(answers.finished());
    QCOMPARE(answers.titles(), QStringList({"Kinoshelf - About"}));
    // value(0) gives an empty text if no box came, so the comparison fails instead of reading past
    // the list.
    QCOMPARE(answers.texts().value(0).split('\n'),
             QStringList({"Develop by   : " + kino::author_name, "Version      : 1.9", "Date         : 27/05/2013",
                          "Develop with : QT (4.8.4)", "mail         : " + kino::author_contact}));
}

void tst_about::manual_names_every_menu_entry_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("fr") << "fr";
}

// The manual of a language names every menu and context-menu entry as the
// interface of that language shows it, with its shortcut.
void tst_about::manual_names_every_menu_entry()
{
    QFETCH(QString, language);
    QTranslator translator;
    if (language == "fr") {
        QVERIFY(translator.load("Kinoshelf_fr", KINO_BINARY_DIR "/lang"));
        // Installed before the window is built, so that its menus are created in French.
        QCoreApplication::installTranslator(&translator);
    }
    const auto translate = [](const char *text) { return QCoreApplication::translate("MainWindow", text); };
    // A lost translation leaves the French menus in English: the French
    // manual would then name them in vain.
    if (language == "fr")
        QVERIFY2(translate("&Titles") != "&Titles", "the French file does not translate the menus");
    test_folder folder;
    MainWindow window(language, "1.9");
    const QString manual = page_text(source_help + "/help_" + language + ".html");
    QVERIFY(!manual.isEmpty());

    QStringList missing;
    const auto entries = menu_entries(window.menuBar()->actions());
    // With no entries the loop would find nothing missing and the test would pass for no reason.
    QVERIFY(entries.size() > 20);
    for (QAction *entry : entries) {
        // The ampersand only marks the access key: "&Titles" is looked up as "Titles".
        const QString text = QString(entry->text()).remove('&');
        if (!manual.contains(text))
            missing << text;
        const QString shortcut = entry->shortcut().toString();
        if (!shortcut.isEmpty() && !manual.contains(shortcut))
            missing << shortcut;
    }
    // These belong to the list's context menu, which the walk through the menu bar does not meet.
    for (const char *context_entry : {"Remove", "Lent to", "Add to lent list", "Back", "Modify"}) {
        if (!manual.contains(translate(context_entry)))
            missing << translate(context_entry);
    }
    // Done before the comparison, which returns on failure. In the English row nothing was
    // installed and the call has no effect.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(missing, QStringList());
}

// On a common laptop screen, where the help window has to fit.
KINO_TEST_SCREEN_MAIN(tst_about)
#include "tst_about.moc"
