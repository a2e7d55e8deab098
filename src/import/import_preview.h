#pragma once

#include "import/import_plan.h"
#include "import/list_reader.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// What importing a list will do, shown before anything is written: the new
// titles, the ones the catalogue has, the lines that cannot be read and
// why, the disc type of lines without one and the loans taken over. Import
// is the default button; Escape cancels.
class import_preview : public QDialog
{
    Q_OBJECT

public:
    import_preview(const QString &file_name, read_list list, catalogue_keys catalogue, QWidget *parent = nullptr);

    // The plan as the dialog shows it now.
    const import_plan &plan() const { return m_plan; }

private:
    void update_plan();
    QString problems_text() const;

    read_list m_list;
    catalogue_keys m_catalogue;
    import_plan m_plan;
    QLabel *m_new_count = nullptr;
    QLabel *m_already_count = nullptr;
    QLabel *m_unreadable_count = nullptr;
    QLabel *m_problems_label = nullptr;
    QPlainTextEdit *m_problems = nullptr;
    QLabel *m_type_label = nullptr;
    QComboBox *m_type = nullptr;
    QCheckBox *m_loans = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    QPushButton *m_import = nullptr;
};
