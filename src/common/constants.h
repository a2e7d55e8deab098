#pragma once

#include <QString>

// Texts shared by every part of the program. File names begin with a slash
// and are always appended to the program folder (app_paths::application_dir).
namespace kino {

inline const QString app_version = QStringLiteral("1.9");
inline const QString app_date = QStringLiteral("27/05/2013");
inline const QString toolkit_version = QStringLiteral("QT (4.8.4)");
inline const QString author_name = QStringLiteral("The Kinoshelf developers");
inline const QString author_contact = QStringLiteral("kinoshelf@example.org");

inline const QString db_file = QStringLiteral("/bdd.db");
inline const QString settings_file = QStringLiteral("/settings.ini");
inline const QString html_export_file = QStringLiteral("/kinoshelf.html");
inline const QString csv_export_file = QStringLiteral("/kinoshelf.csv");
inline const QString help_prefix = QStringLiteral("/help/help_");
inline const QString lang_dir = QStringLiteral("/lang/");

inline const QString type_dvd = QStringLiteral("DVD");
inline const QString type_bluray = QStringLiteral("BLURAY");
inline const QString type_combo = QStringLiteral("COMBO");
inline const QString type_combo_digital = QStringLiteral("COMBO+DIGITAL");

inline const QString lang_fr = QStringLiteral("fr");
inline const QString lang_en = QStringLiteral("en");

inline const QString key_version = QStringLiteral("Infos/Version");
inline const QString key_lang = QStringLiteral("Conf/Lang");
inline const QString key_keep_name = QStringLiteral("Conf/KeepName");
inline const QString key_ftp_host = QStringLiteral("Ftp/Host");
inline const QString key_ftp_port = QStringLiteral("Ftp/Port");
inline const QString key_ftp_path = QStringLiteral("Ftp/Path");
inline const QString key_ftp_login = QStringLiteral("Ftp/Login");
inline const QString key_ftp_password = QStringLiteral("Ftp/Password");
inline const QString key_base_file = QStringLiteral("Base/File");
// The loan period in weeks, set in the loans window; missing, empty or 0:
// no period.
inline const QString key_loan_weeks = QStringLiteral("Conf/LoanWeeks");
// The server whose certificate the user trusted ("host:port") and the pin
// of that certificate's key; written only when the user says so.
inline const QString key_ftp_trusted_server = QStringLiteral("Ftp/TrustedServer");
inline const QString key_ftp_trusted_key = QStringLiteral("Ftp/TrustedKey");

inline const QString html_meta
    = QStringLiteral(" <meta http-equiv=Content-Type content=\"text/html charset=utf-8\" />");

inline const QString export_html = QStringLiteral("HTML");
inline const QString export_csv = QStringLiteral("CSV");

// The icon every dialog asks for; the resource bundle does not hold it, so
// dialogs keep the application's own icon.
inline const QString dialog_icon = QStringLiteral(":/main_icon");

inline bool is_combo_type(const QString &type)
{
    return type == type_combo || type == type_combo_digital;
}

} // namespace kino
