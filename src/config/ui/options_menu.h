#pragma once

#include "ui/menu_forms.h"

#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QString>
#include <QWidget>

#include <array>

class catalogue_window;
class settings_file;
struct settings_write;

// The five connection values of the upload, in this order.
enum ftp_field { ftp_host, ftp_port, ftp_path, ftp_login, ftp_password, ftp_field_count };
using ftp_settings = std::array<QString, ftp_field_count>;

// The configuration dialog and the settings other parts read through it.
class options_menu : public QWidget
{
    Q_OBJECT

public:
    // Completes the connection and database keys of settings.ini.
    explicit options_menu(catalogue_window *main_window);

    QString read_database_path() const;

    // Fills `values` from settings.ini, the password in clear; leaves them
    // as they are when there is no settings file.
    void read_ftp_settings(ftp_settings &values) const;

public slots:
    void slot_display_options();

private slots:
    void slot_newbdd();
    void slot_processoptions();

private:
    QWidget *build_general_tab();
    QWidget *build_database_tab();
    QWidget *build_ftp_tab();
    void fill_from_settings();

    void check_ftp_fields();
    void check_port(QWidget *carrier);
    void check_host();
    void check_path(QWidget *carrier);
    void check_login(QWidget *carrier);
    // Each puts its choice among the file's changes; true when it changed.
    bool store_database_choice(settings_file &file);
    bool store_language_choice(settings_file &file);
    void warn_settings_not_saved(const settings_write &written);
    void announce_restart();

    catalogue_window *m_main_window;
    menu_forms m_forms;
    // Widgets of the window on screen; each opening builds new ones, and
    // they turn null once the window is gone.
    QPointer<QRadioButton> french_button;
    QPointer<QRadioButton> english_button;
    QPointer<QRadioButton> keep_button;
    QPointer<QRadioButton> dont_keep_button;
    QPointer<QLineEdit> database_path_edit;
    std::array<QPointer<QLineEdit>, ftp_field_count> ftp_edits {};
    // Set once the user has picked a database file during this run.
    bool database_chosen = false;
};
