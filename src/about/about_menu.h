#pragma once

#include <QString>
#include <QWidget>

class MainWindow;

// The help window and the about box.
class about_menu : public QWidget
{
    Q_OBJECT

public:
    about_menu(const QString &language, MainWindow *main_window);

public slots:
    void slot_help();
    void slot_about();

private:
    QString m_language;
    MainWindow *m_main_window;
};
