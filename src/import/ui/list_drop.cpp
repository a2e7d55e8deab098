/*
 * Offers the import of one local list file dropped on the table of titles. A filter on the table's
 * viewport puts drag and drop events alike through list_path, answers those that pass as copies
 * and leaves the rest to the table. The path of an accepted drop goes to import_list::offer from
 * the event loop, after the handler has returned.
 */
#include "list_drop.h"

#include "import/ui/import_list.h"
#include "ui/catalogue_window.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTableView>
#include <QTimer>
#include <QUrl>

namespace {

class list_drop_filter : public QObject
{
public:
    list_drop_filter(catalogue_window *window, QObject *parent)
        : QObject(parent)
        , m_window(window)
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *drag = static_cast<QDropEvent *>(event);
            if (list_path(drag->mimeData()).isEmpty())
                return false;
            // Copy, even when the source proposes a move: after a move the source may delete its
            // own file.
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            const QString path = list_path(drop->mimeData());
            if (path.isEmpty())
                return false;
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // The dragging program waits for the drop to end: the preview
            // opens once it has.
            QTimer::singleShot(0, this, [window = m_window, path] { import_list::offer(window, path); });
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    // The one local list file dropped, else empty.
    static QString list_path(const QMimeData *data)
    {
        // Two files dropped together are refused whole; neither is picked.
        if (!data || !data->hasUrls() || data->urls().size() != 1)
            return QString();
        const QUrl url = data->urls().constFirst();
        if (!url.isLocalFile() || !import_list::is_list_file(url.toLocalFile()))
            return QString();
        return url.toLocalFile();
    }

    catalogue_window *m_window;
};

} // namespace

void accept_list_drops(catalogue_window *window)
{
    QWidget *viewport = window->title_table()->viewport();
    viewport->setAcceptDrops(true);
    // The viewport owns the filter. Qt runs the filter installed last first, so an event answered
    // here does not reach the table.
    viewport->installEventFilter(new list_drop_filter(window, viewport));
}
