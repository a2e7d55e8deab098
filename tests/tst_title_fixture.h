#pragma once

// The program as the title tests use it: a main window over a real database
// file in a temporary program folder, rows seeded and read through a second
// connection, and small hands for the forms, the list and its context menu.

#include "common/constants.h"
#include "store/title_keys.h"
#include "titles/core/title_model.h"
#include "ui/main_window.h"

#include "file_bytes.h"
#include "list_driver.h"
#include "modal_answers.h"
#include "test_folder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include <memory>

// One stored title. The lent flags are texts because the program writes
// both 1 and empty texts into them.
struct film
{
    QString type;
    QString title;
    QString dvd_lent;
    QString bluray_lent;
    QString dvd_lent_to;
    QString bluray_lent_to;

    QString is_combo() const { return kino::is_combo_type(type) ? QStringLiteral("1") : QStringLiteral("0"); }
    // "type|title|dvd_lent|bluray_lent|dvd_lent_to|bluray_lent_to|is_combo"
    QString text() const
    {
        return QStringList {type, title, dvd_lent, bluray_lent, dvd_lent_to, bluray_lent_to, is_combo()}.join(
            QLatin1Char('|'));
    }
};

inline film unlent(const QString &type, const QString &title)
{
    return {type, title, QString(), QString(), QString(), QString()};
}

inline film dvd_lent_to(const QString &title, const QString &borrower)
{
    return {kino::type_dvd, title, QStringLiteral("1"), QString(), borrower, QString()};
}

class title_fixture
{
public:
    title_fixture()
    {
        // An empty file is a database without tables: the window creates them.
        write_file_bytes(m_folder.database_path(), QByteArray());
        m_window = std::make_unique<MainWindow>(kino::lang_en, kino::app_version);
        m_window->show();
        QSqlDatabase seed = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_name());
        seed.setDatabaseName(m_folder.database_path());
        seed.open();
    }

    ~title_fixture()
    {
        m_window.reset();
        QSqlDatabase::database(connection_name(), false).close();
        QSqlDatabase::removeDatabase(connection_name());
    }

    title_fixture(const title_fixture &) = delete;
    title_fixture &operator=(const title_fixture &) = delete;

    MainWindow &window() { return *m_window; }

    // Stores the rows as given (no normalisation) and shows them.
    void seed(const QList<film> &films)
    {
        for (const film &f : films) {
            QSqlQuery insert(QSqlDatabase::database(connection_name()));
            insert.prepare(QStringLiteral("INSERT INTO films (type,title,dvd_lent,bluray_lent,dvd_lent_to,"
                                          "bluray_lent_to,is_combo,sort_title) VALUES (?,?,?,?,?,?,?,?);"));
            for (const QString &value : {f.type, f.title, f.dvd_lent, f.bluray_lent, f.dvd_lent_to, f.bluray_lent_to,
                                         f.is_combo(), make_sort_title(f.title)})
                insert.addBindValue(value);
            QVERIFY2(insert.exec(), "seeding failed");
        }
        m_window->refresh_after_change(0);
        m_window->set_database_modified(false);
    }

    // Every stored row in the order it was stored, as film::text() shows it
    // (is_combo as stored).
    QStringList stored() const
    {
        QSqlQuery query(QSqlDatabase::database(connection_name()));
        query.exec(QStringLiteral("SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,is_combo "
                                  "FROM films ORDER BY Id;"));
        QStringList rows;
        while (query.next()) {
            QStringList cells;
            for (int c = 0; c < 7; ++c)
                cells.append(query.value(c).toString());
            rows.append(cells.join(QLatin1Char('|')));
        }
        return rows;
    }

    QStringList stored_sort_titles() const
    {
        QSqlQuery query(QSqlDatabase::database(connection_name()));
        query.exec(QStringLiteral("SELECT sort_title FROM films ORDER BY Id;"));
        QStringList keys;
        while (query.next())
            keys.append(query.value(0).toString());
        return keys;
    }

    // The titles the main list shows, top to bottom, leaving out any row
    // whose cells are all empty.
    QStringList shown_titles() const
    {
        const title_model *model = m_window->list_model();
        QStringList titles;
        for (int r = 0; r < model->rowCount(); ++r) {
            QString cells;
            for (int c = 0; c < title_model::column_count; ++c)
                cells += model->index(r, c).data().toString();
            if (!cells.isEmpty())
                titles.append(model->index(r, title_model::title_column).data().toString());
        }
        return titles;
    }

    QList<int> selected_rows() const
    {
        QList<int> rows;
        for (const QModelIndex &index : m_window->title_table()->selectionModel()->selectedRows())
            rows.append(index.row());
        return rows;
    }

    void trigger(const char *action_name) { trigger_action(*m_window, action_name); }

    // Selects cells of the main list, in this order.
    void select_cells(const QList<QPair<int, int>> &cells) { ::select_cells(*m_window, cells); }

    // Selects the title cells of these titles, in this order.
    void select_titles(const QStringList &titles) { ::select_titles(*m_window, titles); }

    // Opens the list's context menu and picks an entry, as with the mouse.
    void choose_in_context_menu(const QString &entry) { ::choose_in_context_menu(*m_window, entry); }

private:
    static QString connection_name() { return QStringLiteral("title_fixture"); }

    test_folder m_folder;
    std::unique_ptr<MainWindow> m_window;
};

// ---- Forms -----------------------------------------------------------------

// The one visible form with this window title (message and input boxes are
// not forms).
inline QWidget *visible_form(const QString &title)
{
    QWidget *found = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && !modal_answers::is_box(widget) && widget->windowTitle() == title) {
            if (found)
                return nullptr; // two would be a fault of their own
            found = widget;
        }
    }
    return found;
}

inline bool any_form_visible()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && !modal_answers::is_box(widget) && !qobject_cast<QMainWindow *>(widget)
            && widget->windowTitle().startsWith(QLatin1String("Kinoshelf - ")))
            return true;
    }
    return false;
}

// The one visible window other than the main window that is not a message
// or input box: a form, the configuration window or the help window; none
// when there are several.
inline QWidget *open_window()
{
    QWidget *found = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || modal_answers::is_box(widget) || qobject_cast<QMainWindow *>(widget))
            continue;
        if (found)
            return nullptr;
        found = widget;
    }
    return found;
}

inline QList<QLineEdit *> fields_of(QWidget *form)
{
    return form->findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
}

inline QList<QComboBox *> choosers_of(QWidget *form)
{
    return form->findChildren<QComboBox *>(QString(), Qt::FindDirectChildrenOnly);
}

inline QStringList items_of(QComboBox *chooser)
{
    QStringList items;
    for (int i = 0; i < chooser->count(); ++i)
        items.append(chooser->itemText(i));
    return items;
}

inline QPushButton *button_of(QWidget *form, const QString &text)
{
    for (QPushButton *button : form->findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

inline void press(QWidget *form, const QString &button_text)
{
    QPushButton *button = button_of(form, button_text);
    QVERIFY2(button, qPrintable(button_text));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Types the text key by key, letters outside ASCII included.
inline void type_text(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Replaces the field's text the way a user does, so it counts as edited.
inline void type_into(QLineEdit *field, const QString &text)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    type_text(field, text);
}

inline void choose(QComboBox *chooser, const QString &item)
{
    chooser->setCurrentIndex(chooser->findText(item));
}

// Searches with a fragment in the open search form of this title.
inline void search_in_form(const QString &form_title, const QString &fragment)
{
    QWidget *form = visible_form(form_title);
    QVERIFY2(form, qPrintable(form_title));
    const QList<QLineEdit *> fields = fields_of(form);
    QCOMPARE(fields.size(), 1);
    type_text(fields.first(), fragment);
    press(form, QStringLiteral("OK"));
}

inline QListView *result_list_of(QWidget *form)
{
    return form->findChild<QListView *>();
}
