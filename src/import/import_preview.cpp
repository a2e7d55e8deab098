/*
 * Shows what an import would do and plans it again whenever the disc type or the loans choice
 * changes. The constructor builds the widgets, connects the two choices to `update_plan`, and
 * calls it once itself to get the first counts. `m_plan` is assigned nowhere else, so after the
 * dialog is accepted `plan()` returns the plan that was last on show. The dialog writes nothing to
 * the catalogue; that is left to its caller.
 */
#include "import_preview.h"

#include "app/constants.h"
#include "app/interface_language.h"
#include "ui/spoken_fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A count beside its label, read by a screen reader as one sentence.
QLabel *count_label(QFormLayout *form, const QString &text)
{
    // Made without a parent: the dialog becomes the owner of both labels when the form is added to
    // its layout.
    auto *count = new QLabel;
    count->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    auto *label = new QLabel(text);
    label->setBuddy(count);
    form->addRow(label, count);
    return count;
}

void name_count(QLabel *count, const QString &text, int value)
{
    count->setText(QString::number(value));
    // Set together with the text, or a screen reader would go on reading the old number.
    count->setAccessibleName(text + QLatin1Char(' ') + QString::number(value));
}

} // namespace

// The list and the catalogue are kept as long as the dialog, because each change of a choice plans
// from them again. The catalogue is not read again meanwhile.
import_preview::import_preview(const QString &file_name, read_list list, catalogue_keys catalogue, QWidget *parent)
    : QDialog(parent)
    , m_list(std::move(list))
    , m_catalogue(std::move(catalogue))
{
    setWindowTitle(tr("Kinoshelf - Import a list"));
    setAccessibleName(windowTitle());

    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(tr("Titles read from %1. Nothing is written before you press Import.").arg(file_name));
    // A file name can hold characters that look like markup; they are shown as they are.
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *counts = new QFormLayout;
    m_new_count = count_label(counts, tr("New titles to add:"));
    m_already_count = count_label(counts, tr("Already in the catalogue (same title and disc type), skipped:"));
    m_unreadable_count = count_label(counts, tr("Lines that are not imported:"));
    layout->addLayout(counts);

    m_problems_label = new QLabel(tr("Lines that are not imported, and &why:"));
    m_problems = new QPlainTextEdit;
    m_problems->setReadOnly(true);
    m_problems->setTabChangesFocus(true);
    // One problem stays on one row; a long title scrolls sideways.
    m_problems->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Given apart from the label, whose text carries the "&" of its shortcut.
    m_problems->setAccessibleName(tr("Lines that are not imported, and why"));
    m_problems_label->setBuddy(m_problems);
    layout->addWidget(m_problems_label);
    layout->addWidget(m_problems);

    auto *choices = new QFormLayout;
    m_type_label = new QLabel(tr("&Disc type of the lines without one:"));
    m_type = new QComboBox;
    // Not translated: `currentText()` goes into the plan as the disc type and from there into the
    // catalogue. The first entry is selected at once, so DVD is the type until the user picks
    // another.
    m_type->addItems({kino::type_dvd, kino::type_bluray, kino::type_combo, kino::type_combo_digital});
    spoken_fields::speak_value(m_type);
    m_type->setAccessibleName(tr("Disc type of the lines without one"));
    m_type_label->setBuddy(m_type);
    choices->addRow(m_type_label, m_type);
    layout->addLayout(choices);

    m_loans = new QCheckBox;
    m_loans->setChecked(true);
    layout->addWidget(m_loans);

    m_buttons = new QDialogButtonBox;
    m_import = m_buttons->addButton(tr("&Import"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = m_buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setText(tr("Cancel"));
    m_import->setDefault(true);
    m_import->setAccessibleName(tr("Import"));
    cancel->setAccessibleName(tr("Cancel"));
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected only after the choices have their first values: `update_plan` uses widgets from
    // the whole dialog, and filling the box earlier would have called it before they existed.
    connect(m_type, &QComboBox::currentIndexChanged, this, &import_preview::update_plan);
    connect(m_loans, &QCheckBox::toggled, this, &import_preview::update_plan);

    // Must come before the visibility is decided below, which reads the plan.
    update_plan();
    // Settled once, since neither choice changes the number of lines without a type.
    const bool any_untyped = m_plan.untyped > 0;
    m_type_label->setVisible(any_untyped);
    m_type->setVisible(any_untyped);
    const bool any_problem = !m_plan.problems.isEmpty() || !m_plan.too_long.isEmpty();
    m_problems_label->setVisible(any_problem);
    m_problems->setVisible(any_problem);
    // Comes after `update_plan` has enabled or disabled the button, as a disabled widget does not
    // take the focus.
    m_import->setFocus();
}

void import_preview::update_plan()
{
    // Planned from the start, not adjusted, because a choice can move lines between the lists: an
    // untyped title the catalogue has on DVD is skipped under DVD but may be new under Blu-ray.
    m_plan = import_plan::make(m_list, m_catalogue, m_type->currentText(), m_loans->isChecked());
    name_count(m_new_count, tr("New titles to add:"), m_plan.new_titles.size());
    name_count(m_already_count, tr("Already in the catalogue (same title and disc type), skipped:"),
               m_plan.already_there.size());
    // The plan keeps titles that are too long apart from the other problems: 2 problems and 1 long
    // title show as 3.
    name_count(m_unreadable_count, tr("Lines that are not imported:"), m_plan.problems.size() + m_plan.too_long.size());
    m_problems->setPlainText(problems_text());
    // The loans the list holds, whether or not the user takes them.
    const int loans
        = m_loans->isChecked() ? m_plan.loans : import_plan::make(m_list, m_catalogue, m_type->currentText()).loans;
    const QString today = interface_language::shown_locale().toString(QDate::currentDate(), QLocale::LongFormat);
    m_loans->setText(tr("&Take over the %1 lent titles of the list as loans, dated today (%2), the day of the import")
                         .arg(loans)
                         .arg(today));
    m_loans->setAccessibleName(QString(m_loans->text()).remove(QLatin1Char('&')));
    // Relies on the count made with loans taken. The plan of an unticked box has 0 loans, and
    // going by that the box would vanish when unticked, with no way to tick it again.
    m_loans->setVisible(loans > 0);
    m_import->setEnabled(!m_plan.new_titles.isEmpty());
}

QString import_preview::problems_text() const
{
    // Both kinds of lines in the order of the file.
    QVector<list_problem> lines = m_plan.problems;
    for (const long_title &t : m_plan.too_long)
        lines.append({t.line, tr("the title is longer than %1 characters: %2").arg(100).arg(t.title)});
    std::stable_sort(lines.begin(), lines.end(),
                     [](const list_problem &a, const list_problem &b) { return a.line < b.line; });
    QStringList texts;
    texts.reserve(lines.size());
    // The reason is filled in last: it can quote text from the list, and a "%2" in that text would
    // be replaced by a later `arg`.
    for (const list_problem &p : lines)
        texts.append(tr("Line %1: %2").arg(p.line).arg(p.reason));
    return texts.join(QLatin1Char('\n'));
}
