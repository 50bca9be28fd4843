// Message boxes through the test hook, and translations following the active language.
#include "core/guard.h"
#include "core/language.h"
#include "forms/base/dialogs.h"
#include "forms/base/forms.h"
#include "forms/base/translation.h"

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// The three texts stand in the order of the language numbers: with language 2, B_Sair shows
// "&Salir". The first row ends up in the title of the window itself.
const quira::TranslationRow kRows[] = {
    {"", "windowTitle", u"Relatorio", u"Reporte", u"Report"},
    {"B_Sair", "text", u"&Sair", u"&Salir", u"E&xit"},
    {"B_Sair", "toolTip", u"Fechar a janela", u"Cierre la ventana", u"Close the window"},
    {"B_Nada", "text", u"x", u"y", u"z"},       // no such element: skipped
    {"B_Sair", "noSuchProperty", u"x", u"y", u"z"},  // no such property: skipped
};

class TranslatedForm : public TF_Single_Form5 {
public:
    TranslatedForm()
    {
        // The pointer is not kept: later language changes reach the form through the installed
        // dispatcher. The texts must be in place once this constructor returns, since a test reads
        // them on a form it does not show.
        new quira::WindowTranslator(this, kRows);
    }
};

// Gives a test its own dispatcher, so a language chosen in one test does not carry into the next.
// The forms are locals of the test bodies and are gone before TearDown runs.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override { quira::setLanguageDispatcher(&dispatcher); }
    // The installed pointer refers to a member of this fixture. It has to be taken out before the
    // fixture is destroyed, or it would point at a dead object.
    void TearDown() override { quira::setLanguageDispatcher(nullptr); }
    quira::LanguageDispatcher dispatcher;
};

// Follows one open form and a new message box through four languages. The form is built once, so
// its texts can only change through the dispatcher, while the box is made anew in each step.
TEST_F(LanguageTest, SwitchingChangesAnOpenWindowAndTheNextBox)
{
    TranslatedForm form;
    form.show();
    EXPECT_EQ(form.windowTitle(), "Relatorio");
    EXPECT_EQ(form.B_Sair->text(), "&Sair");

    std::vector<quira::DialogRequest> boxes;
    // The hook answers in place of a user, so messageDlg returns at once with No and the loop does
    // not wait on a real box.
    quira::DialogHookScope hook([&](const quira::DialogRequest& request) {
        boxes.push_back(request);
        return quira::DialogAnswer::pressing(quira::MessageButton::No);
    });

    // What one language must show: the first three texts come from kRows through the form, the
    // caption and buttons from the message box code. The two sources differ for language 1, where
    // the window is Portuguese but the box keeps "Warning", "&Yes" and "&No". Language 7 follows 3
    // and expects the same English texts.
    struct Step {
        int language;
        const char* title;
        const char* sair;
        const char* hint;
        const char* caption;
        QStringList buttons;
    } steps[] = {
        {2, "Reporte", "&Salir", "Cierre la ventana", "Advertencia", {"&Sí", "&No"}},
        {3, "Report", "E&xit", "Close the window", "Warning", {"&Yes", "&No"}},
        {7, "Report", "E&xit", "Close the window", "Warning", {"&Yes", "&No"}},  // outside the tables
        {1, "Relatorio", "&Sair", "Fechar a janela", "Warning", {"&Yes", "&No"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.language);
        dispatcher.setActiveLanguage(step.language);
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8(step.title));
        EXPECT_EQ(form.B_Sair->text(), QString::fromUtf8(step.sair));
        EXPECT_EQ(form.B_Sair->toolTip(), QString::fromUtf8(step.hint));
        const auto answer = quira::messageDlg("Sobrescrever?", quira::MessageIcon::Warning,
                                              quira::MessageButton::Yes | quira::MessageButton::No);
        EXPECT_EQ(answer, quira::MessageButton::No);
        // Stops the test here if the hook was not called, because back() on an empty vector is
        // undefined.
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().caption, QString::fromUtf8(step.caption));
        EXPECT_EQ(boxes.back().buttonCaptions, step.buttons);
        EXPECT_EQ(boxes.back().text, "Sobrescrever?");
        EXPECT_EQ(boxes.back().icon, quira::MessageIcon::Warning);
    }
    // Qt's setProperty creates a dynamic property when the name is not declared. An invalid
    // QVariant shows that the unknown row did not leave one on the button.
    EXPECT_EQ(form.B_Sair->property("noSuchProperty"), QVariant());
}

TEST_F(LanguageTest, WindowsCreatedLaterStartInTheActiveLanguage)
{
    dispatcher.setActiveLanguage(2);
    TranslatedForm form;
    EXPECT_EQ(form.B_Sair->text(), "&Salir");
    // Installing another dispatcher switches open windows to its language.
    quira::LanguageDispatcher other;
    // The language is set before this dispatcher is installed, so the change on the form has to
    // come from the installation itself.
    other.setActiveLanguage(3);
    quira::setLanguageDispatcher(&other);
    EXPECT_EQ(form.B_Sair->text(), "E&xit");
    // Puts the fixture's dispatcher back before `other` goes out of scope. It still holds language
    // 2, so the Spanish text returns without another setActiveLanguage.
    quira::setLanguageDispatcher(&dispatcher);
    EXPECT_EQ(form.B_Sair->text(), "&Salir");
}

TEST(DialogHook, BoxesGiveCaptionIconButtonsAndTheirAnswer)
{
    std::vector<quira::DialogRequest> boxes;
    // The hook captures this by reference, so assigning it between calls changes the next answer
    // without installing a new hook.
    quira::MessageButton reply = quira::MessageButton::None;
    quira::DialogHookScope hook([&](const quira::DialogRequest& request) {
        boxes.push_back(request);
        return quira::DialogAnswer::pressing(reply);
    });
    quira::showInformation("O cliente informado não foi encontrado!", "Demonstrativo");
    quira::showWarning("Informe o Almoxarifado de Custo!", "Atenção");
    quira::showInformation("Relatório exportado com sucesso");
    reply = quira::MessageButton::Yes;
    EXPECT_EQ(quira::messageBox("Deseja visualizar a planilha?", ".:: Processo Concluído ::.",
                                quira::MessageIcon::Question, quira::MessageButton::Yes | quira::MessageButton::No),
              quira::MessageButton::Yes);
    reply = quira::MessageButton::None;  // closed without a button: the escape button
    EXPECT_EQ(quira::messageDlg("?", quira::MessageIcon::Question,
                                quira::MessageButton::Yes | quira::MessageButton::No | quira::MessageButton::Cancel),
              quira::MessageButton::Cancel);

    // The indexed checks below need exactly these five boxes, in the order of the calls above.
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes[0].caption, "Demonstrativo");
    EXPECT_EQ(boxes[0].icon, quira::MessageIcon::Information);
    EXPECT_EQ(boxes[0].buttonCaptions, QStringList{"OK"});
    EXPECT_EQ(boxes[1].caption, "Atenção");
    EXPECT_EQ(boxes[1].icon, quira::MessageIcon::Warning);
    // No caption was passed here, so the box takes one that fits its icon. The last box gets
    // "Confirm" from the question icon in the same way.
    EXPECT_EQ(boxes[2].caption, "Information");
    EXPECT_EQ(boxes[3].caption, ".:: Processo Concluído ::.");
    EXPECT_EQ(boxes[3].defaultButton, quira::MessageButton::Yes);
    // With Yes and No the escape button is No. When Cancel is offered too, as in the last box,
    // Cancel takes that role.
    EXPECT_EQ(boxes[3].escapeButton, quira::MessageButton::No);
    EXPECT_EQ(boxes[4].caption, "Confirm");
    EXPECT_EQ(boxes[4].buttonCaptions, (QStringList{"&Yes", "&No", "Cancel"}));
}

// No hook is installed here, so a real QMessageBox runs, and its own event loop drives the test.
TEST_F(LanguageTest, RealBoxShowsTheTranslatedButtons)
{
    dispatcher.setActiveLanguage(2);
    QStringList shown;
    QString title;
    // Queued before messageDlg blocks. The timer fires inside the box's event loop, when the box
    // is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        for (QAbstractButton* button : box->buttons())
            shown << button->text();
        // Clicking ends the box, so the captions are collected in a loop of their own first.
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QString::fromUtf8("&No"))
                button->click();
    });
    EXPECT_EQ(quira::messageDlg("Sobrescrever?", quira::MessageIcon::Warning,
                                quira::MessageButton::Yes | quira::MessageButton::No),
              quira::MessageButton::No);
    EXPECT_EQ(title, "Advertencia");
    // The order of the buttons depends on the platform's style, so the captions are compared
    // sorted.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"&No", QString::fromUtf8("&Sí")}));
}

TEST(DialogHook, PlainErrorHandlerShowsTheFailureAndDropsTheSilentAbort)
{
    std::vector<quira::DialogRequest> boxes;
    quira::DialogHookScope hook([&](const quira::DialogRequest& request) {
        boxes.push_back(request);
        return quira::DialogAnswer{};
    });
    quira::installPlainErrorHandler();
    quira::guarded([] { throw std::runtime_error("falhou"); });
    // Abort also passes through guarded but opens no box, which is why a single box is expected
    // for two failures.
    quira::guarded([] { quira::Abort(); });
    // The handler outlives this test unless it is taken out.
    quira::setExceptionHandler(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "falhou");
    EXPECT_EQ(boxes[0].icon, quira::MessageIcon::Error);
    EXPECT_EQ(boxes[0].caption, "Error");
}

// The hook is entered again while its first call is still running: the modal request clicks
// B_Sair, whose slot asks for a file name and then opens a box. The click is synchronous, so both
// inner requests are answered before the outer one returns.
TEST(DialogHook, ModalWindowsMayOpenBoxesAndFileDialogs)
{
    TF_Single_Form5 form;
    QString chosen;
    std::vector<quira::DialogKind> kinds;
    QObject::connect(form.B_Sair, &QToolButton::clicked, &form, [&] {
        chosen = quira::getSaveFileName(&form, "Salvar", {}, "Excel (*.xlsx)", "xlsx");
        if (quira::messageDlg("Fechar?", quira::MessageIcon::Question,
                              quira::MessageButton::Yes | quira::MessageButton::No)
            == quira::MessageButton::Yes)
            form.done(7);
    });
    quira::DialogHookScope hook([&](const quira::DialogRequest& request) {
        // Recorded before the switch, because the modal case calls back into this hook. Recorded
        // afterwards, the window would come last in the list.
        kinds.push_back(request.kind);
        quira::DialogAnswer answer;
        switch (request.kind) {
        case quira::DialogKind::ModalWindow:
            request.window->findChild<QToolButton*>("B_Sair")->click();
            break;
        case quira::DialogKind::SaveFile:
            EXPECT_EQ(request.defaultSuffix, "xlsx");
            answer.path = "/tmp/saida.xlsx";
            break;
        default:
            answer.button = quira::MessageButton::Yes;
        }
        return answer;
    });
    EXPECT_EQ(quira::execModal(&form), 7);
    EXPECT_EQ(chosen, "/tmp/saida.xlsx");
    EXPECT_EQ(kinds, (std::vector<quira::DialogKind>{quira::DialogKind::ModalWindow, quira::DialogKind::SaveFile,
                                                      quira::DialogKind::MessageBox}));
    EXPECT_FALSE(form.isVisible());
}

}  // namespace
