#pragma once

// A program folder with a small catalogue and the main window on top of it,
// for the tests of lending and returning. Header only.

#include "file_bytes.h"
#include "list_driver.h"
#include "modal_answers.h"
#include "test_folder.h"

#include "common/constants.h"
#include "store/sql_functions.h"
#include "titles/core/title_model.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QProgressBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>

#include <memory>

// One title to store, with the borrowers of the discs that are out.
struct title_row
{
    QString type;
    QString title;
    QString dvd_borrower = QString();
    QString bluray_borrower = QString();
};

// The lending columns of a stored title, read straight from the file.
struct stored_loan
{
    int dvd_lent = 0;
    int bluray_lent = 0;
    QString dvd_borrower;
    QString bluray_borrower;

    bool operator==(const stored_loan &o) const
    {
        return dvd_lent == o.dvd_lent && bluray_lent == o.bluray_lent && dvd_borrower == o.dvd_borrower
            && bluray_borrower == o.bluray_borrower;
    }
};

Q_DECLARE_METATYPE(title_row)
Q_DECLARE_METATYPE(stored_loan)

inline char *toString(const stored_loan &loan)
{
    return QTest::toString(QStringLiteral("dvd %1 '%2', bluray %3 '%4'")
                               .arg(loan.dvd_lent)
                               .arg(loan.dvd_borrower)
                               .arg(loan.bluray_lent)
                               .arg(loan.bluray_borrower));
}

// Runs one statement on the database file through a connection of its own,
// beside the program's default one; returns every row.
inline QList<QVariantList> read_database(const QString &path, const QString &statement, const QVariantList &values = {})
{
    const QString name = QStringLiteral("lending_fixture_reader");
    QList<QVariantList> rows;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(path);
        if (database.open()) {
            QSqlQuery query(database);
            query.prepare(statement);
            for (const QVariant &value : values)
                query.addBindValue(value);
            if (query.exec()) {
                while (query.next()) {
                    QVariantList row;
                    for (int c = 0; c < query.record().count(); ++c)
                        row.append(query.value(c));
                    rows.append(row);
                }
            }
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

class lending_scene
{
public:
    // Writes the catalogue (and the remembered names, when given) and the
    // settings, then opens the main window on them in the given language
    // (whose translator the test installs).
    lending_scene(const QList<title_row> &titles, const QList<QPair<QString, QString>> &settings,
                  const QStringList &borrowers = {}, bool with_borrowers_table = false,
                  const QString &language = kino::lang_en)
    {
        if (!settings.isEmpty())
            m_folder.write_settings(settings);
        write_catalogue(titles, borrowers, with_borrowers_table || !borrowers.isEmpty());
        m_window = std::make_unique<MainWindow>(language, kino::app_version);
        m_refreshes = std::make_unique<redisplay_counter>(m_window->list_model());
    }

    ~lending_scene()
    {
        m_refreshes.reset();
        m_window.reset();
    }

    // The window goes and a new one starts on the same folder, as at the
    // next start of the program.
    void reopen(const QString &language = kino::lang_en)
    {
        m_refreshes.reset();
        m_window.reset();
        m_window = std::make_unique<MainWindow>(language, kino::app_version);
        m_refreshes = std::make_unique<redisplay_counter>(m_window->list_model());
    }

    MainWindow &window() { return *m_window; }
    const test_folder &folder() const { return m_folder; }
    int refreshes() const { return m_refreshes->count(); }

    stored_loan loan(const QString &title) const
    {
        const auto rows = read_database(m_folder.database_path(),
                                        QStringLiteral("SELECT dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to "
                                                       "FROM films WHERE title IS ?;"),
                                        {title});
        if (rows.isEmpty())
            return {-1, -1, QStringLiteral("<no such title>"), QString()};
        const QVariantList &r = rows.first();
        return {r[0].toInt(), r[1].toInt(), r[2].toString(), r[3].toString()};
    }

    // The remembered names in the order they were stored; null entry when the
    // table does not exist.
    QStringList stored_borrowers() const
    {
        if (!has_borrowers_table())
            return {QString()};
        QStringList names;
        const auto rows = read_database(m_folder.database_path(), QStringLiteral("SELECT names FROM borrowers;"));
        for (const QVariantList &r : rows)
            names.append(r[0].toString());
        return names;
    }

    bool has_borrowers_table() const
    {
        return !read_database(m_folder.database_path(),
                              QStringLiteral("SELECT name FROM sqlite_master WHERE name IS 'borrowers';"))
                    .isEmpty();
    }

    // Row of the main list that shows the title, or -1.
    int row_of(const QString &title) const { return ::row_of(*m_window, title); }

    QString cell(int row, int column) const
    {
        const title_model *model = m_window->list_model();
        return model->data(model->index(row, column)).toString();
    }

    // Selects exactly these cells of the main list, in this order.
    void select_cells(const QList<QPair<int, int>> &cells) { ::select_cells(*m_window, cells); }
    void select_titles(const QStringList &titles) { ::select_titles(*m_window, titles); }

    // Opens the main list's context menu and picks one of its entries by
    // keyboard, as the user would.
    void choose_in_context_menu(const QString &entry) { ::choose_in_context_menu(*m_window, entry); }

    void trigger(const char *action_name) { trigger_action(*m_window, action_name); }

private:
    void write_catalogue(const QList<title_row> &titles, const QStringList &borrowers, bool borrowers_table)
    {
        const QString path = m_folder.database_path();
        write_file_bytes(path, QByteArray()); // an existing file: no "cannot be opened" warning
        sql_functions database(nullptr, path);
        database.run_query(request::recreate_films_table);
        for (const title_row &t : titles) {
            database.run_query(request::insert_title, t.title, t.type);
            if (!t.dvd_borrower.isEmpty())
                database.run_query(request::lend_title, t.title, kino::type_dvd, t.dvd_borrower);
            if (!t.bluray_borrower.isEmpty())
                database.run_query(request::lend_title, t.title, kino::type_bluray, t.bluray_borrower);
        }
        if (borrowers_table)
            database.run_query(request::recreate_borrowers_table);
        for (const QString &name : borrowers)
            database.run_query(request::insert_borrower_name, QString(), QString(), name);
    }

    test_folder m_folder;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<redisplay_counter> m_refreshes;
};

// A visible form (not a message or input box) with this window title that
// holds a widget of type T; null when there is none.
template<typename T> T *visible_form_widget(const QString &title)
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w->isVisible() && w->windowTitle() == title && !modal_answers::is_box(w)) {
            if (T *child = w->findChild<T *>())
                return child;
        }
    }
    return nullptr;
}

// The bar of the visible progress window of this title, or none.
inline QProgressBar *visible_progress_bar(const QString &title)
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w->isVisible() && w->windowTitle() == title && w->inherits("QProgressDialog"))
            return w->findChild<QProgressBar *>();
    }
    return nullptr;
}

// Closes up to three boxes a test does not expect, so that a fault fails the
// test instead of leaving it waiting; answered() and texts() show them.
inline void catch_unexpected_boxes(modal_answers &answers)
{
    for (int i = 0; i < 3; ++i)
        answers.reject();
}

inline const QList<QPair<QString, QString>> keeping_off {{kino::key_keep_name, QStringLiteral("0")}};
inline const QList<QPair<QString, QString>> keeping_on {{kino::key_keep_name, QStringLiteral("1")}};
