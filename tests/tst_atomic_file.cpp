// The one write through which the program replaces a file: the new content
// in place only when all of it reached the disk, and the reason otherwise.

#include "common/atomic_file.h"
#include "file_bytes.h"
#include "file_size_limit.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <optional>

// Runs one test body over a table of cases, each putting a known file in a temporary folder and
// then replacing it through write_file_atomically. The filler passed in writes the content in
// pieces and returns a failure text, empty when it succeeded. Afterwards the reported outcome and
// reason are compared with the row, and the folder must hold either the whole new content or the
// untouched earlier one.
Q_DECLARE_METATYPE(file_write::outcome)

class tst_atomic_file : public QObject
{
    Q_OBJECT

private slots:
    void replaces_only_a_whole_file_data();
    void replaces_only_a_whole_file();
};

void tst_atomic_file::replaces_only_a_whole_file_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("filler_failure");
    QTest::addColumn<int>("size_limit"); // 0: none
    QTest::addColumn<file_write::outcome>("outcome");
    QTest::addColumn<QString>("reason");

    // 23 bytes times 1000 gives 23000 bytes, so the filler needs six writes: five of 4096 and a
    // last one of 2520.
    const QByteArray content = QByteArray("a line of the new file\n").repeated(1000);
    QTest::newRow("written") << "/file.txt" << content << "" << 0 << file_write::outcome::written << "";
    // The filler's loop never runs here, yet the earlier content must still give way to an empty
    // file.
    QTest::newRow("nothing to write") << "/file.txt" << QByteArray() << "" << 0 << file_write::outcome::written << "";
    QTest::newRow("filler stops halfway") << "/file.txt" << content << "the rows ran out" << 0
                                          << file_write::outcome::source_failed << "the rows ran out";
    QTest::newRow("disk full halfway") << "/file.txt" << content << "" << 1000 << file_write::outcome::not_written
                                       << QString::fromLocal8Bit(std::strerror(EFBIG));
    // When both fail, the write error wins over the filler's own text.
    QTest::newRow("disk full and filler stops")
        << "/file.txt" << content << "the rows ran out" << 1000 << file_write::outcome::not_written
        << QString::fromLocal8Bit(std::strerror(EFBIG));
    // The empty reason is not compared for this outcome; the test only asks that some reason is
    // given.
    QTest::newRow("missing folder") << "/no_such_folder/file.txt" << content << "" << 0
                                    << file_write::outcome::not_opened << "";
}

void tst_atomic_file::replaces_only_a_whole_file()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, filler_failure);
    QFETCH(int, size_limit);
    QFETCH(file_write::outcome, outcome);
    QFETCH(QString, reason);

    QTemporaryDir folder;
    const QString path = folder.path() + name;
    const QByteArray earlier("the earlier content\n");
    const bool folder_there = QFileInfo(path).dir().exists();
    if (folder_there)
        QVERIFY(write_file_bytes(path, earlier));

    file_write written;
    {
        // Declared in an inner block so that the limit object is gone before the results are read
        // back.
        std::optional<file_size_limit> disk_fills_up;
        if (size_limit > 0)
            disk_fills_up.emplace(size_limit);
        written = write_file_atomically(path, [&](QIODevice &device) {
            // In pieces, as the exports write: the failure may come in any.
            for (qsizetype from = 0; from < content.size(); from += 4096)
                device.write(content.mid(from, 4096));
            // Results of device.write are ignored above, so a failed write must be noticed by
            // write_file_atomically itself.
            return filler_failure;
        });
    }

    QCOMPARE(written.result, outcome);
    QCOMPARE(written.ok(), outcome == file_write::outcome::written);
    if (outcome == file_write::outcome::not_opened)
        QVERIFY(!written.reason.isEmpty());
    else
        QCOMPARE(written.reason, reason);
    if (folder_there) {
        QCOMPARE(file_bytes(path), written.ok() ? content : earlier);
        // No temporary file stays behind.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QFileInfo(path).fileName()});
    } else {
        QVERIFY(!QFile::exists(path));
    }
}

QTEST_GUILESS_MAIN(tst_atomic_file)
#include "tst_atomic_file.moc"
