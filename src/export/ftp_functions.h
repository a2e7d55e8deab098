#pragma once

#include <QPointer>
#include <QWidget>

class MainWindow;
class QLabel;
class QProgressBar;
class QPushButton;
class database_menu;
class ftp_client;
class options_menu;

// The upload of the HTML page to the user's FTP server.
class ftp_functions : public QWidget
{
    Q_OBJECT

public:
    explicit ftp_functions(MainWindow *main_window);

    void set_sources(options_menu *options, database_menu *exports);

public slots:
    void slot_connexion();

private slots:
    void slot_progression(qint64 done, qint64 total);
    void slot_endupload(bool error);

private:
    QString ask_password(QWidget *carrier) const;
    void show_progress_window();

    MainWindow *m_main_window;
    options_menu *m_options = nullptr;
    database_menu *m_exports = nullptr;
    // The progress window of the latest upload. The user may close it (which
    // deletes it) before the transfer ends, hence the guarded pointers.
    QPointer<QProgressBar> m_progress_bar;
    QPointer<QPushButton> m_close_button;
    QPointer<QLabel> m_information_label;
};
