#pragma once

#include <QTest>

// An executable none of whose cases can run on this machine (no mount namespace, no X server,
// a tool missing) exits with ExitCode, which CTest reports as skipped rather than passed. Use
// VANTRELO_SKIP_ALL in initTestCase and VANTRELO_TEST_MAIN or VANTRELO_TEST_GUILESS_MAIN in
// place of Qt's main macros.
namespace TestSkip {

constexpr int ExitCode = 77;

inline bool &allSkipped()
{
    static bool skipped = false;
    return skipped;
}

inline int exitCode(int qtestResult)
{
    return qtestResult == 0 && allSkipped() ? ExitCode : qtestResult;
}

} // namespace TestSkip

#define VANTRELO_SKIP_ALL(reason)                                                                  \
    do {                                                                                           \
        TestSkip::allSkipped() = true;                                                             \
        QSKIP(reason);                                                                             \
    } while (false)

#define VANTRELO_TEST_MAIN_WITH(TestObject, Application)                                           \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        Application app(argc, argv);                                                               \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return TestSkip::exitCode(QTest::qExec(&tc, argc, argv));                                  \
    }

#define VANTRELO_TEST_MAIN(TestObject) VANTRELO_TEST_MAIN_WITH(TestObject, QApplication)
#define VANTRELO_TEST_GUILESS_MAIN(TestObject) VANTRELO_TEST_MAIN_WITH(TestObject, QCoreApplication)
