#pragma once

#include "store/store_reports.h"
#include "ui/catalogue_window.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <memory>

class QTableView;

// A window for one feature without the main window: the feature's database
// on a real file, an empty title list, a selection the test sets, and a
// record of what the feature asked of the window and what the store
// reported. The host is never shown; forms are framed on the place it is
// given.
class catalogue_host : public QWidget, public catalogue_window, public store_reports
{
public:
    catalogue_host(const QString &database_path, const QRect &place);
    ~catalogue_host() override;

    // The selection the feature finds in the list.
    void select_titles(const QStringList &titles) { m_selected = titles; }

    // What the feature asked of the window and what the store reported.
    const QList<int> &refreshed_rows() const { return m_refreshed; }
    int search_results_shown() const { return m_search_results; }
    bool marked_modified() const { return m_modified; }
    int changes_reported() const { return m_changes; }
    const QStringList &failures() const { return m_failures; }

    sql_functions *database() const override { return m_database.get(); }
    QString database_path() const override { return m_database_path; }
    void set_database_modified(bool modified) override { m_modified = modified; }
    QString language() const override { return QStringLiteral("en"); }
    QRect geometry() const override { return QWidget::geometry(); }
    QScreen *screen() const override { return QWidget::screen(); }
    QWidget *dialog_parent() override { return this; }
    title_model *list_model() const override { return m_model; }
    QTableView *title_table() const override { return m_table; }
    QModelIndexList selected_indexes() const override { return {}; }
    QStringList selected_titles() const override { return m_selected; }
    void select_row(int) override { }
    void refresh_after_change(int row) override { m_refreshed.append(row); }
    void show_search_result() override { ++m_search_results; }
    void highlight_mode(int) override { }
    void set_filter_text(const QString &) override { }
    void set_status_text(const QString &) override { }

    void database_changed() override { ++m_changes; }
    void request_failed(const QString &title, const QString &text) override { m_failures.append(title + ": " + text); }

private:
    QString m_database_path;
    std::unique_ptr<sql_functions> m_database;
    title_model *m_model = nullptr;
    QTableView *m_table = nullptr;
    QStringList m_selected;
    QList<int> m_refreshed;
    int m_search_results = 0;
    bool m_modified = false;
    int m_changes = 0;
    QStringList m_failures;
};
