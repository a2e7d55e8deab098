// A screen reader makes Qt build interfaces for the rows of a file box's
// list; some of them, each holding an index into the box's file model, are
// only destroyed with the application object. The model must still exist
// then: the box is kept, with its model, after the windows that asked for it
// are gone, and the program ends cleanly.

#include "tst_title_fixture.h"

#include "common/app_paths.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QSettings>
#include <QTreeView>

namespace {

// Asks for the rows of every list of the box, as a screen reader does.
int read_lists_aloud(QDialog *box)
{
    int cells = 0;
    const auto views = box->findChildren<QAbstractItemView *>();
    for (QAbstractItemView *view : views) {
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
        for (int i = 0; list && i < list->childCount(); ++i)
            cells += list->child(i) ? 1 : 0;
    }
    return cells;
}

} // namespace

class tst_accessibility_exit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void file_model_outlives_its_box();
};

void tst_accessibility_exit::initTestCase()
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void tst_accessibility_exit::file_model_outlives_its_box()
{
    title_fixture program;
    QSettings(app_paths::file(kino::settings_file), QSettings::IniFormat).setValue(kino::key_lang, kino::lang_en);
    const QString chosen = app_paths::file(QStringLiteral("/other.db"));
    QVERIFY(write_file_bytes(chosen, QByteArray()));

    // The database file chosen with "...", then the configuration cancelled.
    QPointer<QFileSystemModel> model;
    int cells = 0;
    modal_answers answers;
    answers.then([&](QDialog *box) {
        auto *files = qobject_cast<QFileDialog *>(box);
        QVERIFY(files);
        model = files->findChild<QFileSystemModel *>();
        QVERIFY(model);
        files->setDirectory(app_paths::application_dir());
        // The folder is read in the background.
        QVERIFY(QTest::qWaitFor([&] { return model->rowCount(model->index(app_paths::application_dir())) > 0; }));
        cells = read_lists_aloud(files);
        files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(chosen);
        box->accept();
    });
    program.trigger("action_configuration");
    QPointer<QWidget> configuration;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->windowTitle() == QStringLiteral("Kinoshelf - Configuration") && widget->isVisible())
            configuration = widget;
    }
    QVERIFY(configuration);
    configuration->findChild<QGroupBox *>("database_group")->setChecked(true);
    configuration->findChild<QPushButton *>("database_browse_button")->click();
    QVERIFY(answers.finished());
    QVERIFY(model);
    QVERIFY(cells > 0);
    press(configuration, QStringLiteral("Cancel"));
    QTRY_VERIFY(!any_form_visible());
    // A window closed on Cancel goes with a later turn of the event loop.
    QTRY_VERIFY(!configuration);

    // The rows' interfaces still point into a model that exists.
    QVERIFY(model);
    QVERIFY(model->rowCount(model->index(app_paths::application_dir())) > 0);
}

QTEST_MAIN(tst_accessibility_exit)
#include "tst_accessibility_exit.moc"
