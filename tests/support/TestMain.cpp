#include <gtest/gtest.h>

#ifdef LIBRAXIS_TEST_WINDOWS
#include <QApplication>
#else
#include <QCoreApplication>
#endif

#include <cstdlib>

int main(int argc, char** argv)
{
    // Qt's file, process and storage classes want an application object, and
    // the window tests a widget one; without a display they use the offscreen platform.
#ifdef LIBRAXIS_TEST_WINDOWS
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
