#include "app/core/command_line.h"
#include "app/core/relaunch.h"
#include "app/start_stop.h"
#include "store/sql_functions.h"
#include "ui/dialog_helpers.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <QTranslator>

#include <csignal>
#include <memory>

int main(int argc, char *argv[])
{
    // A file-size limit (ulimit -f) then fails the write that passes it with
    // its reason, said like a full disk, instead of ending the program
    // without a word halfway through a file.
    std::signal(SIGXFSZ, SIG_IGN);

    // The exports and the upload run from a scheduled task too, on a
    // machine without a desktop: no window, so no display either.
    if (command_line::asks_for_no_window(argc, argv)) {
        QCoreApplication application(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return command_line::run(QCoreApplication::arguments(), out, err);
    }

    QApplication application(argc, argv);
    // Windows whose own icon is not set show the program's icon.
    application.setWindowIcon(QIcon(QStringLiteral(":/main_logo")));
    QTranslator translator;
    start_stop starter;

    const QString version = starter.start(translator);
    application.installTranslator(&translator);

    // Nothing works without SQLite: said over the place of the main window,
    // then the program ends before anything is opened or copied.
    if (!sql_functions::driver_available()) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const window_geometry place = compute_geometry(screen.width(), screen.height());
        show_warning_on_carrier(QRect(place.x, place.y, place.width, place.height),
                                sql_functions::driver_missing_title(), sql_functions::driver_missing_text());
        return 8;
    }

    // Qt has taken its own options out of the arguments by now.
    const QStringList arguments = QCoreApplication::arguments();
    const QString opened_file = file_argument(arguments);

    int code = 0;
    {
        auto window = std::make_unique<MainWindow>(starter.language(), version);
        window->show();
        // Offered once the window shows, over it.
        if (!opened_file.isEmpty())
            QTimer::singleShot(0, window.get(), [&window, &opened_file] { window->open_file(opened_file); });
        code = application.exec();
        starter.stop(*window);
    }
    // Only now is the database closed and its backup complete, so the new
    // instance never meets a file that this one is still using.
    relaunch_if_requested(code, arguments, {}, opened_file);
    return code;
}
