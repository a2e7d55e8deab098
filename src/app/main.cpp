#include "app/relaunch.h"
#include "app/start_stop.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QIcon>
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

    int code = 0;
    {
        auto window = std::make_unique<MainWindow>(starter.language(), version);
        window->show();
        code = application.exec();
        starter.stop(*window);
    }
    // Only now is the database closed and its backup complete, so the new
    // instance never meets a file that this one is still using.
    relaunch_if_requested(code, QCoreApplication::arguments());
    return code;
}
