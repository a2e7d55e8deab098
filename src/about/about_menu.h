#pragma once

#include <QString>
#include <QWidget>

class catalogue_window;

// The help window and the about box.
class about_menu : public QWidget
{
    Q_OBJECT

public:
    // The help window's minimum size is taken from the main window now.
    about_menu(const QString &language, catalogue_window *main_window);

public slots:
    void slot_help();
    void slot_about();

private:
    // The manual of the interface language, next to the program.
    QString help_page_path() const;
    // A comfortable size to read the manual in, within the screen, from the
    // main window's top-left corner.
    QSize reading_size(const QWidget &browser, const QRect &anchor) const;
    // The five lines of the about box.
    static QString about_text();

    QString m_language;
    int m_help_width;
    int m_help_height;
    catalogue_window *m_main_window;
};
