#pragma once

#include "export/ftp_session.h"

#include <QCoreApplication>
#include <QString>

#include <functional>

class sql_functions;

// The upload of the catalogue page when no one is there to answer: the
// window's upload, the same page and the same transfer, but what the window
// would ask ends the upload with a message instead. A missing password is
// not asked for, and a certificate that is not trusted is not trusted now:
// the user trusts it once from the window.
class unattended_upload
{
    Q_DECLARE_TR_FUNCTIONS(unattended_upload)

public:
    using message = std::function<void(const QString &text)>;

    // `progress` hears what is under way, `failure` why the upload ended
    // without the page on the server.
    unattended_upload(sql_functions &database, message progress, message failure);

    // How long a server may stay silent or take no data.
    void set_limits(const ftp_limits &limits) { m_limits = limits; }
    // Whether a server that cannot rename gets the page written in place
    // (visitors may see part of it meanwhile); without, it keeps the old one.
    void set_write_in_place(bool allowed) { m_write_in_place = allowed; }

    // Writes the page beside the program and sends it, waiting for the end
    // in an event loop of its own; true when the server has the new page.
    bool run();

private:
    sql_functions &m_database;
    message m_progress;
    message m_failure;
    ftp_limits m_limits;
    bool m_write_in_place = false;
};
