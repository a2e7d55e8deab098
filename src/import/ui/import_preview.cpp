/*
 * Shows what importing a list would do and lets the user change the title column, the disc type
 * for lines without one and whether loans are taken. The constructor builds the controls, fills
 * the column box from the list already read and calls update_plan, which has import_plan::make
 * work out the result and writes it into every count, box and button. A new column first reads the
 * stored table again through read_list_again; the other two choices go straight to update_plan.
 * Nothing here writes to the catalogue: Import only accepts the dialog and leaves the plan in
 * m_plan.
 */
#include "import_preview.h"

#include "common/constants.h"
#include "common/interface_language.h"
#include "ui/spoken_fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Rows of the list shown as they will be stored: enough to see that the
// right column is taken.
constexpr int first_titles_shown = 8;
// Lines of problems shown: a list whose every line fails says so in a few
// hundred as well as in all.
constexpr int lines_shown = 500;

// The description repeats label and number together, such as "New titles to add: 12", so a screen
// reader can give both at once.
void name_count(QLineEdit *count, const QString &text, int value)
{
    count->setText(QString::number(value));
    count->setAccessibleName(text);
    count->setAccessibleDescription(text + QLatin1Char(' ') + QString::number(value));
}

// A box of lines the keyboard can walk through, line by line, and a
// screen reader reads.
QPlainTextEdit *lines_box(const QString &name)
{
    auto *box = new QPlainTextEdit;
    box->setReadOnly(true);
    // Must come after setReadOnly, which sets these flags itself and would take the keyboard
    // selection away again.
    box->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // Tab moves on to the next control, so the keyboard is not caught in the box.
    box->setTabChangesFocus(true);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setAccessibleName(name);
    return box;
}

// Takes the lines by value because it sorts them. The sort is stable, so several reasons for one
// line keep the order they were added in. Past lines_shown a last line gives the rest as a number:
// 620 lines show 500 and then "... and 120 more lines".
QString lines_text(QVector<list_problem> lines, const QString &line_text, const QString &more_text)
{
    std::stable_sort(lines.begin(), lines.end(),
                     [](const list_problem &a, const list_problem &b) { return a.line < b.line; });
    QStringList texts;
    const int shown = std::min<int>(lines.size(), lines_shown);
    texts.reserve(shown + 1);
    // The reason goes in last, so a "%1" inside a title it quotes stays as text and is not taken
    // for a place to fill.
    for (int i = 0; i < shown; ++i)
        texts.append(line_text.arg(lines.at(i).line).arg(lines.at(i).reason));
    if (lines.size() > shown)
        texts.append(more_text.arg(lines.size() - shown));
    return texts.join(QLatin1Char('\n'));
}

} // namespace

// The field starts without number or accessible name; name_count sets both at each update_plan.
// Label and field belong to the dialog once the form is part of its layout, so the returned
// pointer is not to be deleted.
QLineEdit *import_preview::add_count(QFormLayout *form, const QString &text)
{
    // A read-only field, not a bare label: Tab reaches it, and a screen
    // reader says its name and its number.
    auto *count = new QLineEdit;
    count->setReadOnly(true);
    count->setFrame(false);
    auto *label = new QLabel(text);
    label->setBuddy(count);
    form->addRow(label, count);
    return count;
}

import_preview::import_preview(const QString &file_name, list_table table, read_list list,
                               QVector<list_problem> file_notes, catalogue_keys catalogue, QWidget *parent)
    : QDialog(parent)
    , m_table(std::move(table))
    , m_file_notes(std::move(file_notes))
    , m_list(std::move(list))
    , m_catalogue(std::move(catalogue))
{
    setWindowTitle(tr("Kinoshelf - Import a list"));
    setAccessibleName(windowTitle());

    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(tr("Titles read from %1. Nothing is written before you press Import.").arg(file_name));
    // A file name may hold characters that look like markup; as plain text they are shown as they
    // are.
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *column_form = new QFormLayout;
    m_column_label = new QLabel(tr("Titles taken from the &column:"));
    m_column = new QComboBox;
    m_column->setObjectName(QStringLiteral("title_column"));
    m_column->setAccessibleName(tr("Titles taken from the column"));
    m_column_label->setBuddy(m_column);
    column_form->addRow(m_column_label, m_column);
    layout->addLayout(column_form);

    auto *first_label = new QLabel(tr("The &first titles, as they will be stored:"));
    m_first_titles = new QTableWidget(0, 4);
    m_first_titles->setObjectName(QStringLiteral("first_titles"));
    m_first_titles->setHorizontalHeaderLabels({tr("Title"), tr("Disc type"), tr("Lent"), tr("Borrower")});
    m_first_titles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_first_titles->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab leaves the table instead of going from cell to cell; the arrow keys still move inside
    // it.
    m_first_titles->setTabKeyNavigation(false);
    m_first_titles->verticalHeader()->hide();
    m_first_titles->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_first_titles->setAccessibleName(tr("The first titles, as they will be stored"));
    first_label->setBuddy(m_first_titles);
    layout->addWidget(first_label);
    layout->addWidget(m_first_titles);

    auto *counts = new QFormLayout;
    m_new_count = add_count(counts, tr("New titles to add:"));
    m_already_count = add_count(counts, tr("Already in the catalogue (same title and disc type), skipped:"));
    m_repeated_count = add_count(counts, tr("Repeated in the list, imported once:"));
    m_unreadable_count = add_count(counts, tr("Lines that are not imported:"));
    m_changed_count = add_count(counts, tr("Lines imported with a change:"));
    layout->addLayout(counts);

    m_problems_label = new QLabel(tr("Lines that are not imported, and &why:"));
    m_problems = lines_box(tr("Lines that are not imported, and why"));
    m_problems->setObjectName(QStringLiteral("problems"));
    m_problems_label->setBuddy(m_problems);
    layout->addWidget(m_problems_label);
    layout->addWidget(m_problems);

    m_notes_label = new QLabel(tr("Lines imported with a c&hange, and which:"));
    m_notes = lines_box(tr("Lines imported with a change, and which"));
    m_notes->setObjectName(QStringLiteral("changes"));
    m_notes_label->setBuddy(m_notes);
    layout->addWidget(m_notes_label);
    layout->addWidget(m_notes);

    auto *choices = new QFormLayout;
    m_type_label = new QLabel(tr("&Disc type of the lines without one:"));
    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("disc_type"));
    // The chosen text goes to import_plan::make as it stands, so these are the program's own
    // constants and not translated names. The first one added is the starting choice.
    m_type->addItems({kino::type_dvd, kino::type_bluray, kino::type_combo, kino::type_combo_digital});
    spoken_fields::speak_value(m_type);
    m_type->setAccessibleName(tr("Disc type of the lines without one"));
    m_type_label->setBuddy(m_type);
    choices->addRow(m_type_label, m_type);
    layout->addLayout(choices);

    // Made without a text: the text holds the number of loans and today's date, which update_plan
    // fills in.
    m_loans = new QCheckBox;
    m_loans->setChecked(true);
    layout->addWidget(m_loans);

    m_buttons = new QDialogButtonBox;
    m_import = m_buttons->addButton(tr("&Import"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = m_buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setText(tr("Cancel"));
    // Import stays the default whichever control has the keyboard; a
    // button with the focus answers Enter itself (keyPressEvent).
    for (QPushButton *button : {m_import, cancel})
        button->setAutoDefault(false);
    m_import->setDefault(true);
    m_import->setAccessibleName(tr("Import"));
    cancel->setAccessibleName(tr("Cancel"));
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Each item carries the column's index in the table as its data, because its place in the box
    // may differ: with columns 0 and 3 on offer, the second item carries 3. A column without a
    // header name is counted from 1 for the user, so that one reads "column 4".
    for (const title_column_choice &choice : std::as_const(m_list.title_choices)) {
        const QString name = choice.name.isEmpty() ? tr("column %1").arg(choice.index + 1) : choice.name;
        // Both values go in with one arg call, so a percent sign in a header name cannot catch the
        // sample.
        m_column->addItem(choice.sample.isEmpty() ? name : tr("%1 (%2)").arg(name, choice.sample), choice.index);
    }
    // Selected before the signals are connected, so that showing the column already used does not
    // read the list again. When the list has no title column, findData gives -1 and nothing is
    // selected.
    m_column->setCurrentIndex(m_column->findData(m_list.columns.title));
    connect(m_column, &QComboBox::currentIndexChanged, this, &import_preview::read_list_again);
    connect(m_type, &QComboBox::currentIndexChanged, this, &import_preview::update_plan);
    connect(m_loans, &QCheckBox::toggled, this, &import_preview::update_plan);

    // Comes after all the controls exist, since it writes to nearly every one of them.
    update_plan();
    const bool any_untyped = m_plan.untyped > 0;
    m_type_label->setVisible(any_untyped);
    m_type->setVisible(any_untyped);
    m_import->setFocus();
}

// Enter clicks the button that has the focus, and Import from any other control, so Enter on
// Cancel cancels. Enter on the number pad carries KeypadModifier and counts the same; with Ctrl,
// Shift or Alt the key goes to QDialog. When the button is disabled the key does nothing.
void import_preview::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || event->modifiers() & ~Qt::KeypadModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    auto *button = qobject_cast<QPushButton *>(focusWidget());
    if (!button)
        button = m_import;
    if (button->isEnabled())
        button->click();
}

// Works on the table kept from the start, so the file itself is not opened again. The whole list
// is replaced, with its problems and notes, because they depend on the column.
void import_preview::read_list_again()
{
    const int column = m_column->currentData().toInt();
    m_list = list_reader::read(m_table, column);
    update_plan();
}

void import_preview::update_plan()
{
    // A copy, so that the file's own notes are added once for each plan. Added to m_list itself,
    // they would pile up with every change of a choice.
    read_list list = m_list;
    list.notes += m_file_notes;
    m_plan = import_plan::make(list, m_catalogue, m_type->currentText(), m_loans->isChecked());
    name_count(m_new_count, tr("New titles to add:"), m_plan.new_titles.size());
    name_count(m_already_count, tr("Already in the catalogue (same title and disc type), skipped:"),
               m_plan.already_there.size());
    name_count(m_repeated_count, tr("Repeated in the list, imported once:"), m_plan.repeated.size());
    // Titles that are too long count as lines not imported, to agree with problems_text, which
    // lists both kinds.
    name_count(m_unreadable_count, tr("Lines that are not imported:"), m_plan.problems.size() + m_plan.too_long.size());
    name_count(m_changed_count, tr("Lines imported with a change:"), m_plan.notes.size());
    m_problems->setPlainText(problems_text());
    m_notes->setPlainText(notes_text());
    const bool any_problem = !m_plan.problems.isEmpty() || !m_plan.too_long.isEmpty();
    m_problems_label->setVisible(any_problem);
    m_problems->setVisible(any_problem);
    // Repeated lines are listed in this box too but have a count of their own: with 3 notes and 2
    // repeated lines, the count of changes says 3 and the box holds 5 lines.
    const bool any_change = !m_plan.notes.isEmpty() || !m_plan.repeated.isEmpty();
    m_notes_label->setVisible(any_change);
    m_notes->setVisible(any_change);
    show_first_titles();
    // The loans the list holds, whether or not the user takes them.
    const int loans
        = m_loans->isChecked() ? m_plan.loans : import_plan::make(list, m_catalogue, m_type->currentText()).loans;
    // The date follows the language the interface is shown in.
    const QString today = interface_language::shown_locale().toString(QDate::currentDate(), QLocale::LongFormat);
    m_loans->setText(tr("&Take over the %1 lent titles of the list as loans, dated today (%2), the day of the import")
                         .arg(loans)
                         .arg(today));
    // The "&" only marks the shortcut key and would be noise in a spoken name.
    m_loans->setAccessibleName(QString(m_loans->text()).remove(QLatin1Char('&')));
    // Depends on the loans in the list, not on those taken. If unticking the box could bring the
    // number to 0, the box would vanish and could not be ticked again.
    m_loans->setVisible(loans > 0);
    // With nothing new to add, only Cancel is left.
    m_import->setEnabled(!m_plan.new_titles.isEmpty());
}

void import_preview::show_first_titles()
{
    const int rows = std::min<int>(m_plan.new_titles.size(), first_titles_shown);
    // Also drops rows left from an earlier plan that had more titles.
    m_first_titles->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        const planned_title &title = m_plan.new_titles.at(row);
        QString borrower;
        // Both names are shown only when the two discs are lent to different people, as in "A
        // (DVD), B (BLURAY)". One borrower for both discs is named once, without the disc.
        if (title.dvd_lent && title.bluray_lent && title.dvd_borrower != title.bluray_borrower)
            borrower = tr("%1 (DVD), %2 (BLURAY)").arg(title.dvd_borrower, title.bluray_borrower);
        else
            borrower = title.dvd_lent ? title.dvd_borrower : title.bluray_borrower;
        // Only the shown title is shortened; the plan keeps the full one.
        const QStringList cells {list_reader::shown(title.title), title.type, title.lent() ? tr("YES") : QString(),
                                 borrower};
        // The table owns the items, and setItem deletes the one it replaces, so filling it again
        // leaks nothing.
        for (int column = 0; column < cells.size(); ++column)
            m_first_titles->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    m_first_titles->resizeColumnsToContents();
    m_first_titles->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Gives the table a current cell, so the arrow keys have a place to start from.
    if (rows > 0)
        m_first_titles->setCurrentCell(0, 0);
}

QString import_preview::problems_text() const
{
    // Both kinds of lines in the order of the file.
    QVector<list_problem> lines = m_plan.problems;
    // Turned into problems of the same form, so that lines_text can sort both kinds together by
    // line.
    for (const long_title &t : m_plan.too_long)
        lines.append(
            {t.line, tr("the title is longer than %1 characters: %2").arg(100).arg(list_reader::shown(t.title))});
    return lines_text(lines, tr("Line %1: %2"), tr("... and %1 more lines"));
}

QString import_preview::notes_text() const
{
    QVector<list_problem> lines = m_plan.notes;
    // The plan holds only line numbers for these, so they all get the same reason here.
    for (const int line : m_plan.repeated)
        lines.append({line, tr("the same title and disc type as an earlier line: imported once")});
    return lines_text(lines, tr("Line %1: %2"), tr("... and %1 more lines"));
}
