#include "title_rows.h"

#include "common/constants.h"
#include "titles/title_menu.h"
#include "ui/dialog_helpers.h"
#include "ui/entry_form.h"
#include "ui/spoken_fields.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <utility>

std::vector<entry_row> show_title_rows(entry_form *form, const QString &title_label,
                                       const std::vector<entry_row_content> &rows)
{
    auto *grid = new QGridLayout;
    std::vector<entry_row> entries;
    int r = 0;
    const bool several = rows.size() > 1;
    for (const entry_row_content &content : rows) {
        entry_row entry {new QLineEdit(content.title, form), new QComboBox(form)};
        entry.type->addItems(content.types);
        spoken_fields::speak_value(entry.type);
        spoken_fields::announce_on_tab(entry.title);
        auto *title_text = new QLabel(title_label, form);
        auto *type_text = new QLabel(title_menu::tr("Type of disc : "), form);
        name_after_label(title_text, entry.title);
        name_after_label(type_text, entry.type);
        if (several) {
            // Every row says the same: the row number tells them apart. A
            // screen reader calls a field after the label that names it, so
            // the label carries the row too.
            for (const auto &[label, field] : {std::pair<QLabel *, QWidget *> {title_text, entry.title},
                                               std::pair<QLabel *, QWidget *> {type_text, entry.type}}) {
                const QString name = title_menu::tr("%1, row %2").arg(field->accessibleName()).arg(r + 1);
                field->setAccessibleName(name);
                label->setAccessibleName(name);
            }
        }
        grid->addWidget(title_text, r, 0);
        grid->addWidget(entry.title, r, 1, 1, 5);
        grid->addWidget(type_text, r, 6);
        grid->addWidget(entry.type, r, 7);
        entries.push_back(entry);
        ++r;
    }
    // The title field takes the width the labels, the choosers and the
    // buttons below them leave; titles run to 100 characters.
    grid->setColumnStretch(1, 1);
    // One grid row stays empty between the entries and the buttons.
    form->show_with_grid(grid, r + 1, 7);
    if (!entries.empty())
        entries.front().title->setFocus(Qt::OtherFocusReason);
    return entries;
}

QStringList disc_types()
{
    return {kino::type_dvd, kino::type_bluray, kino::type_combo, kino::type_combo_digital};
}

QStringList disc_types_starting_with(const QString &stored_type)
{
    if (stored_type == kino::type_dvd)
        return disc_types();
    if (stored_type == kino::type_bluray)
        return {kino::type_bluray, kino::type_dvd, kino::type_combo, kino::type_combo_digital};
    if (stored_type == kino::type_combo)
        return {kino::type_combo, kino::type_bluray, kino::type_dvd, kino::type_combo_digital};
    if (stored_type == kino::type_combo_digital)
        return {kino::type_combo_digital, kino::type_bluray, kino::type_dvd, kino::type_combo};
    return {};
}
