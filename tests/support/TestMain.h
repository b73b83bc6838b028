#pragma once

// The main function of a Qt Test class. KELO_TEST_MAIN(Class) stands where QTEST_MAIN(Class) would:
// in a test executable of its own it is QTEST_MAIN; in a suite (kelo_add_test(... SUITE exe CLASS
// Class), compiled with KELO_TEST_SUITE) it enters the class in the suite's table instead, and the
// suite's main (TestSuiteMain.cpp) runs the class its first argument names. Each ctest entry thus
// still runs exactly one class in a process of its own, while the executable is linked once.

#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace kelo::testing {

// What a test executable's main would do for one class: make the application object, run the class.
using TestClassMain = int (*)(int argc, char *argv[]);

// The classes linked into this suite, by name.
inline std::map<std::string, TestClassMain> &suiteClasses()
{
    static std::map<std::string, TestClassMain> classes;
    return classes;
}

struct SuiteEntry {
    SuiteEntry(const char *name, TestClassMain main)
    {
        if (!suiteClasses().emplace(name, main).second) {
            std::fprintf(stderr, "test suite: two test classes are named %s\n", name);
            std::abort();
        }
    }
};

} // namespace kelo::testing

#ifdef KELO_TEST_SUITE

// A class whose main is a function of its own (it prepares something before the application object).
#define KELO_TEST_CUSTOM_MAIN(TestObject, function)                                                                    \
    namespace {                                                                                                        \
    const ::kelo::testing::SuiteEntry keloSuiteEntry##TestObject(#TestObject, function);                               \
    }

#define KELO_TEST_MAIN_WITH_APP(TestObject, ...)                                                                       \
    namespace {                                                                                                        \
    int keloTestMain##TestObject(int argc, char *argv[])                                                               \
    {                                                                                                                  \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                             \
        __VA_ARGS__                                                                                                    \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }                                                                                                                  \
    }                                                                                                                  \
    KELO_TEST_CUSTOM_MAIN(TestObject, keloTestMain##TestObject)

#define KELO_TEST_MAIN(TestObject) KELO_TEST_MAIN_WITH_APP(TestObject, QTEST_MAIN_SETUP())
#define KELO_TEST_GUILESS_MAIN(TestObject) KELO_TEST_MAIN_WITH_APP(TestObject, QTEST_QAPP_SETUP(QCoreApplication))

#else

#define KELO_TEST_CUSTOM_MAIN(TestObject, function)                                                                    \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        return function(argc, argv);                                                                                   \
    }
#define KELO_TEST_MAIN(TestObject) QTEST_MAIN(TestObject)
#define KELO_TEST_GUILESS_MAIN(TestObject) QTEST_GUILESS_MAIN(TestObject)

#endif
