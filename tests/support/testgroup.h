#pragma once

// With VELMORA_TEST_GROUPS several test files are compiled into one program
// (tests/CMakeLists.txt, velmora_add_test). This header comes before each of
// them: their QTEST_MAIN / QTEST_GUILESS_MAIN / QTEST_APPLESS_MAIN no longer
// define main() but add the test to the program's list, under the name of its file ("tst_storage" for
// tst_storage.cpp), and the program's main (testgroupmain.cpp) runs the test
// its first argument names, with the rest of the arguments as Qt Test reads
// them. Each test still runs in a process of its own.

#include <QtCore/qplugin.h>
#include <QtTest/qtest.h>

namespace velmora::testgroup {

using Main = int (*)(int argc, char *argv[]);

// Adds a test to the program's list; `file` is the path of its source.
bool add(const char *file, Main main);

// Registers a static plugin once, however many of the program's files
// import it.
template <const QStaticPlugin (*Plugin)()>
inline const bool pluginImported = (qRegisterStaticPluginFunction(Plugin()), true);

// Calls the test class's static initMain() when it has one, as QTEST_MAIN does.
template <typename TestObject>
void initMain()
{
    if constexpr (requires { TestObject::initMain(); })
        TestObject::initMain();
}

} // namespace velmora::testgroup

// Q_IMPORT_PLUGIN (and Q_IMPORT_QML_PLUGIN, which uses it) defines a class
// and an instance named after the plugin, which two files of one program
// importing the same plugin would define twice.
#undef Q_IMPORT_PLUGIN
#define VELMORA_TESTGROUP_CAT2(a, b) a##b
#define VELMORA_TESTGROUP_CAT(a, b) VELMORA_TESTGROUP_CAT2(a, b)
#define Q_IMPORT_PLUGIN(PLUGIN)                                                                                        \
    extern const QT_PREPEND_NAMESPACE(QStaticPlugin) qt_static_plugin_##PLUGIN();                                      \
    namespace {                                                                                                        \
    [[maybe_unused]] const bool VELMORA_TESTGROUP_CAT(velmoraPluginImport_, __COUNTER__) =                             \
        ::velmora::testgroup::pluginImported<&qt_static_plugin_##PLUGIN>;                                              \
    }

// The test's main as Qt Test's macros write it, through Qt Test's public
// functions: the test class's static initMain() when it has one, the
// application object, the source path QFINDTESTDATA starts from, the run.
#define VELMORA_TESTGROUP_MAIN(TestObject, ...)                                                                        \
    namespace {                                                                                                        \
    int velmoraTestMain_##TestObject(int argc, char *argv[])                                                           \
    {                                                                                                                  \
        ::velmora::testgroup::initMain<TestObject>();                                                                  \
        __VA_ARGS__                                                                                                    \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }                                                                                                                  \
    [[maybe_unused]] const bool velmoraTestAdded_##TestObject =                                                        \
        ::velmora::testgroup::add(__FILE__, velmoraTestMain_##TestObject);                                             \
    }

#define VELMORA_TESTGROUP_APP(App)                                                                                     \
    App app(argc, argv);                                                                                               \
    app.setAttribute(Qt::AA_Use96Dpi, true);

// The application class QTEST_MAIN makes: the widgets' when the program links
// Qt Widgets, Qt GUI's when it links Qt GUI.
#if defined(QT_WIDGETS_LIB)
#include <QtWidgets/qapplication.h>
#define VELMORA_TESTGROUP_MAIN_APP QApplication
#elif defined(QT_GUI_LIB)
#include <QtGui/qguiapplication.h>
#define VELMORA_TESTGROUP_MAIN_APP QGuiApplication
#else
#define VELMORA_TESTGROUP_MAIN_APP QCoreApplication
#endif

#undef QTEST_MAIN
#define QTEST_MAIN(TestObject) VELMORA_TESTGROUP_MAIN(TestObject, VELMORA_TESTGROUP_APP(VELMORA_TESTGROUP_MAIN_APP))
#undef QTEST_GUILESS_MAIN
#define QTEST_GUILESS_MAIN(TestObject) VELMORA_TESTGROUP_MAIN(TestObject, VELMORA_TESTGROUP_APP(QCoreApplication))
#undef QTEST_APPLESS_MAIN
#define QTEST_APPLESS_MAIN(TestObject) VELMORA_TESTGROUP_MAIN(TestObject)
