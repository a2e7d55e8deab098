#pragma once

#include "common/settings_file.h"

#include "export/ftp_session.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class catalogue_window;
class QLabel;
class QProgressBar;
class QPushButton;
class database_menu;
class ftp_client;
class options_menu;
struct server_certificate;

// The upload of the HTML page to the user's FTP server.
class ftp_functions : public QWidget
{
    Q_OBJECT

public:
    explicit ftp_functions(catalogue_window *main_window);
    ~ftp_functions() override;

    void set_sources(options_menu *options, database_menu *exports);
    // How long a server may stay silent or take no data; the uploads that
    // start afterwards use them.
    void set_limits(const ftp_limits &limits) { m_limits = limits; }

public slots:
    void slot_connexion();

private slots:
    void slot_progression(qint64 done, qint64 total);
    void slot_endupload(bool error);
    void slot_cancel();
    void slot_unencrypted();
    void slot_certificate(const server_certificate &certificate, bool changed);

private:
    QString ask_password(QWidget *carrier) const;
    void start_transfer(ftp_put_mode mode);
    bool write_in_place_allowed();
    void show_progress_window();
    void drop_current_upload();
    void show_end(const QString &text);
    // Says that the server could not be remembered as one that encrypts.
    void say_unremembered(const settings_write &written) const;

    catalogue_window *m_main_window;
    options_menu *m_options = nullptr;
    database_menu *m_exports = nullptr;
    ftp_limits m_limits;
    // The current upload: its carrier (never shown; it places the boxes
    // asked during the transfer), its client and its server ("host:port").
    // A client that is no longer current is aborted and its results go
    // nowhere.
    std::unique_ptr<QWidget> m_carrier;
    QPointer<ftp_client> m_client;
    QString m_server;
    // How remembering the server at its encrypted login ended.
    settings_write m_remembered;
    // What the current upload sends, kept to write the page in place when
    // the user allows it; the typed password goes with the upload.
    struct upload_values
    {
        QString host;
        quint16 port = 0;
        QString path;
        QString login;
        QString password;
        QString local_page;
    };
    upload_values m_upload;
    // The progress window of the current upload. The user may close it
    // (which deletes it) before the transfer ends, hence the guarded pointers.
    QPointer<QWidget> m_window;
    QPointer<QProgressBar> m_progress_bar;
    QPointer<QPushButton> m_close_button;
    QPointer<QLabel> m_information_label;
    QPointer<QLabel> m_security_label;
};
