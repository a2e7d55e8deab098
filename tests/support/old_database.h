#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Database files as earlier versions of the program left them, built and
// read over a connection of the test's own that is closed and removed again
// before the program opens the file.
namespace old_database {

// `films` of versions 1.7 to 1.8a: no sort key.
extern const QString films_1_7;
// `films` of a 1.5 file that never had the combo marker.
extern const QString films_without_combo;
// The names table of versions 1.5 to 1.6.
extern const QString names_1_5;
// `films` as this version creates it.
extern const QString films_current;
// The indexes of `films` as this version creates them, the filter's letter
// index and the triggers that keep it in step among them.
extern const QStringList indexes_current;

// Runs the statements in order; each row of `rows` is bound to `insert`.
// False (with a warning naming the statement) when one fails.
bool build(const QString &path, const QStringList &statements, const QString &insert = QString(),
           const QList<QVariantList> &rows = {});

// Column values of every row the statement yields.
QList<QVariantList> rows(const QString &path, const QString &statement);

// Each row of `films` as SQL literals ("3,'DVD','Alien',1,0,'Paul','',0,'ALIEN'"), by Id.
QStringList films_literals(const QString &path);

QStringList tables(const QString &path);

} // namespace old_database

// Watches the "Database update" window while the program starts: whether it
// was shown, and what its label and progress bar looked like each time they
// were painted.
class progress_watch : public QObject
{
public:
    progress_watch();
    ~progress_watch() override;

    int shown = 0;
    QStringList painted_labels;
    QList<int> painted_values;
    int maximum = -1; // the range of the bar when last painted with one

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
