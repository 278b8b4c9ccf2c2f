/*
 * A fixed wait that handles events meanwhile but checks no condition.
 */
#include <QTest>

void WaitsOnQTest() { QTest::qWait(2000); }
