/*
 * Runs the program without a window: it recognises such a call from the raw arguments, checks the
 * options, then exports, uploads and lists loans from a database opened read-only. The steps run
 * in a fixed order, whatever order the options were given in, and the first failure ends the run
 * with its exit code. Results go to the output stream, progress and errors to the error stream, so
 * that a piped result stays free of messages.
 */
#include "command_line.h"

#include "common/constants.h"
#include "common/interface_language.h"
#include "common/settings_file.h"
#include "export/catalogue_export.h"
#include "export/export_target.h"
#include "export/unattended_upload.h"
#include "lending/core/loan_overview.h"
#include "store/sql_functions.h"
#include "store/store_reports.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QTranslator>

namespace {

// The names stand without dashes, as the parser wants them. A new option has to be added to the
// parser in run() and to the list in asks_for_no_window(), which puts the dashes in front, and
// described in help_text().
const QString export_html_option = QStringLiteral("export-html");
const QString export_csv_option = QStringLiteral("export-csv");
const QString upload_option = QStringLiteral("upload");
const QString in_place_option = QStringLiteral("upload-in-place");
const QString help_option = QStringLiteral("help");
const QString version_option = QStringLiteral("version");
const QString loans_option = QStringLiteral("loans");
const QString overdue_option = QStringLiteral("overdue");
const QString csv_option = QStringLiteral("csv");

// What the database says goes to standard error; a failure while it is
// being opened means it cannot be used at all.
class error_reports : public store_reports
{
public:
    explicit error_reports(QTextStream &err)
        : m_err(err)
    { }
    void database_changed() override { }
    // The text is passed on at once and the failure remembered. The flag is never reset, so run()
    // can ask for it after the database's constructor has returned.
    void request_failed(const QString &, const QString &text) override
    {
        m_err << text << Qt::endl;
        m_failed = true;
    }
    bool failed() const { return m_failed; }

private:
    QTextStream &m_err;
    bool m_failed = false;
};

// One option's file, made absolute so that every message names it whole;
// "-" stays the standard output.
QString target_file(const QCommandLineParser &parser, const QString &option)
{
    const QString name = parser.value(option);
    // A relative name is resolved against the current folder: "out.html" given in /tmp becomes
    // /tmp/out.html. Without the exception "-" would turn into a file of that name there.
    return name == export_targets::standard_output_name ? name : QFileInfo(name).absoluteFilePath();
}

} // namespace

// Returns false only when the loans cannot be read. An empty list counts as success, so run()
// still ends with the code for done.
bool command_line::write_loans(sql_functions &database, QTextStream &out, QTextStream &err, loans_form form,
                               const std::function<QDate()> &today)
{
    QVector<borrower_loans> borrowers;
    if (!loan_overview::read(database, borrowers)) {
        err << tr("The loans cannot be read from the database %1.")
                   .arg(QDir::toNativeSeparators(settings::database_path_as_window_opens()))
            << Qt::endl;
        return false;
    }
    loan_terms terms;
    terms.weeks = loan_terms::stored_weeks();
    // The date comes from the caller's function rather than from the clock here, so the caller
    // decides which day the loans are measured against.
    terms.today = today;
    // Filtering comes before the test for an empty list, so --overdue stays silent when discs are
    // lent but none is late.
    if (form.overdue_only)
        borrowers = loan_overview::overdue_only(borrowers, terms);
    // Nothing at all when nothing is lent: a scheduled task then sends no mail.
    if (borrowers.isEmpty())
        return true;
    // Only the plain text depends on the interface language; the CSV is built without a locale.
    out << (form.csv ? loan_overview::csv_text(borrowers, terms)
                     : loan_overview::plain_text(borrowers, terms,
                                                 interface_language::locale_of(interface_language::from_settings())))
        << Qt::flush;
    return true;
}

// Looks only at the raw arguments, so it needs no application object and no parser. It checks
// nothing else: a wrong combination such as --csv alone also gives true, and run() then reports
// it.
bool command_line::asks_for_no_window(int argc, const char *const *argv)
{
    static const QStringList names
        = {QStringLiteral("--") + export_html_option, QStringLiteral("--") + export_csv_option,
           QStringLiteral("--") + upload_option,      QStringLiteral("--") + in_place_option,
           QStringLiteral("--") + loans_option,       QStringLiteral("--") + overdue_option,
           QStringLiteral("--") + csv_option,
           QStringLiteral("--") + help_option,        QStringLiteral("-h"),
           QStringLiteral("--") + version_option};
    // Starts at 1 because argv[0] is the program itself.
    for (int i = 1; i < argc; ++i) {
        // "--export-html=FILE" names its option before the sign.
        const QString argument = QString::fromLocal8Bit(argv[i]).section(QLatin1Char('='), 0, 0);
        // Names must match whole: "--export-html=a.html" is cut to "--export-html" and found,
        // while a plain "films.csv" is not and leaves the window to open.
        if (names.contains(argument))
            return true;
    }
    return false;
}

QString command_line::help_text()
{
    // The whole text is one translation key, so changing a single character here loses its
    // translation until the translation files follow. The order of the options and the exit codes
    // it promises are kept by run().
    return tr("Usage: kinoshelf [FILE]\n"
              "       kinoshelf [--export-html FILE] [--export-csv FILE] [--upload [--upload-in-place]]\n"
              "       kinoshelf --loans [--overdue] [--csv]\n"
              "\n"
              "Without options Kinoshelf opens its window; a FILE given alone is opened in it (a list of titles "
              "to import, or a catalogue).\n"
              "\n"
              "Publishing without a window (no display is needed):\n"
              "  --export-html FILE  writes the catalogue page to FILE, as Database > Export > To HTML\n"
              "  --export-csv FILE   writes the catalogue to FILE as CSV, as Database > Export > To CSV\n"
              "                      FILE \"-\" is the standard output: kinoshelf --export-csv - | gzip\n"
              "  --upload            writes the page kinoshelf.html beside the program and sends it to the FTP\n"
              "                      server of the configuration, as Database > Upload database\n"
              "  --upload-in-place   with --upload, lets a server that cannot rename files get the page written\n"
              "                      directly over the old one (visitors may see part of it meanwhile, and a\n"
              "                      broken transfer leaves part of it); without it such a server keeps the\n"
              "                      old page\n"
              "\n"
              "Loans, on standard output:\n"
              "  --loans             who has which disc, since when and how long, one borrower a block, the "
              "longest\n"
              "                      loans first, as Lent > Loans by borrower\n"
              "  --overdue           only the discs past their due date (with --loans or alone)\n"
              "  --csv               the same as CSV, one disc a line, dates as yyyy-mm-dd\n"
              "                      Nothing is written when nothing is lent (or overdue).\n"
              "\n"
              "  -h, --help          shows this help\n"
              "  --version           shows the version\n"
              "\n"
              "The options may be given together: they run in the order above and stop at the first that "
              "fails. They use the settings and the database of the window; the database is only read. The upload "
              "asks nothing: the FTP password must be stored, and a server certificate must have been trusted "
              "once from the window. Progress and errors go to standard error.\n"
              "\n"
              "An export never replaces the catalogue, its backup or snapshots, the settings or the program's own "
              "files, whatever name reaches them. A symbolic link is followed and the file it names replaced; a "
              "device or a FIFO is written into.\n"
              "\n"
              "Exit codes: 0 done, 1 failed (the message says why), 2 wrong options, 8 SQLite driver "
              "missing.\n");
}

// Works from the cheapest check to the costliest: option errors first, then help and version, then
// the SQLite driver, the database and at last the work itself. A wrong combination therefore stops
// the run before any file is written. The first argument must be the program's name, which the
// parser skips.
int command_line::run(const QStringList &arguments, QTextStream &out, QTextStream &err,
                      const std::function<QDate()> &today)
{
    // The interface language of the window, read without completing the
    // settings: completing them would tell the window's next start that
    // an older database needs no upgrade.
    QTranslator toolkit_translator;
    // Qt keeps only a pointer to an installed translator, so it has to live until the function
    // returns; its destructor removes it from the application again.
    QTranslator own_translator;
    interface_language::load(interface_language::from_settings(), toolkit_translator, own_translator);
    // Has to come before the first message, since tr() looks the text up at the moment it is
    // called.
    QCoreApplication::installTranslator(&own_translator);

    // The options carry no descriptions because --help prints help_text() and not the parser's own
    // list.
    QCommandLineParser parser;
    parser.addOption({export_html_option, QString(), QStringLiteral("FILE")});
    parser.addOption({export_csv_option, QString(), QStringLiteral("FILE")});
    parser.addOption({upload_option, QString()});
    parser.addOption({in_place_option, QString()});
    parser.addOption({{QStringLiteral("h"), help_option}, QString()});
    parser.addOption({version_option, QString()});
    parser.addOption({loans_option, QString()});
    parser.addOption({overdue_option, QString()});
    parser.addOption({csv_option, QString()});

    // Hands back the exit code, so that a check can report and leave in one return statement.
    const auto usage_error = [&](const QString &text) {
        err << text << Qt::endl << tr("Run \"kinoshelf --help\" to see the options.") << Qt::endl;
        return wrong_usage;
    };
    // parse() only reports an error, where process() would end the program itself and bypass the
    // exit codes used here.
    if (!parser.parse(arguments))
        return usage_error(parser.errorText());
    if (parser.isSet(in_place_option) && !parser.isSet(upload_option))
        return usage_error(tr("The option --%1 goes with --%2.").arg(in_place_option, upload_option));
    // Files are accepted only as the value of an option. In "--export-csv a.csv b.csv" the second
    // name ends up here.
    if (!parser.positionalArguments().isEmpty())
        return usage_error(
            tr("A file name is given without an option: %1").arg(parser.positionalArguments().join(QLatin1Char(' '))));
    // The parser's value() returns just the last of several values, so a repeated option would
    // silently drop the earlier file.
    for (const QString &option : {export_html_option, export_csv_option}) {
        const QStringList values = parser.values(option);
        if (values.size() > 1)
            return usage_error(tr("The option --%1 is given more than once.").arg(option));
        // "--export-html=" parses without error but with an empty value, which names no file.
        if (values.size() == 1 && values.first().isEmpty())
            return usage_error(tr("The option --%1 needs a file name.").arg(option));
    }
    // --overdue alone is enough to ask for the loans, so --csv is accepted with either option.
    const bool loans = parser.isSet(loans_option) || parser.isSet(overdue_option);
    if (parser.isSet(csv_option) && !loans)
        return usage_error(tr("The option --csv goes with --loans or --overdue."));
    // Help and version are answered before the driver is looked for, so they work without SQLite.
    // They come after the checks above, though: "--help --csv" is still a wrong call. With both
    // given, help wins.
    if (parser.isSet(help_option)) {
        out << help_text() << Qt::flush;
        return done;
    }
    if (parser.isSet(version_option)) {
        out << QStringLiteral("Kinoshelf %1").arg(kino::app_version) << Qt::endl;
        return done;
    }

    if (!sql_functions::driver_available()) {
        err << sql_functions::driver_missing_text() << Qt::endl;
        return no_sql_driver;
    }
    // Declared before the database, which receives its address, and therefore destroyed after it.
    error_reports reports(err);
    sql_functions database(&reports, settings::database_path_as_window_opens(), sql_functions::use::read_only);
    // Said already: a database that cannot be read makes no page, not even an empty one.
    if (reports.failed())
        return failed;

    // Gives true when the option is absent, so that the chain of calls below moves on to the next
    // step; false means a failure that has already been reported.
    const auto write = [&](const QString &option, bool html) {
        if (!parser.isSet(option))
            return true;
        const QString path = target_file(parser, option);
        const QString shown
            = path == export_targets::standard_output_name ? tr("the standard output") : QDir::toNativeSeparators(path);
        // Progress goes to the error stream because the standard output may be carrying the page
        // or the CSV itself.
        err << (html ? tr("Writing the page %1") : tr("Writing the file %1")).arg(shown) << Qt::endl;
        catalogue_export exports(database, true);
        const export_outcome outcome = html ? exports.write_html(path) : exports.write_csv(path);
        if (outcome.ok()) {
            err << tr("Written: %1").arg(shown) << Qt::endl;
            return true;
        }
        // The window's box says this beside the dialog where the file was
        // chosen; here the file and the reason are said with it.
        err << (outcome.outcome == export_outcome::result::not_opened
                    ? tr("File cannot be opened: %1\n%2").arg(shown, outcome.reason)
                    : catalogue_export::failure_text(outcome, path))
            << Qt::endl;
        return false;
    };
    // The || stops at the first failure: when the page cannot be written, the CSV is not
    // attempted, and neither the upload nor the loans are reached.
    if (!write(export_html_option, true) || !write(export_csv_option, false))
        return failed;
    if (parser.isSet(upload_option)) {
        const auto say = [&err](const QString &text) { err << text << Qt::endl; };
        unattended_upload upload(database, say, say);
        // Has to be set before run(), which does the upload.
        upload.set_write_in_place(parser.isSet(in_place_option));
        if (!upload.run())
            return failed;
    }
    // The two flags are given by position, overdue first and CSV second; both are plain booleans,
    // so swapping them would still compile.
    if (loans && !write_loans(database, out, err, {parser.isSet(overdue_option), parser.isSet(csv_option)}, today))
        return failed;
    return done;
}
