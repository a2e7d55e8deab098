// The exported page opened in a real browser (headless chromium): it must
// parse into the statistics table and one title row per title, whatever
// characters the titles and names hold.

#include "catalogue_fixture.h"
#include "common/constants.h"
#include "modal_answers.h"
#include "test_folder.h"
#include "ui/main_window.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// Appended after the page: once the browser has parsed the page, it
// replaces the document with a summary of the tables it built. The summary
// is percent-encoded so that no markup character reaches the dumped DOM.
const char probe_script[] = R"(
<script>
(function () {
  function cell(c) {
    return { text: c.textContent,
             elements: Array.from(c.querySelectorAll('*')).map(function (e) { return e.tagName; }) };
  }
  var tables = Array.from(document.querySelectorAll('table')).map(function (t) {
    return { caption: t.caption ? t.caption.textContent : '',
             rows: Array.from(t.rows).map(function (r) { return Array.from(r.cells).map(cell); }) };
  });
  var summary = { charset: document.characterSet,
                  lead: document.body.firstChild ? document.body.firstChild.textContent : '',
                  tables: tables };
  document.documentElement.innerHTML =
    '<body><pre id="summary">' + encodeURIComponent(JSON.stringify(summary)) + '</pre></body>';
})();
</script>
)";

// One line of the titles table as the browser should report it: the text of its four cells, and
// the tag names of the elements found inside the borrower cell. Only the borrower gets such a
// list, because the type and title cells are required to hold no element at all.
struct expected_row
{
    QString type;
    QString title;
    QString lent;
    QString borrower;
    QStringList borrower_elements;
};

// Keeps one entry per cell, in order: a cell without a text gives an empty string instead of being
// skipped. Comparing the whole list therefore also checks how many cells the row has.
QStringList texts_of(const QJsonArray &cells)
{
    QStringList texts;
    for (const QJsonValue &value : cells)
        texts << value.toObject().value(QStringLiteral("text")).toString();
    return texts;
}

// An undefined value, such as an index past the end of a row, yields an empty list, the same as a
// cell of plain text. The cell count has to be checked first, which the comparison with texts_of
// does.
QStringList elements_of(const QJsonValue &cell)
{
    QStringList names;
    for (const QJsonValue &name : cell.toObject().value(QStringLiteral("elements")).toArray())
        names << name.toString();
    return names;
}

} // namespace

class tst_export_browser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void page_parses_into_tables();

private:
    QJsonObject browser_summary(const QString &page_path);
};

void tst_export_browser::initTestCase()
{
    // Makes Qt draw its own file dialogs as widgets of this process instead of handing them to the
    // desktop, so that the test can answer them.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

// Runs the browser on a copy of the page with the probe added and returns the decoded summary, or
// an empty object when there is none. qFail only records a failure and does not leave the calling
// test, so the caller has to look at currentTestFailed() before using the result.
QJsonObject tst_export_browser::browser_summary(const QString &page_path)
{
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty()) {
        QTest::qFail("chromium is not installed (scripts/install-deps.sh --test installs it)", __FILE__, __LINE__);
        return {};
    }
    const QString probe_path = page_path + QStringLiteral(".probe.html");
    // The probe goes after the last byte of the page, so it runs once everything before it has
    // been parsed. The exported file itself is left as it was written.
    if (!write_file_bytes(probe_path, file_bytes(page_path) + probe_script))
        return {};

    // A fresh profile keeps the user's own settings and any running browser out of the test. It is
    // declared before the process, so it is destroyed after it.
    QTemporaryDir profile;
    QProcess browser;
    // --dump-dom prints the document as it stands after scripts have run, not the source of the
    // file, which is how the summary gets out. The arguments are passed as a list, so no shell
    // quoting is involved, and fromLocalFile encodes special characters in the path.
    browser.start(chromium,
                  {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                   QStringLiteral("--disable-quic"), QStringLiteral("--no-first-run"),
                   QStringLiteral("--disable-background-networking"), QStringLiteral("--disable-component-update"),
                   QStringLiteral("--disable-sync"), QStringLiteral("--user-data-dir=") + profile.path(),
                   QStringLiteral("--dump-dom"), QUrl::fromLocalFile(probe_path).toString()});
    // A bound so that a stuck browser fails the test instead of hanging it.
    if (!browser.waitForFinished(180000)) {
        // kill() only requests the end, so the second wait lets the process go before its QProcess
        // and profile directory are destroyed. A browser that failed to start also arrives here,
        // since waitForFinished returns false for it.
        browser.kill();
        browser.waitForFinished();
        QTest::qFail("chromium did not finish", __FILE__, __LINE__);
        return {};
    }
    const QByteArray dom = browser.readAllStandardOutput();
    // This same tag is written in the source of the probe. Replacing the whole document removes
    // that source from the dump, so the first match is the real summary.
    const QByteArray start_tag = "<pre id=\"summary\">";
    const qsizetype start = dom.indexOf(start_tag);
    const qsizetype end = dom.indexOf("</pre>", start);
    if (start < 0 || end < 0) {
        // Only the last 2000 bytes of the browser's error output are kept, to hold the message to
        // a readable size.
        QTest::qFail(("no summary in the dumped page: " + browser.readAllStandardError().right(2000)).constData(),
                     __FILE__, __LINE__);
        return {};
    }
    // The tag is 18 bytes long, so a match at 100 gives a payload from 118 up to the closing tag.
    // Encoding turned "<b>" into "%3Cb%3E", so no title can end the payload early.
    const QByteArray encoded = dom.mid(start + start_tag.size(), end - start - start_tag.size());
    return QJsonDocument::fromJson(QUrl::fromPercentEncoding(encoded).toUtf8()).object();
}

void tst_export_browser::page_parses_into_tables()
{
    test_folder folder;
    // The titles hold markup, ampersands, quotes and accents, and the loans cover none, one and
    // two borrowers. They are not stored in the order of the expected rows.
    fill_catalogue(folder.database_path(),
                   {
                       {QStringLiteral("<Untitled>"), kino::type_bluray, {}},
                       {QStringLiteral("Tom & Jerry"), kino::type_dvd, {}},
                       {QStringLiteral("Say \"cheese\""), kino::type_dvd, {}},
                       {QStringLiteral("<b>Bold</b> & <i>"), kino::type_dvd, {}},
                       {QStringLiteral("Amélie"), kino::type_dvd, {{kino::type_dvd, QStringLiteral("Zoé & <Co>")}}},
                       {QStringLiteral("Heat"),
                        kino::type_combo,
                        {{kino::type_dvd, QStringLiteral("Anne")}, {kino::type_bluray, QStringLiteral("<Eve>")}}},
                   });
    const QString page = folder.file(QStringLiteral("/page.html"));
    {
        MainWindow window(kino::lang_en, kino::app_version);
        modal_answers answers;
        // The answer is queued before trigger(), because the action runs inside that call and a
        // modal dialog would hold it there until answered.
        answers.then(save_as(page));
        window.findChild<QAction *>(QStringLiteral("action_export_html"))->trigger();
        QVERIFY(answers.finished());
    }

    const QJsonObject summary = browser_summary(page);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(summary.value(QStringLiteral("charset")).toString(), QStringLiteral("UTF-8"));
    QCOMPARE(summary.value(QStringLiteral("lead")).toString().trimmed(), QStringLiteral("Statistics :"));

    const QJsonArray tables = summary.value(QStringLiteral("tables")).toArray();
    QCOMPARE(tables.size(), 2);

    const QJsonArray statistics_rows = tables[0].toObject().value(QStringLiteral("rows")).toArray();
    QCOMPARE(statistics_rows.size(), 1);
    // Heat has two loans but counts once, so three loans give "Lent : 2". The four DVDs, one
    // BLURAY and one COMBO add up to the six titles.
    QCOMPARE(texts_of(statistics_rows[0].toArray()),
             (QStringList {" Titles  : 6", " DVD     : 4", " BLURAY  : 1", " COMBO  : 1", " Lent : 2"}));

    const QJsonObject titles_table = tables[1].toObject();
    QCOMPARE(titles_table.value(QStringLiteral("caption")).toString(), QStringLiteral("KINOSHELF"));
    const QJsonArray rows = titles_table.value(QStringLiteral("rows")).toArray();
    QCOMPARE(texts_of(rows[0].toArray()), (QStringList {"TYPE", "TITLE", "LENT", "BORROWER"}));

    // Rows are expected by title, ignoring case: "<b>Bold" comes before "<Untitled>", although a
    // plain byte comparison would put "U" ahead of "b". Heat's two borrowers run together as
    // "DVD<Eve>" because a BR element adds nothing to the text of a cell.
    const QList<expected_row> expected {
        {"DVD", "<b>Bold</b> & <i>", "", "", {}},
        {"BLURAY", "<Untitled>", "", "", {}},
        {"DVD", QStringLiteral("Amélie"), "YES", QStringLiteral("Zoé & <Co>"), {}},
        {"COMBO", "Heat", "YES", "Anne - DVD<Eve> - BLURAY", {"BR"}},
        {"DVD", "Say \"cheese\"", "", "", {}},
        {"DVD", "Tom & Jerry", "", "", {}},
    };
    // One header row plus six titles makes seven. Checked before the loop, so that the index i + 1
    // stays within the table.
    QCOMPARE(rows.size(), 1 + expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QJsonArray cells = rows[i + 1].toArray();
        const expected_row &row = expected[i];
        QCOMPARE(texts_of(cells), (QStringList {row.type, row.title, row.lent, row.borrower}));
        QCOMPARE(elements_of(cells[0]), QStringList());
        QCOMPARE(elements_of(cells[1]), QStringList());
        // The BR between two borrowers is the only element allowed. An unescaped "<Eve>" would be
        // listed next to it.
        QCOMPARE(elements_of(cells[3]), row.borrower_elements);
    }
}

QTEST_MAIN(tst_export_browser)
#include "tst_export_browser.moc"
