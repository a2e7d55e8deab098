#pragma once

#include <QModelIndexList>
#include <QRect>
#include <QString>
#include <QStringList>

class QScreen;
class QTableView;
class QWidget;
class sql_functions;
class title_model;

// What the features (the menus, their forms, the import, the restore) need
// from the window that shows the catalogue: its database, its list and the
// selection in it, the refresh after a change, and the place where their
// forms are framed. The main window is one; a test hands a feature a small
// one of its own. A feature never needs the main window itself.
class catalogue_window
{
public:
    // The catalogue and the file this run opened.
    virtual sql_functions *database() const = 0;
    virtual QString database_path() const = 0;
    // A change that did not go through the database's own report (a
    // catalogue put in place of the file) marks the database modified.
    virtual void set_database_modified(bool modified) = 0;
    // The interface language, "en" or "fr".
    virtual QString language() const = 0;

    // Where the window is: forms and boxes are framed on it.
    virtual QRect geometry() const = 0;
    // The screen the window is on; none before it is shown.
    virtual QScreen *screen() const = 0;
    // The parent of a dialog that belongs to the window.
    virtual QWidget *dialog_parent() = 0;

    // The title list, its model and its selection.
    virtual title_model *list_model() const = 0;
    virtual QTableView *title_table() const = 0;
    virtual QModelIndexList selected_indexes() const = 0;
    // The non-empty texts of the selected TITLE cells, in selection order.
    virtual QStringList selected_titles() const = 0;
    virtual void select_row(int row) = 0;
    // Shows the titles again after a change; a row other than 0 is then
    // selected.
    virtual void refresh_after_change(int row) = 0;
    // Shows the result of a search in place of the list.
    virtual void show_search_result() = 0;

    // The tool bar's display mode, its filter line and the status line.
    virtual void highlight_mode(int mode) = 0;
    virtual void set_filter_text(const QString &text) = 0;
    virtual void set_status_text(const QString &text) = 0;

protected:
    ~catalogue_window() = default;
};
