// The support of the windowed tests checks itself. A message, input or file
// box that no step of a test waits for fails that test with the box's text,
// and is closed, so the test goes on to its end instead of waiting in the
// box until its time limit; a box a step waits for fails nothing. Each case
// is a function of a windowed test of its own (unexpected_box_child), run
// here as its own process so that its failure can be looked at.

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

class tst_test_support : public QObject
{
    Q_OBJECT

private slots:
    void unexpected_box_fails_the_test_data();
    void unexpected_box_fails_the_test();
};

void tst_test_support::unexpected_box_fails_the_test_data()
{
    QTest::addColumn<QString>("function"); // of unexpected_box_child
    // What the failure says after "unexpected box ": the box's window
    // title and its text; empty when the function must pass.
    QTest::addColumn<QString>("failure");

    QTest::newRow("message box not awaited") << "message_box_not_awaited"
                                             << "\"\": There is no title matching your request";
    QTest::newRow("input box not awaited") << "input_box_not_awaited"
                                           << "\"\": What is the borrower name ?";
    QTest::newRow("file box not awaited") << "file_box_not_awaited"
                                          << "\"Save As\": Save As";
    QTest::newRow("message box awaited") << "message_box_awaited"
                                         << "";
}

void tst_test_support::unexpected_box_fails_the_test()
{
    QFETCH(QString, function);
    QFETCH(QString, failure);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral(KINO_BINARY_DIR "/unexpected_box_child"), {function});
    QVERIFY(child.waitForStarted());
    // A box left open keeps the child waiting in it.
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        QFAIL(qPrintable(QStringLiteral("still waiting in a box:\n") + QString::fromLocal8Bit(child.readAll())));
    }
    const QString said = QString::fromLocal8Bit(child.readAll());

    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    // A test program's exit code is the number of functions that failed.
    QVERIFY2(child.exitCode() == (failure.isEmpty() ? 0 : 1), qPrintable(said));
    if (failure.isEmpty()) {
        QVERIFY2(!said.contains(QStringLiteral("unexpected box")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("PASS   : unexpected_box_child::%1()").arg(function)), qPrintable(said));
    } else {
        const QString failed
            = QStringLiteral("FAIL!  : unexpected_box_child::%1() unexpected box %2").arg(function, failure);
        QVERIFY2(said.contains(failed), qPrintable(said));
    }
    QVERIFY2(said.contains(QStringLiteral("end of the function reached")), qPrintable(said));
}

QTEST_GUILESS_MAIN(tst_test_support)
#include "tst_test_support.moc"
