#pragma once
// Waiting in a GUI test for what it expects to happen: a window's activation, pages that
// arrive, a generation that ends. The limit only ends a hang; it is minutes, so a machine
// busy with other builds and tests stays far below it and a wait never fails for load.
//
//   EXPECT_TRUE(testsupport::waitFor([&] { return preview->Executed; }));
#include <QTest>
#include <QWidget>

namespace testsupport {

inline constexpr int kHangGuardMs = 5 * 60 * 1000;

template <class Predicate>
bool waitFor(Predicate ready)
{
    return QTest::qWaitFor(ready, kHangGuardMs);
}

inline bool waitForWindowActive(QWidget* window)
{
    return QTest::qWaitForWindowActive(window, kHangGuardMs);
}

}  // namespace testsupport
