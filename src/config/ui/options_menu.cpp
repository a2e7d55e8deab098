/*
 * Builds the configuration window, fills it from the settings file and, on OK, puts the user's
 * changes back into that file. The tab builders store their widgets in members; the filling, the
 * browse slot and the OK handler all work through these, so they act on the window opened last. OK
 * first lets the field checks correct the input, then gathers the changes in one settings_file and
 * saves once. Only a successful save leads on to the database backup and the restart. Other code
 * can read the stored database path and connection values without any window.
 */
#include "options_menu.h"

#include "app/core/database_backup.h"
#include "common/constants.h"
#include "common/settings_file.h"
#include "config/password_scrambling.h"
#include "ui/catalogue_window.h"
#include "ui/dialog_helpers.h"
#include "ui/entry_form.h"
#include "ui/file_questions.h"

#include <QButtonGroup>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Indexed by ftp_field, so the order must follow that enum: an entry out of place would load and
// store one field under the key of another.
const std::array<QString, ftp_field_count> ftp_keys
    = {kino::key_ftp_host, kino::key_ftp_port, kino::key_ftp_path, kino::key_ftp_login, kino::key_ftp_password};

const char *const ftp_edit_names[ftp_field_count]
    = {"host_edit", "port_edit", "path_edit", "login_edit", "password_edit"};

QRadioButton *radio(const QString &text, const char *name)
{
    auto *button = new QRadioButton(text);
    button->setObjectName(QLatin1String(name));
    return button;
}

// A group with two exclusive choices, one under the other.
QGroupBox *choice_group(const QString &title, QRadioButton *first, QRadioButton *second)
{
    auto *group = new QGroupBox(title);
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(first);
    layout->addWidget(second);
    // The button group is a child of the box and goes with it. Checking one button unchecks the
    // other, so fill_from_settings only has to check the chosen one.
    auto *exclusive = new QButtonGroup(group);
    exclusive->addButton(first);
    exclusive->addButton(second);
    return group;
}

} // namespace

options_menu::options_menu(catalogue_window *main_window)
    : m_main_window(main_window)
{
    // A failure is only reported; the object is constructed all the same.
    const QString unwritten = settings_file::failure_text(settings::complete_for_main_window());
    if (!unwritten.isEmpty())
        show_warning_on_carrier(m_main_window->geometry(), tr("Kinoshelf - Warning"), unwritten);
}

QString options_menu::read_database_path() const
{
    return settings::database_path();
}

void options_menu::read_ftp_settings(ftp_settings &values) const
{
    if (!settings_file::exists())
        return;
    const settings_file file;
    for (int field = 0; field < ftp_field_count; ++field)
        values[field] = file.text(ftp_keys[field]);
    // The loop has put the scrambled form in this slot; here the clear text replaces it. A text
    // that is not a valid stored form gives an empty password.
    values[ftp_password] = unscramble_password(values[ftp_password]);
}

void options_menu::slot_display_options()
{
    auto *window
        = new entry_form(m_main_window->geometry(), tr("Kinoshelf - Configuration"), 3, tr("OK"), tr("Cancel"));
    window->setObjectName(QStringLiteral("configuration_window"));
    // A window still open at the end of the run goes with this object.
    m_forms.keep(window);

    auto *tabs = new QTabWidget;
    tabs->addTab(build_general_tab(), tr("General"));
    tabs->addTab(build_database_tab(), tr("Database"));
    tabs->addTab(build_ftp_tab(), tr("FTP connection"));
    fill_from_settings();
    // Ctrl+PageDown and Ctrl+PageUp go through the tabs as in other programs.
    const auto add_tab_key = [window, tabs](const QString &keys, int step) {
        auto *shortcut = new QShortcut(QKeySequence(keys), window);
        // Adding count() keeps the index from going negative, and the modulo wraps it. With three
        // tabs, a step of -1 from tab 0 gives (0 - 1 + 3) % 3 = 2, the last tab; a step of 1 from
        // tab 2 gives 6 % 3 = 0, the first.
        connect(shortcut, &QShortcut::activated, tabs,
                [tabs, step] { tabs->setCurrentIndex((tabs->currentIndex() + step + tabs->count()) % tabs->count()); });
    };
    add_tab_key(tr("Ctrl+PgDown", "Shortcut to the next tab of the configuration"), 1);
    add_tab_key(tr("Ctrl+PgUp", "Shortcut to the previous tab of the configuration"), -1);

    window->ok_button()->setObjectName(QStringLiteral("ok_button"));
    window->cancel_button()->setObjectName(QStringLiteral("cancel_button"));
    connect(window->ok_button(), &QPushButton::clicked, this, &options_menu::slot_processoptions);
    window->show_with_content(tabs);
}

QWidget *options_menu::build_general_tab()
{
    french_button = radio(tr("French"), "french_button");
    english_button = radio(tr("English"), "english_button");
    keep_button = radio(tr("Keep"), "keep_button");
    dont_keep_button = radio(tr("Don't keep"), "dont_keep_button");

    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(choice_group(tr("Program language"), french_button, english_button));
    layout->addWidget(choice_group(tr("Keep borrower names"), keep_button, dont_keep_button));
    return page;
}

QWidget *options_menu::build_database_tab()
{
    // Unticked at every opening, so the path cannot be changed by accident.
    auto *group = new QGroupBox(tr("Use an other database"));
    group->setObjectName(QStringLiteral("database_group"));
    group->setCheckable(true);
    // An unticked group disables its children, so the path field and the browse button added below
    // stay out of reach until the user ticks it.
    group->setChecked(false);

    database_path_edit = new QLineEdit(read_database_path());
    database_path_edit->setObjectName(QStringLiteral("database_path_edit"));
    auto *browse_button = new QPushButton(tr("..."));
    browse_button->setObjectName(QStringLiteral("database_browse_button"));
    connect(browse_button, &QPushButton::clicked, this, &options_menu::slot_newbdd);

    auto *label = new QLabel(tr("Path to database file : "));
    name_after_label(label, database_path_edit);
    browse_button->setToolTip(tr("Choose the database file"));
    browse_button->setAccessibleName(tr("Choose the database file"));
    auto *grid = new QGridLayout(group);
    grid->addWidget(label, 0, 0);
    grid->addWidget(database_path_edit, 1, 0);
    grid->addWidget(browse_button, 1, 1);

    // The group keeps its own height at the top of the page, so the label
    // stays just above its field.
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch(1);
    return page;
}

QWidget *options_menu::build_ftp_tab()
{
    for (int field = 0; field < ftp_field_count; ++field) {
        ftp_edits[field] = new QLineEdit;
        ftp_edits[field]->setObjectName(QLatin1String(ftp_edit_names[field]));
    }
    ftp_edits[ftp_password]->setEchoMode(QLineEdit::Password);

    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    // Each pair takes two grid columns, the label and the field to its right, so a second pair on
    // the same row starts at column 2.
    const auto add = [grid](const QString &label_text, QLineEdit *field, int row, int column) {
        auto *label = new QLabel(label_text);
        name_after_label(label, field);
        grid->addWidget(label, row, column);
        grid->addWidget(field, row, column + 1);
    };
    add(tr("Host  : "), ftp_edits[ftp_host], 0, 0);
    add(tr("Port  : "), ftp_edits[ftp_port], 0, 2);
    add(tr("Path  : "), ftp_edits[ftp_path], 1, 0);
    add(tr("Login : "), ftp_edits[ftp_login], 2, 0);
    add(tr("Password : "), ftp_edits[ftp_password], 2, 2);
    return page;
}

// Filling by the program does not mark a field modified (setText clears
// the flag); only the user's typing and the checks on OK do.
void options_menu::fill_from_settings()
{
    // Without a settings file these values stand and the window shows English and "Don't keep". A
    // stored language other than lang_fr shows as English too.
    bool french = false;
    bool keep = false;
    if (settings_file::exists()) {
        settings_file file;
        french = file.text(kino::key_lang) == kino::lang_fr;
        keep = file.value(kino::key_keep_name).toBool();
        for (int field = 0; field < ftp_field_count; ++field)
            ftp_edits[field]->setText(file.text(ftp_keys[field]));
        // Replaces the scrambled text the loop has just put in the field. The field still counts
        // as unmodified, so a password the user does not touch is not written again on OK.
        ftp_edits[ftp_password]->setText(unscramble_password(file.text(kino::key_ftp_password)));
    }
    (french ? french_button : english_button)->setChecked(true);
    (keep ? keep_button : dont_keep_button)->setChecked(true);
    // The defaults for port and path are only displayed: the fields stay unmodified, so OK does
    // not store them unless the user edits them.
    if (ftp_edits[ftp_port]->text().isEmpty())
        ftp_edits[ftp_port]->setText(QStringLiteral("21"));
    if (ftp_edits[ftp_path]->text().isEmpty())
        ftp_edits[ftp_path]->setText(QStringLiteral("/"));
}

void options_menu::slot_newbdd()
{
    const QString chosen
        = ask_file_to_open(database_path_edit->window(), tr("Open file"), QStringLiteral("Base (*.db)"));
    if (chosen.isEmpty())
        return;
    database_path_edit->setText(chosen);
    // The setText above leaves the field unmodified, so the choice needs a flag of its own;
    // store_database_choice records the path only when it is set.
    database_chosen = true;
}

void options_menu::slot_processoptions()
{
    if (!settings_file::exists()) {
        show_warning_on_carrier(m_main_window->geometry(), tr("Kinoshelf - Warning"),
                                tr("Settings file cannot be opened"));
        return;
    }

    // Must run before the fields are gathered, because the checks correct the text in place and
    // mark it modified. A path typed as "/films" becomes "/films/" here, and that is what gets
    // stored.
    check_ftp_fields();
    // Every value of this OK goes into the file in one write, so a file
    // that takes none of them is said once and nothing seems stored.
    settings_file file;
    file.set(kino::key_keep_name, keep_button->isChecked() ? 1 : 0);
    for (int field = 0; field < ftp_field_count; ++field) {
        const QLineEdit *edit = ftp_edits[field];
        // An untouched field keeps its stored value. A password field the user has emptied is
        // modified, and stores an empty text.
        if (!edit->isModified())
            continue;
        file.set(ftp_keys[field], field == ftp_password ? scramble_password(edit->text()) : edit->text());
    }
    // Read before store_database_choice puts the new path among the changes, since the backup
    // further down is of the database used until now.
    const QString old_database = file.text(kino::key_base_file);
    const bool database_changed = store_database_choice(file);
    const bool language_changed = store_language_choice(file);
    const settings_write written = file.save();
    // Returning here skips both the backup and the restart, so the run goes on as before.
    if (!written.ok()) {
        warn_settings_not_saved(written);
        return;
    }

    // The run ends with the restart, so the old database gets its backup now.
    if (database_changed)
        backup_database_file(old_database);
    // A change of the connection values or of the borrower names alone needs no restart.
    if (database_changed || language_changed)
        announce_restart();
}

void options_menu::warn_settings_not_saved(const settings_write &written)
{
    const QString file = QDir::toNativeSeparators(settings_file::path());
    // A read-only file gets its own text because the user can cure that; any other failure shows
    // the reason given by the save. The path and the reason go through a single arg() call, so a
    // "%2" inside the path is not taken for a placeholder.
    const QString text = written.result == settings_write::outcome::read_only
        ? tr("The settings file %1 is read-only, so it is left as it is: none of these settings is saved.\n"
             "Make the file writable, then change the settings again.")
              .arg(file)
        : tr("The settings cannot be saved in %1:\n%2\nNone of these settings is saved.").arg(file, written.reason);
    show_warning_on_carrier(m_main_window->geometry(), tr("Kinoshelf - Warning"), text);
}
