#pragma once

#include "store/store_reports.h"
#include "ui/catalogue_window.h"
#include "ui/title_table_view.h"

#include <QMainWindow>
#include <QModelIndexList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

class QAction;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class about_menu;
class database_menu;
class display_menu;
class ftp_functions;
class lent_menu;
class options_menu;
class sql_functions;
class title_menu;
class title_model;
struct loan_terms;
struct query_result;
struct statistics;

// Sizes and places of the main window and its columns, computed once from
// the primary screen.
struct window_geometry
{
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    std::array<int, 4> column_widths {};
};
window_geometry compute_geometry(int screen_width, int screen_height);

// The program's one long-lived window: menus, tool bar with the display
// modes and the filter, the title list and the statistics line. It owns the
// database object and every feature object, and hears the database's
// reports: a change marks the database modified, a failure is shown over
// the window.
class MainWindow : public QMainWindow, public store_reports, public catalogue_window
{
    Q_OBJECT

public:
    MainWindow(const QString &language, const QString &version_text);
    ~MainWindow() override;

    // Operations the features use to read and change the list.
    void select_row(int row) override;
    QString cell_text(const QModelIndex &index) const;
    QModelIndexList selected_indexes() const override;
    // The non-empty texts of the selected TITLE cells, in selection order.
    QStringList selected_titles() const override;
    void set_filter_text(const QString &text) override;
    void set_status_text(const QString &text) override;
    void set_database_modified(bool modified) override;
    bool is_database_modified() const;
    void database_changed() override;
    void request_failed(const QString &title, const QString &text) override;
    bool offer_newest_snapshot() override;
    // The database changed after its last backup in an earlier run that
    // ended without its end-of-run work: this run backs it up at its end.
    bool is_backup_due() const { return m_backup_due; }
    // The database file this run opened.
    QString database_path() const override { return m_database_path; }
    // A file opened with the program or dropped on its list: a snapshot or
    // another catalogue may replace the catalogue, once the user agrees.
    void open_file(const QString &path);
    void refresh_after_change(int row) override;
    void show_search_result() override;
    void highlight_mode(int mode) override;

    sql_functions *database() const override { return m_database; }
    options_menu *options() const { return m_options; }
    title_model *list_model() const override { return m_title_model; }
    QTableView *title_table() const override { return m_title_table; }
    QString language() const override { return m_language; }
    // The widget's own, for the features that frame their forms on it.
    QRect geometry() const override { return QMainWindow::geometry(); }
    QScreen *screen() const override { return QMainWindow::screen(); }
    QWidget *dialog_parent() override { return this; }
    // The loan period and the day loans count from, shared by the loans
    // window, the tooltips and the marks of the list; tests set the day.
    const std::shared_ptr<loan_terms> &loans_terms() const { return m_loan_terms; }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Escape, Down and Return in the filter line.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private slots:
    void display_all();
    void display_dvd();
    void display_bluray();
    void display_combo();
    void display_lent();

private:
    void create_title_table();
    void create_menus(const QString &language);
    void create_toolbar();
    void create_status_bar();
    // The indexes of an earlier version's file, built at its first start.
    void build_missing_indexes();
    void display_mode(int mode);
    // Keeps a feature object for the whole run; returns it for the menus.
    template<typename Feature> Feature *own(std::unique_ptr<Feature> feature)
    {
        Feature *raw = feature.get();
        m_owned.push_back(std::move(feature));
        return raw;
    }

    QWidget *m_central_widget = nullptr;
    title_model *m_title_model = nullptr;
    title_table_view *m_title_table = nullptr;
    QLabel *m_statistics_label = nullptr;
    std::array<QAction *, 5> m_mode_actions {};
    QAction *m_clear_filter_action = nullptr;
    QLineEdit *m_filter_line = nullptr;
    QLabel *m_filter_label = nullptr;
    // The database goes after every feature that uses it.
    std::unique_ptr<sql_functions> m_database_owner;
    sql_functions *m_database = nullptr;
    query_result *m_query_result = nullptr;
    statistics *m_statistics = nullptr;
    ftp_functions *m_ftp = nullptr;
    database_menu *m_export = nullptr;
    title_menu *m_titles = nullptr;
    about_menu *m_about = nullptr;
    display_menu *m_display = nullptr;
    lent_menu *m_lending = nullptr;
    options_menu *m_options = nullptr;
    window_geometry m_geometry;
    bool m_database_modified = false;
    bool m_backup_due = false;
    QString m_database_path;
    std::array<QPushButton *, 5> m_mode_buttons {};
    QButtonGroup *m_mode_group = nullptr;
    QString m_language;
    std::shared_ptr<loan_terms> m_loan_terms;
    // The database object and the feature objects, in the order they were
    // made; they go in the opposite order. They have no parent: none is shown.
    std::vector<std::unique_ptr<QWidget>> m_owned;
};
