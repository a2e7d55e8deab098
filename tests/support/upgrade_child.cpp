// A conversion that stops where it is told to: it converts the database
// file in a folder the way the program does at start (the settings file
// there gives the previous version and records the current one), and when
// the named step is reached it writes the step's name on a line of its own
// and waits there, for the test to kill it.
//
//   upgrade_child <folder> <step>
//
// <step> is the name of an upgrade_stage ("copy_taken", "films_dumped"...),
// or "films_filled:<n>" for the first moment the bar stands at <n> or past
// it while the titles are copied or their dump replayed. With "slow:" in
// front, the step counts only once the copy in place was given up for the
// dumps. Nothing is written when the step never comes: the conversion then
// ends as usual and the child with it.

#include "common/app_paths.h"
#include "common/constants.h"
#include "common/settings_file.h"
#include "store/sql_functions.h"
#include "convert/upd_base.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

const std::map<upgrade_stage, QString> stage_names {
    {upgrade_stage::copy_taken, QStringLiteral("copy_taken")},
    {upgrade_stage::copy_refused, QStringLiteral("copy_refused")},
    {upgrade_stage::films_dumped, QStringLiteral("films_dumped")},
    {upgrade_stage::names_dumped, QStringLiteral("names_dumped")},
    {upgrade_stage::films_recreated, QStringLiteral("films_recreated")},
    {upgrade_stage::films_filled, QStringLiteral("films_filled")},
    {upgrade_stage::films_indexed, QStringLiteral("films_indexed")},
    {upgrade_stage::names_recreated, QStringLiteral("names_recreated")},
    {upgrade_stage::committed, QStringLiteral("committed")},
    {upgrade_stage::converted, QStringLiteral("converted")},
};

class stopping_observer : public upgrade_observer
{
public:
    explicit stopping_observer(const QString &step)
        : m_step(step)
    {
        const QString slow = QStringLiteral("slow:");
        m_slow_only = step.startsWith(slow);
        m_stage = m_slow_only ? step.mid(slow.size()) : step;
        const QString prefix = QStringLiteral("films_filled:");
        if (m_stage.startsWith(prefix))
            m_fill_value = m_stage.mid(prefix.size()).toInt();
    }

    void conversion_started() override { }
    void set_maximum(int) override { }
    void set_label(const QString &) override { }
    void set_value(int value) override
    {
        if (m_filling && m_fill_value >= 0 && value >= m_fill_value && counts())
            stop_here();
    }
    void stage_reached(upgrade_stage stage) override
    {
        m_filling = stage == upgrade_stage::films_recreated;
        if (stage == upgrade_stage::copy_refused)
            m_copy_refused = true;
        if (stage_names.at(stage) == m_stage && counts())
            stop_here();
    }
    void conversion_ended() override { }

private:
    // Says where it stands, then waits for the kill. The test holds the
    // other end of standard input: when it goes, so does the child, without
    // carrying on with the conversion.
    void stop_here()
    {
        std::printf("%s\n", qPrintable(m_step));
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        std::_Exit(3);
    }

    bool counts() const { return !m_slow_only || m_copy_refused; }

    QString m_step;
    QString m_stage; // the step without "slow:"
    bool m_slow_only = false;
    bool m_copy_refused = false;
    int m_fill_value = -1;
    bool m_filling = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: upgrade_child <folder> <step>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    app_paths::set_application_dir(folder);
    const QString version = settings::complete_at_start();
    sql_functions database(nullptr, folder + kino::db_file);
    stopping_observer observer(QString::fromLocal8Bit(argv[2]));
    upd_base upgrade;
    const int result = upgrade.upgrade_database(&database, version, &observer);
    std::fprintf(stderr, "conversion ended with %d: %s\n", result, qPrintable(upgrade.failure_message()));
    return 1;
}
