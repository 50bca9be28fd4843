// DBSync makes the error window the handler of failures; the silent abort never reaches it.
#include <QPlainTextEdit>
#include <gtest/gtest.h>
#include <stdexcept>

#include "forms/base/dialogs.h"
#include "forms/error/error_window.h"
#include "scratch_database.h"
#include "core/guard.h"
#include "plugin/globals.h"
#include "plugin/plugin_core.h"

namespace {

TEST(DBSyncHandler, FailuresInAnyWindowReachTheErrorWindowWithTheServersTranslation)
{
    testsupport::ScratchDatabase host;
    quira::plugin::dbSync(host.conn);
    ASSERT_NE(F_Erro, nullptr);

    // Both are declared before the hook, which writes to them by reference, so they outlive it.
    std::vector<quira::DialogRequest> shown;
    QString memo;
    quira::DialogHookScope hook([&](const quira::DialogRequest& r) {
        shown.push_back(r);
        // The memo is read while the request is being answered, so the test gets the text as it
        // stands when the window is shown, not what it may hold after guarded has returned.
        if (F_Erro && r.window == F_Erro)
            memo = F_Erro->messageMemo->toPlainText();
        return quira::DialogAnswer{};
    });
    quira::guarded([] { throw std::runtime_error("ERROR: division by zero"); });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, quira::DialogKind::ModalWindow);
    EXPECT_EQ(shown[0].window, F_Erro);
    EXPECT_EQ(memo, "Divisão por zero em um cálculo. Verifique os valores informados.");

    // The next check must see the abort alone. The list is not emptied again, so the single
    // request expected after LibExit also depends on the abort adding nothing.
    shown.clear();
    quira::guarded([] { quira::Abort(); });
    EXPECT_TRUE(shown.empty()) << "the silent abort shows nothing";

    // After LibExit the plain box takes over.
    quira::plugin::libExit();
    EXPECT_EQ(F_Erro, nullptr);
    quira::guarded([] { throw std::runtime_error("depois do LibExit"); });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, quira::DialogKind::MessageBox);
    EXPECT_EQ(shown[0].text, "depois do LibExit");
}

}  // namespace
