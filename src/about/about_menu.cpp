/*
 * Opens the manual of the interface language in a window of its own, and shows the about box. Both
 * are placed from the main window's geometry at the time of the call, while the manual's minimum
 * size is fixed once, on construction. The manual window stays open after its slot returns and
 * deletes itself on closing; the about box holds its slot until it is dismissed.
 */
#include "about_menu.h"

#include "common/app_paths.h"
#include "common/constants.h"
#include "ui/catalogue_window.h"
#include "ui/dialog_helpers.h"

#include <QFile>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QTextBrowser>
#include <QUrl>

namespace {

// Closes on Escape, and on Return or Enter as a dialog's OK would, unless
// the key follows the link that has the focus.
class help_browser : public QTextBrowser
{
protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Enter on the numeric keypad arrives with the keypad modifier, which must not count as a
        // modifier here.
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::NoModifier && event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        // The browser gets the key first. If it follows a link, the event stays accepted and the
        // window remains open; an ignored Return closes it.
        QTextBrowser::keyPressEvent(event);
        const bool is_return = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (!event->isAccepted() && modifiers == Qt::NoModifier && is_return)
            close();
    }
};

} // namespace

// The sizes read the parameter because m_main_window is declared last and is not set yet at that
// point. A main window of 1000 by 700 gives a minimum of 609 by 399; main_window must not be null.
about_menu::about_menu(const QString &language, catalogue_window *main_window)
    : m_language(language)
    , m_help_width(static_cast<int>(0.609 * main_window->geometry().width()))
    , m_help_height(static_cast<int>(0.571 * main_window->geometry().height()))
    , m_main_window(main_window)
{ }

QString about_menu::help_page_path() const
{
    return app_paths::file(kino::help_prefix + m_language + QStringLiteral(".html"));
}

QString about_menu::about_text()
{
    return tr("Develop by   : ") + kino::author_name + QLatin1Char('\n') + tr("Version      : ") + kino::app_version
        + QLatin1Char('\n') + tr("Date         : ") + kino::app_date + QLatin1Char('\n') + tr("Develop with : ")
        + kino::toolkit_version + QLatin1Char('\n') + tr("mail         : ") + kino::author_contact;
}

void about_menu::slot_help()
{
    const QString page = help_page_path();
    const QRect anchor = m_main_window->geometry();
    // Checked before any window exists, so a missing page gives a warning instead of an empty
    // browser.
    if (!QFile::exists(page)) {
        show_warning_on_carrier(anchor, tr("Kinoshelf - Help"), tr("Help file cannot be opened"));
        return;
    }
    // It has no parent, so closing it is what frees it.
    auto *browser = new help_browser;
    browser->setObjectName(QStringLiteral("help_browser"));
    browser->setAttribute(Qt::WA_DeleteOnClose); // each call opens a new window
    browser->setSource(QUrl::fromLocalFile(page));
    browser->setWindowModality(Qt::ApplicationModal);
    browser->setWindowTitle(tr("Kinoshelf - Help"));
    browser->setMinimumSize(m_help_width, m_help_height);
    const QIcon icon(kino::dialog_icon);
    if (!icon.isNull())
        browser->setWindowIcon(icon);
    browser->resize(reading_size(*browser, anchor));
    browser->move(anchor.left(), anchor.top());
    browser->show();
}

QSize about_menu::reading_size(const QWidget &browser, const QRect &anchor) const
{
    // Lines of about 80 characters, and every line the screen has room for
    // below the main window's top; never less than the minimum.
    const QFontMetrics metrics(browser.font());
    const int frame = browser.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4 * metrics.averageCharWidth();
    QSize wanted(80 * metrics.averageCharWidth() + frame, m_help_height);
    if (const QScreen *screen = m_main_window->screen()) {
        const QRect room = screen->availableGeometry();
        // The window's title bar sits above the browser.
        const int title_bar = 2 * metrics.lineSpacing();
        // QRect::right() is the last pixel inside, hence the + 1. On a screen 1920 wide starting
        // at 0, a window at 1500 leaves 420 pixels.
        wanted.setWidth(qMin(wanted.width(), room.right() + 1 - anchor.left()));
        wanted.setHeight(room.bottom() + 1 - anchor.top() - title_bar);
    }
    // The minimum wins over the room on the screen, so near the right or bottom edge the window
    // may reach past it.
    return wanted.expandedTo(QSize(m_help_width, m_help_height));
}

void about_menu::slot_about()
{
    QWidget carrier;
    frame_dialog(&carrier, m_main_window->geometry(), tr("Kinoshelf - About"), QIcon(kino::dialog_icon), 1, 1);
    // The call returns only once the box is closed, so the carrier can live on the stack.
    QMessageBox::about(&carrier, QString(), about_text());
}
