#pragma once

#include "import/import_plan.h"
#include "import/list_reader.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// What importing a list will do, shown before anything is written: the
// first titles as they will be stored and the column they are taken from,
// which the user may change; the new titles, the ones the catalogue has,
// the lines the list repeats, the lines that cannot be read and the lines
// taken with a change, and why; the disc type of lines without one and the
// loans taken over. Enter imports from anywhere but a button that says
// otherwise; Escape cancels.
class import_preview : public QDialog
{
    Q_OBJECT

public:
    // `list`: the titles of the table as first read from it.
    // `file_notes`: lines the reading of the file itself changed (an
    // encoding of their own), shown among the lines taken with a change.
    import_preview(const QString &file_name, list_table table, read_list list, QVector<list_problem> file_notes,
                   catalogue_keys catalogue, QWidget *parent = nullptr);

    // The plan as the dialog shows it now.
    const import_plan &plan() const { return m_plan; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void read_list_again();
    void update_plan();
    void show_first_titles();
    QString problems_text() const;
    QString notes_text() const;
    QLineEdit *add_count(class QFormLayout *form, const QString &text);

    list_table m_table;
    QVector<list_problem> m_file_notes;
    read_list m_list;
    catalogue_keys m_catalogue;
    import_plan m_plan;
    QLabel *m_column_label = nullptr;
    QComboBox *m_column = nullptr;
    QTableWidget *m_first_titles = nullptr;
    QLineEdit *m_new_count = nullptr;
    QLineEdit *m_already_count = nullptr;
    QLineEdit *m_repeated_count = nullptr;
    QLineEdit *m_unreadable_count = nullptr;
    QLineEdit *m_changed_count = nullptr;
    QLabel *m_problems_label = nullptr;
    QPlainTextEdit *m_problems = nullptr;
    QLabel *m_notes_label = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QLabel *m_type_label = nullptr;
    QComboBox *m_type = nullptr;
    QCheckBox *m_loans = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    QPushButton *m_import = nullptr;
};
