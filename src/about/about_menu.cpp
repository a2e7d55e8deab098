#include "about_menu.h"

about_menu::about_menu(const QString &language, MainWindow *main_window)
    : m_language(language)
    , m_main_window(main_window)
{
}

void about_menu::slot_help() {}
void about_menu::slot_about() {}
