#pragma once

// The screen a windowed test runs on: 1366x768 at 96 dpi, a common laptop
// screen, unless KINO_TEST_SCREEN names another one ("1920x1080@144"). A
// test that wants it has its own main(), which calls use_test_screen()
// before it builds the application object.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>

struct test_screen
{
    int width = 1366;
    int height = 768;
    int dpi = 96;
};

inline test_screen screen_from_environment()
{
    test_screen screen;
    const QByteArray wanted = qgetenv("KINO_TEST_SCREEN");
    if (!wanted.isEmpty())
        std::sscanf(wanted.constData(), "%dx%d@%d", &screen.width, &screen.height, &screen.dpi);
    return screen;
}

// Points the offscreen platform at a description of the screen written into
// `folder`, which must outlive the application object. The logical and base
// dpi are the same: larger fonts on a screen that is not scaled.
inline bool use_test_screen(const QTemporaryDir &folder)
{
    const test_screen screen = screen_from_environment();
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral(R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": %1, "height": %2,)"
                              R"( "logicalDpi": %3, "logicalBaseDpi": %3, "dpr": 1}]})")
                   .arg(screen.width)
                   .arg(screen.height)
                   .arg(screen.dpi)
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    return true;
}

// A main() for a widget test class on the test screen.
#define KINO_TEST_SCREEN_MAIN(TestObject)                                                                              \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        QTemporaryDir screen_folder;                                                                                   \
        if (!use_test_screen(screen_folder))                                                                           \
            return 1;                                                                                                  \
        QApplication application(argc, argv);                                                                          \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
