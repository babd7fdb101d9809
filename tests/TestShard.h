#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaMethod>
#include <QMetaObject>
#include <QtTest>

#include <string>
#include <utility>
#include <vector>

// One share of a long test, so its shares run side by side as separate tests:
// with TESSALY_TEST_SHARD=K/N (K from 1) a test run through the main below runs
// every N-th test function from the K-th, and a test of one data function
// takes every N-th group of its rows (takesRows). Unset, or with functions
// named on the command line, everything runs.
class TestShard {
public:
    TestShard(const QMetaObject &test, int argc, char **argv)
    {
        for (int i = 0; i < argc; ++i)
            args.emplace_back(argv[i]);
        const auto [k, n] = share();
        if (argc == 1 && n > 0)
            addShare(test, k, n);
        for (std::string &a : args)
            pointers.push_back(a.data());
        pointers.push_back(nullptr);
    }
    int argc() const { return int(args.size()); }
    char **argv() { return pointers.data(); }

    // Whether the rows of group `group` (an entry, a screen) are this run's share.
    static bool takesRows(int group)
    {
        const auto [k, n] = share();
        return n == 0 || group % n == k;
    }

private:
    // This run's share K-1 of N, or N = 0 for all.
    static std::pair<int, int> share()
    {
        const QList<QByteArray> kn = qgetenv("TESSALY_TEST_SHARD").split('/');
        const int k = kn.value(0).toInt();
        const int n = kn.size() == 2 ? kn[1].toInt() : 0;
        return k >= 1 && k <= n ? std::pair(k - 1, n) : std::pair(0, 0);
    }
    // QtTest's test functions: the private slots without arguments, but for
    // the data functions and the set-up run around each function and the test.
    static bool isTestFunction(const QMetaMethod &m)
    {
        static const QList<QByteArray> setUp = {"initTestCase", "initTestCase_data", "cleanupTestCase", "init",
                                                "cleanup"};
        return m.methodType() == QMetaMethod::Slot && m.access() == QMetaMethod::Private && m.parameterCount() == 0
            && !m.name().endsWith("_data") && !setUp.contains(m.name());
    }
    void addShare(const QMetaObject &test, int k, int n)
    {
        int index = 0;
        for (int i = test.methodOffset(); i < test.methodCount(); ++i) {
            const QMetaMethod m = test.method(i);
            if (isTestFunction(m) && index++ % n == k)
                args.push_back(m.name().toStdString());
        }
    }

    std::vector<std::string> args;
    std::vector<char *> pointers;
};

// QTEST_MAIN and QTEST_GUILESS_MAIN, each process running its share.
#define TESSALY_SHARDED_TEST_MAIN(TestObject) \
    int main(int argc, char *argv[]) \
    { \
        TestShard shard(TestObject::staticMetaObject, argc, argv); \
        argc = shard.argc(); \
        argv = shard.argv(); \
        QTEST_MAIN_IMPL(TestObject) \
    }

#define TESSALY_SHARDED_GUILESS_MAIN(TestObject) \
    int main(int argc, char *argv[]) \
    { \
        TestShard shard(TestObject::staticMetaObject, argc, argv); \
        argc = shard.argc(); \
        argv = shard.argv(); \
        TESTLIB_SELFCOVERAGE_START(#TestObject) \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); \
        QCoreApplication app(argc, argv); \
        app.setAttribute(Qt::AA_Use96Dpi, true); \
        TestObject tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&tc, argc, argv); \
    }
