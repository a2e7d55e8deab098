#include "main_window.h"

#include "about/about_menu.h"
#include "common/constants.h"
#include "common/settings_file.h"
#include "config/ui/options_menu.h"
#include "export/ui/database_menu.h"
#include "export/ui/ftp_functions.h"
#include "import/ui/import_list.h"
#include "import/ui/list_drop.h"
#include "lending/core/loan_overview.h"
#include "lending/core/loan_tooltip.h"
#include "lending/lent_menu.h"
#include "store/database_copy.h"
#include "store/database_file_guard.h"
#include "store/snapshots.h"
#include "store/sql_functions.h"
#include "convert/upd_base.h"
#include "titles/core/title_model.h"
#include "titles/title_menu.h"
#include "ui/catalogue_restore.h"
#include "ui/damage_watch.h"
#include "store/title_indexes.h"
#include "ui/delayed_progress.h"
#include "ui/dialog_helpers.h"
#include "ui/display_menu.h"
#include "ui/progress_window.h"
#include "ui/title_table_view.h"
#include "ui/upgrade_progress.h"
#include "store/work_beside.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString marked_mode_style = QStringLiteral("background-color: gray;");
const QString unmarked_mode_style = QStringLiteral("background-color: none;");

// Base/File names the default file of a folder that is gone, written by an
// earlier version: a moved program folder, or a drive not connected now.
// Only the user can tell; nothing is used in its place without a Yes.
void ask_about_gone_folder(const QRect &anchor)
{
    const QString beside = settings::database_beside_gone_folder();
    if (beside.isEmpty())
        return;
    const QString stored = settings::database_path();
    QWidget carrier;
    frame_dialog(&carrier, anchor, MainWindow::tr("Kinoshelf - Warning"), QIcon(kino::dialog_icon), 1, 1);
    const QString question
        = MainWindow::tr(
              "The database file %1 is not there: the program folder was moved, or the drive that holds the file is "
              "not connected.\nUse the catalogue beside the program, %2, from now on?\nAnswer No if the file is on a "
              "drive you can connect: nothing is changed, and Kinoshelf opens it once it is there.")
              .arg(QDir::toNativeSeparators(stored), QDir::toNativeSeparators(beside));
    if (QMessageBox::question(&carrier, QString(), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    const QString unwritten = settings_file::failure_text(settings::use_database_beside_program());
    if (!unwritten.isEmpty())
        QMessageBox::warning(&carrier, QString(), unwritten);
}

} // namespace

window_geometry compute_geometry(int screen_width, int screen_height)
{
    window_geometry g;
    g.width = static_cast<int>(0.609 * screen_width);
    g.height = static_cast<int>(0.731 * screen_height);
    g.x = static_cast<int>(0.195 * screen_width);
    g.y = static_cast<int>(0.134 * screen_height);
    const int type_width = static_cast<int>(0.12 * g.width);
    g.column_widths = {type_width, static_cast<int>(0.5 * g.width), type_width, static_cast<int>(0.2 * g.width)};
    return g;
}

MainWindow::MainWindow(const QString &language, const QString &version_text)
    : m_language(language)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    m_geometry = compute_geometry(screen.width(), screen.height());
    setFixedSize(m_geometry.width, m_geometry.height);
    move(m_geometry.x, m_geometry.y);

    setWindowTitle(tr("Kinoshelf"));
    setWindowIcon(QIcon(QStringLiteral(":/main_logo")));
    // A snapshot dropped on the list may replace the catalogue.
    setAcceptDrops(true);

    m_central_widget = new QWidget(this);
    setCentralWidget(m_central_widget);

    m_options = own(std::make_unique<options_menu>(this)); // completes the settings file
    ask_about_gone_folder(geometry());
    const QString database_path = m_options->read_database_path();
    m_database_path = database_path;
    // Left by a run killed while it wrote a backup or a snapshot.
    snapshots::remove_stale_temporaries(database_path);
    // Looked at before the file is opened: a restore or a new table made
    // now is no change since the backup.
    m_backup_due = backup_is_behind(database_path);
    // A file written since its checked backup (or without one, as an
    // earlier version leaves it) is read whole before it is opened.
    database_file_guard::set_check_runner([anchor = geometry()](const std::function<void()> &check) {
        delayed_progress progress(
            anchor,
            {tr("Kinoshelf - Database check"), tr("Checking the database file"), tr("Checking the database file")});
        run_beside(check, [&progress] { progress.still_at_work(); });
    });
    m_database_owner = std::make_unique<sql_functions>(this, database_path);
    m_database = m_database_owner.get();
    m_query_result = m_database->get_query_result();
    m_statistics = m_database->get_statistics();
    m_ftp = own(std::make_unique<ftp_functions>(this));

    m_loan_terms = std::make_shared<loan_terms>();
    m_loan_terms->weeks = loan_terms::stored_weeks();
    create_title_table();
    m_title_model->set_loan_describer(loan_tooltip::describer(m_database, language, m_loan_terms));
    // With a loan period, an overdue loan's BORROWER cell carries a mark that
    // needs no colour; its words are in the cell's description.
    m_title_model->set_overdue_marks(
        [database = m_database, terms = m_loan_terms] {
            std::unordered_set<qlonglong> overdue;
            QVector<borrower_loans> borrowers;
            if (terms->weeks <= 0 || !loan_overview::read(*database, borrowers))
                return overdue;
            const loan_terms today = terms->fixed();
            for (const borrower_loans &borrower : std::as_const(borrowers)) {
                for (const held_disc &disc : borrower.discs) {
                    if (disc.overdue_days(today) > 0)
                        overdue.insert(disc.film_id);
                }
            }
            return overdue;
        },
        style()->standardIcon(QStyle::SP_MessageBoxWarning));
    create_menus(language);
    create_toolbar();
    create_status_bar();
    accept_list_drops(this);
    m_ftp->set_sources(m_options, m_export);

    // Only a check that read the file and found no titles table makes one:
    // a file that could not be read (another program's lock, a failing
    // disk) keeps its titles and is neither converted nor indexed now.
    m_database->run_query(request::check_films_table);
    const bool readable = m_query_result->succeeded;
    if (readable && !m_query_result->table_exists)
        m_database->run_query(request::recreate_films_table);
    // A failed opening was said by the request already.
    if (!readable && m_query_result->query.lastError().isValid())
        show_warning_on_carrier(
            geometry(), tr("Kinoshelf - Warning"),
            tr("The database file %1 could not be read:\n%2\nNothing has been changed in it. Another program may be "
               "using it: close that program, then start Kinoshelf again.")
                .arg(QDir::toNativeSeparators(database_path), m_query_result->query.lastError().text()));

    // Nothing is converted or indexed in a file that could not be read.
    if (readable) {
        upd_base upgrade;
        upgrade_progress progress(geometry());
        if (upgrade.upgrade_database(m_database, version_text, &progress) == 1)
            show_warning_on_carrier(geometry(), tr("Kinoshelf - Warning"), upgrade.failure_message());
        else {
            // Files written before titles were indexed, converted or not, get
            // the index their lookups need. A file the conversion could not
            // touch stays as it is until it is reinitialised.
            build_missing_indexes();
            m_database->run_query(request::ensure_title_index);
        }
    }

    // Creating or converting the database at start is not a change of the run.
    m_database_modified = false;
    highlight_mode(0);
    m_display->refresh_list(0, true, 0);
    // The full check the start leaves out, once the window shows.
    new damage_watch(this);
}

void MainWindow::build_missing_indexes()
{
    // Seconds for a large catalogue: built beside the window, which shows
    // that it is at work. A file that has them all is done at once.
    delayed_progress progress(geometry(),
                              {tr("Kinoshelf - Titles index"), tr("Indexing the titles"), tr("Indexing the titles")});
    const QString path = m_database->database_path();
    run_beside([path] { title_indexes::build_missing(path); }, [&progress] { progress.still_at_work(); });
}

MainWindow::~MainWindow()
{
    for (const auto &object : m_owned) {
        const auto children = object->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget *child : children)
            child->close();
    }
    while (!m_owned.empty())
        m_owned.pop_back();
}

void MainWindow::create_title_table()
{
    m_title_model = new title_model(this);
    m_title_model->set_cell_reader(display_menu::cell_reader());
    m_title_table = new title_table_view(title_model::title_column, m_central_widget);
    m_title_table->setObjectName(QStringLiteral("title_table"));
    m_title_table->setAccessibleName(tr("Titles"));
    m_title_table->setModel(m_title_model);
    m_title_table->set_end_reader([model = m_title_model] { return model->read_whole(); });
    for (int c = 0; c < title_model::column_count; ++c)
        m_title_table->setColumnWidth(c, m_geometry.column_widths[static_cast<size_t>(c)]);
    m_title_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_title_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_title_table->setSortingEnabled(false);
    // Tab leaves the list for the filter line and the tool bar; the arrows
    // move between cells.
    m_title_table->setTabKeyNavigation(false);
    m_title_model->set_headers({tr("TYPE"), tr("TITLE"), tr("LENT"), tr("BORROWER")});
    auto *layout = new QVBoxLayout(m_central_widget);
    layout->addWidget(m_title_table);
}

void MainWindow::create_menus(const QString &language)
{
    m_display = own(std::make_unique<display_menu>(m_database, this));
    m_export = own(std::make_unique<database_menu>(m_database, this));
    m_titles = own(std::make_unique<title_menu>(m_database, this));
    m_lending = own(std::make_unique<lent_menu>(this, m_database, m_loan_terms));
    m_about = own(std::make_unique<about_menu>(language, this));

    const auto add_action
        = [this](QMenu *menu, const char *name, const QString &text, const QString &shortcut = QString()) {
              QAction *action = menu->addAction(text);
              action->setObjectName(QLatin1String(name));
              if (!shortcut.isEmpty())
                  action->setShortcut(QKeySequence(shortcut));
              return action;
          };

    QMenu *titles = menuBar()->addMenu(tr("&Titles"));
    connect(add_action(titles, "action_add", tr("&Add"), tr("Ctrl+A", "Shortcut to add a title")), &QAction::triggered,
            m_titles, &title_menu::slot_add_1_titles);
    connect(add_action(titles, "action_add_5", tr("Add 5 titles"), tr("Ctrl+J", "Shortcut to add 5 titles")),
            &QAction::triggered, m_titles, &title_menu::slot_add_N_titles);
    connect(add_action(titles, "action_delete", tr("&Delete"), tr("Ctrl+D", "Shortcut to delete titles")),
            &QAction::triggered, m_titles, &title_menu::slot_delete_init);
    connect(add_action(titles, "action_search", tr("&Search"), tr("Ctrl+S", "Shortcut to search titles")),
            &QAction::triggered, m_titles, &title_menu::slot_search);
    connect(add_action(titles, "action_modify", tr("&Modify a title"), tr("Ctrl+M", "Shortcut to modify titles")),
            &QAction::triggered, m_titles, &title_menu::slot_update_search);
    connect(add_action(titles, "action_quit", tr("&Quit"), tr("Ctrl+Q", "Shortcut to quit")), &QAction::triggered, qApp,
            &QApplication::quit);

    QMenu *lent = menuBar()->addMenu(tr("&Lent"));
    connect(add_action(lent, "action_lent", tr("&Lent"), tr("Ctrl+L", "Shorcut to lent titles")), &QAction::triggered,
            m_lending, &lent_menu::slot_lent_search);
    connect(add_action(lent, "action_lent_list", tr("Len&t titles list"), tr("Ctrl+T", "Shorcut to lent titles list")),
            &QAction::triggered, m_lending, &lent_menu::slot_lentlist_lent);
    connect(add_action(lent, "action_back", tr("&Back"), tr("Ctrl+B", "Shortcut to set back titles")),
            &QAction::triggered, m_lending, &lent_menu::slot_back_search);
    lent->addSeparator();
    connect(add_action(lent, "action_loans_by_borrower", tr("Loans by borrower…"),
                       tr("Ctrl+Shift+L", "Shortcut to the loans by borrower")),
            &QAction::triggered, m_lending, &lent_menu::slot_loans_by_borrower);

    QMenu *display = menuBar()->addMenu(tr("&Display"));
    const std::array<const char *, 5> mode_names {"action_all", "action_dvd", "action_bluray", "action_combo",
                                                  "action_lent_titles"};
    const std::array<QString, 5> mode_texts {tr("All"), tr("Dvd"), tr("Bluray"), tr("Combo"), tr("Lent")};
    const std::array<void (MainWindow::*)(), 5> mode_slots {&MainWindow::display_all, &MainWindow::display_dvd,
                                                            &MainWindow::display_bluray, &MainWindow::display_combo,
                                                            &MainWindow::display_lent};
    for (size_t m = 0; m < m_mode_actions.size(); ++m) {
        m_mode_actions[m] = add_action(display, mode_names[m], mode_texts[m]);
        m_mode_actions[m]->setCheckable(true);
        m_mode_actions[m]->setChecked(false);
        connect(m_mode_actions[m], &QAction::triggered, this, mode_slots[m]);
    }
    display->addSeparator();
    m_clear_filter_action = add_action(display, "action_clear_filter", tr("Clear filer"));
    m_clear_filter_action->setIcon(QIcon(QStringLiteral(":/filter")));
    connect(m_clear_filter_action, &QAction::triggered, m_display, &display_menu::slot_reset_filter);

    QMenu *database = menuBar()->addMenu(tr("&Database"));
    connect(add_action(database, "action_upload", tr("Upload database")), &QAction::triggered, m_ftp,
            &ftp_functions::slot_connexion);
    connect(add_action(database, "action_reinitialise", tr("Re&initialise"),
                       tr("Ctrl+I", "Shortcut to reinitialise database")),
            &QAction::triggered, m_export, &database_menu::slot_reinitialise);
    QMenu *export_menu = database->addMenu(tr("&Export"));
    connect(add_action(export_menu, "action_export_html", tr("To HTML")), &QAction::triggered, m_export,
            &database_menu::slot_export_html);
    connect(add_action(export_menu, "action_export_csv", tr("To CSV")), &QAction::triggered, m_export,
            &database_menu::slot_export_csv);

    QMenu *options = menuBar()->addMenu(tr("&Options"));
    connect(add_action(options, "action_configuration", tr("&Configuration"),
                       tr("Ctrl+C", "Shortcut to configuration menu")),
            &QAction::triggered, m_options, &options_menu::slot_display_options);

    QMenu *help = menuBar()->addMenu(tr("&?"));
    QAction *help_action = add_action(help, "action_help", tr("Help"), tr("Ctrl+?", "Shortcut to help window"));
    help_action->setShortcuts({help_action->shortcut(), QKeySequence(tr("F1", "Second shortcut to help window"))});
    connect(help_action, &QAction::triggered, m_about, &about_menu::slot_help);
    connect(add_action(help, "action_about", tr("About")), &QAction::triggered, m_about, &about_menu::slot_about);
}

void MainWindow::create_toolbar()
{
    QToolBar *toolbar = addToolBar(tr("filter"));
    toolbar->setObjectName(QStringLiteral("filter_toolbar"));
    const QString language_image_suffix = m_language == kino::lang_fr ? QStringLiteral("_fr")
        : m_language == kino::lang_en                                 ? QStringLiteral("_en")
                                                                      : QString();
    const auto language_image = [&language_image_suffix](const QString &base) {
        return language_image_suffix.isEmpty() ? QIcon() : QIcon(base + language_image_suffix);
    };
    const std::array<QIcon, 5> icons {language_image(QStringLiteral(":/logo_all")), QIcon(QStringLiteral(":/logo_dvd")),
                                      QIcon(QStringLiteral(":/logo_bluray")), QIcon(QStringLiteral(":/logo_combo")),
                                      language_image(QStringLiteral(":/logo_lent"))};
    const std::array<void (MainWindow::*)(), 5> mode_slots {&MainWindow::display_all, &MainWindow::display_dvd,
                                                            &MainWindow::display_bluray, &MainWindow::display_combo,
                                                            &MainWindow::display_lent};
    // The buttons show only an image: their names are for tooltips and
    // screen readers.
    const std::array<QString, 5> button_names {tr("All titles"), tr("DVDs"), tr("Blu-rays"), tr("Combos"),
                                               tr("Lent titles")};
    // The mode shown is the one checked button: screen readers say which
    // it is, as the grey background shows it.
    m_mode_group = new QButtonGroup(this);
    // The grey of the mode shown hides the style's own focus frame: a ring
    // of the highlight colour shows which button has the keyboard.
    toolbar->setStyleSheet(QStringLiteral("QPushButton:focus { outline: 2px solid palette(highlight); }"));
    m_mode_group->setExclusive(true);
    for (size_t m = 0; m < m_mode_buttons.size(); ++m) {
        m_mode_buttons[m] = new QPushButton(toolbar);
        m_mode_buttons[m]->setObjectName(QStringLiteral("mode_button_%1").arg(m));
        m_mode_buttons[m]->setCheckable(true);
        m_mode_group->addButton(m_mode_buttons[m], static_cast<int>(m));
        m_mode_buttons[m]->setToolTip(button_names[m]);
        m_mode_buttons[m]->setAccessibleName(button_names[m]);
        m_mode_buttons[m]->setIcon(icons[m]);
        m_mode_buttons[m]->setIconSize(QSize(64, 16));
        connect(m_mode_buttons[m], &QPushButton::clicked, this, mode_slots[m]);
        toolbar->addWidget(m_mode_buttons[m]);
    }
    toolbar->addSeparator();
    m_filter_label = new QLabel(tr("Filter : "), toolbar);
    toolbar->addWidget(m_filter_label);
    m_filter_line = new QLineEdit(toolbar);
    m_filter_line->setObjectName(QStringLiteral("filter_line"));
    m_filter_line->setToolTip(tr("Filter titles"));
    m_filter_line->setAccessibleName(tr("Filter titles"));
    m_filter_label->setBuddy(m_filter_line);
    m_filter_line->installEventFilter(this);
    toolbar->addWidget(m_filter_line);
    toolbar->addAction(m_clear_filter_action);

    // From the list, Tab goes to the filter line first, then to the modes.
    setTabOrder(m_title_table, m_filter_line);
    QWidget *previous = m_filter_line;
    for (QPushButton *button : m_mode_buttons) {
        setTabOrder(previous, button);
        previous = button;
    }
    auto *filter_shortcut = new QShortcut(QKeySequence(tr("Ctrl+F", "Shortcut to filter titles")), this);
    connect(filter_shortcut, &QShortcut::activated, this, [this] {
        m_filter_line->setFocus(Qt::ShortcutFocusReason);
        m_filter_line->selectAll();
    });
    // Only the user's own typing filters the list, not set_filter_text.
    connect(m_filter_line, &QLineEdit::textEdited, m_display, &display_menu::slot_display_search);
}

void MainWindow::create_status_bar()
{
    m_statistics_label = new QLabel(QString(), this);
    m_statistics_label->setObjectName(QStringLiteral("statistics_label"));
    statusBar()->addWidget(m_statistics_label, 0);
    statusBar()->setSizeGripEnabled(false);
}

void MainWindow::highlight_mode(int mode)
{
    for (QAction *action : m_mode_actions)
        action->setChecked(false);
    const bool is_list_mode = mode >= 0 && mode < static_cast<int>(m_mode_buttons.size());
    // A search result checks no button, which an exclusive group allows
    // only while it is not exclusive.
    m_mode_group->setExclusive(false);
    for (size_t m = 0; m < m_mode_buttons.size(); ++m) {
        const bool marked = is_list_mode && static_cast<int>(m) == mode;
        m_mode_buttons[m]->setChecked(marked);
        m_mode_buttons[m]->setStyleSheet(marked ? marked_mode_style : unmarked_mode_style);
    }
    m_mode_group->setExclusive(true);
    if (is_list_mode)
        m_mode_actions[static_cast<size_t>(mode)]->setChecked(true);
}

void MainWindow::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    connect(menu.addAction(tr("Remove")), &QAction::triggered, m_titles, &title_menu::slot_delete_sql);
    connect(menu.addAction(tr("Lent to")), &QAction::triggered, m_lending, &lent_menu::slot_lent_sql);
    connect(menu.addAction(tr("Add to lent list")), &QAction::triggered, m_lending, &lent_menu::slot_lentlist_add);
    connect(menu.addAction(tr("Back")), &QAction::triggered, m_lending, &lent_menu::slot_back_sql);
    connect(menu.addAction(tr("Modify")), &QAction::triggered, m_titles, &title_menu::slot_update);
    menu.exec(event->globalPos());
}

namespace {

// The one local file a drag carries; empty for anything else.
QString dragged_file(const QMimeData *data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return QString();
    const QUrl url = data->urls().first();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

} // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!dragged_file(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QString file = dragged_file(event->mimeData());
    if (file.isEmpty())
        return;
    event->acceptProposedAction();
    // Answered after the drop has ended, so the dragging program is not
    // kept waiting by the question.
    QMetaObject::invokeMethod(
        this, [this, file] { open_file(file); }, Qt::QueuedConnection);
}

void MainWindow::open_file(const QString &path)
{
    // A file manager may hand over a URL instead of a path.
    const QUrl url(path);
    const QString file = url.isLocalFile() ? url.toLocalFile() : path;
    // A list of titles is brought in; any other file may be a catalogue.
    if (import_list::is_list_file(file))
        import_list::offer(this, file);
    else
        catalogue_restore(this).offer_file(file);
}

void MainWindow::select_row(int row)
{
    // A row of the list as shown; a list with fewer rows selects nothing.
    if (row < 0 || row >= m_title_model->rowCount())
        return;
    m_title_table->selectRow(row);
    // The row is selected whole; the keyboard goes on from its title.
    m_title_table->set_current_title(row);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_filter_line || event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    const auto *key = static_cast<const QKeyEvent *>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Escape:
        // An empty line leaves Escape to whatever it did before.
        if (m_filter_line->text().isEmpty())
            return false;
        m_display->slot_reset_filter();
        return true;
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // On to the titles found.
        m_title_table->choose_first_title();
        return true;
    default:
        return false;
    }
}

QString MainWindow::cell_text(const QModelIndex &index) const
{
    return m_title_model->data(index).toString();
}

QModelIndexList MainWindow::selected_indexes() const
{
    return m_title_table->selectionModel()->selectedIndexes();
}

QStringList MainWindow::selected_titles() const
{
    std::vector<int> rows;
    const QModelIndexList cells = selected_indexes();
    for (const QModelIndex &cell : cells) {
        if (cell.column() == title_model::title_column)
            rows.push_back(cell.row());
    }
    QStringList titles = m_title_model->column_texts(rows, title_model::title_column);
    titles.removeAll(QString());
    return titles;
}

void MainWindow::set_filter_text(const QString &text)
{
    m_filter_line->setText(text);
}

void MainWindow::set_status_text(const QString &text)
{
    m_statistics_label->setText(text);
}

void MainWindow::set_database_modified(bool modified)
{
    m_database_modified = modified;
}

bool MainWindow::is_database_modified() const
{
    return m_database_modified;
}

void MainWindow::database_changed()
{
    set_database_modified(true);
}

bool MainWindow::offer_newest_snapshot()
{
    return catalogue_restore(this).offer_newest_snapshot();
}

void MainWindow::request_failed(const QString &title, const QString &text)
{
    show_warning_on_carrier(geometry(), title, text);
}

void MainWindow::refresh_after_change(int row)
{
    m_display->show_changes();
    if (row != 0)
        select_row(row);
}

void MainWindow::show_search_result()
{
    m_display->refresh_list(display_menu::search_result_mode, false, 0);
}

void MainWindow::display_mode(int mode)
{
    highlight_mode(mode);
    m_display->refresh_list(mode, true, 0);
}

void MainWindow::display_all()
{
    display_mode(0);
}
void MainWindow::display_dvd()
{
    display_mode(1);
}
void MainWindow::display_bluray()
{
    display_mode(2);
}
void MainWindow::display_combo()
{
    display_mode(3);
}
void MainWindow::display_lent()
{
    display_mode(4);
}
