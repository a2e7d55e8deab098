#include "app/relaunch.h"
#include "app/start_stop.h"
#include "import/import_list.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <QTranslator>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // Windows whose own icon is not set show the program's icon.
    application.setWindowIcon(QIcon(QStringLiteral(":/main_logo")));
    QTranslator translator;
    start_stop starter;

    const QString version = starter.start(translator);
    application.installTranslator(&translator);

    // A file given on the command line (the desktop's "open with") is for
    // this run only: a restart does not open it again.
    QStringList arguments = QCoreApplication::arguments();
    const QString opened_file = arguments.size() > 1 ? arguments.takeAt(1) : QString();

    int code = 0;
    {
        auto window = std::make_unique<MainWindow>(starter.language(), version);
        window->show();
        if (import_list::is_list_file(opened_file))
            QTimer::singleShot(0, window.get(),
                               [&window, &opened_file] { import_list::offer(window.get(), opened_file); });
        code = application.exec();
        starter.stop(*window);
    }
    // Only now is the database closed and its backup complete, so the new
    // instance never meets a file that this one is still using.
    relaunch_if_requested(code, arguments);
    return code;
}
