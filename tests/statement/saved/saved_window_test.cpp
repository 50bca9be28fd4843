// Saved statements in the statement window and in statement-print, on a server whose date is
// 15/02/2024: the "Salvos" box, "Salvar..." and "Excluir" driven as a person does, loading
// through the fields' exit rules, a bad file in the window, and the batch command resolving
// the same saved statement to the same dates and the same statement as the window.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

#include "core/guard.h"
#include "core/language.h"
#include "dialog_recorder.h"
#include "forms/base/dialogs.h"
#include "forms/base/numedit.h"
#include "options_text.h"
#include "program_output.h"
#include "saved_fixture.h"
#include "statement/layouts/comparison_change.h"
#include "statement/queries/statement_query_set.h"
#include "statement/run/statement_output.h"
#include "statement/run/statement_run.h"
#include "statement/saved/saved_store.h"
#include "statement/window/compare_group.h"
#include "statement/window/date_field.h"
#include "statement/window/save_statement_dialog.h"
#include "statement/window/statement_window.h"

// GoogleTest looks PrintTo up through the namespace of the argument's type, so the overload has to
// sit in the namespace QString is declared in. The macros open that namespace when Qt is built
// with one and expand to nothing otherwise. A failed comparison then shows the text itself in
// quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

using Window = TF_RDemonstrativoResultadoVendaFaturamento;
using savedtest::optionsText;

// The dash and the accented letter are deliberate load: the name goes through the saved file, the
// combo box, process arguments and toUpper(), so every test that uses it also covers text outside
// ASCII and matching in capitals.
const QString kFechamento = QStringLiteral("Fechamento — mês anterior");

// Answers boxes (OK unless told), runs its window handler on each modal window, prints print
// dialogs into PDF files, records failures.
using Hook = testsupport::DialogRecorder;

// The save dialog filled as a person fills it, then OK (a refused OK leaves it open: Cancel).
std::function<void(QWidget&)> fillSaveDialog(QString name, const char* rule, int days = 30)
{
    // Everything is captured by value because the handler runs later, when the modal dialog
    // appears. For rule that copies only the pointer, so the text must outlive the hook; the
    // callers pass string literals or texts from a case table.
    return [name, rule, days](QWidget& window) {
        auto* dialog = qobject_cast<quira::SaveStatementDialog*>(&window);
        ASSERT_NE(dialog, nullptr);
        dialog->edtNome->setFocus();
        // Clears whatever name the box already shows, so the inserted text is the whole name and
        // not an addition to it.
        dialog->edtNome->lineEdit()->clear();
        dialog->edtNome->lineEdit()->insert(name);  // as typed (keyClicks knows no accents)
        // The rule is found by the item's data, such as "last-days", and not by its caption, so
        // the handler works in each language. An unknown rule would give index -1 and leave no
        // period chosen.
        dialog->cbPeriodo->setCurrentIndex(dialog->cbPeriodo->findData(QString::fromLatin1(rule)));
        dialog->edtDias->setValue(days);
        dialog->B_OK->click();
        if (dialog->isVisible())
            dialog->B_Cancelar->click();
    };
}

// Sets only the kind; the day count and the fixed dates keep their defaults. A test that needs 7
// days or given dates builds its own PeriodRule and calls makeSavedStatement directly.
quira::SavedStatement savedStatement(const QString& name, quira::PeriodKind kind, quira::StatementOptions o)
{
    quira::PeriodRule rule;
    rule.kind = kind;
    return quira::makeSavedStatement(name, rule, o);
}

// Company 1, warehouse 1, currency 1, synthetic.
quira::StatementOptions closingOptions()
{
    quira::StatementOptions o;
    o.empresas = {QStringLiteral("1")};
    o.almoxarifado = 1;
    o.filtrarMoeda = 1;
    return o;
}

QStringList comboItems(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// GoogleTest builds a new fixture object for each test, so each one starts with its own
// configuration folder and output folder. The tables behind savedtest::database() are not rebuilt
// here, so a test that adds a row has to take it out again.
class SavedStatements : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedtest::database();
        // The messages and captions the tests expect are Portuguese, which is language 1. The
        // dispatcher is reached through a global function and not owned by the fixture, so the
        // language is set again for each test.
        quira::languageDispatcher().setActiveLanguage(1);
        ASSERT_TRUE(out.isValid());
    }
    // TearDown runs before the fixture's members are destroyed, so the window is gone before the
    // folder with its saved file is.
    void TearDown() override { delete w; }

    Window* openWindow()
    {
        // The earlier window is deleted first, so nothing it held can pass to the new one except
        // through the saved file. Pointers into the old window, such as its compare group, dangle
        // after this call and must be fetched again.
        delete w;
        w = quira::createForm<Window>();
        w->show();
        // Focus and exit rules need an active window: without one, QApplication::focusWidget()
        // would not name the field that a rule sent the focus back to.
        QApplication::setActiveWindow(w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return w;
    }
    // Chooses the saved statement in the "Salvos" box as a person picks it from the list.
    void choose(const QString& name)
    {
        // findText matches the whole text and its case by default, so the name must be spelt as
        // the list shows it. After a replacement in capitals, the tests therefore choose the
        // capitals.
        const int index = w->cbSalvos->findText(name);
        // A fatal failure here leaves only choose(); the calling test goes on to its own checks.
        ASSERT_GE(index, 0) << name.toStdString();
        w->cbSalvos->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which QComboBox keeps for a choice made by the
        // user, so the signal is sent by hand to start the loading.
        emit w->cbSalvos->activated(index);
    }
    // Writes straight to the file, with no window involved. Saving under a new name adds an entry
    // and keeps the others, so a test can call this several times, before it opens the window that
    // is to list them.
    void store(const quira::SavedStatement& s) { quira::SavedStatementStore(config.savedFile()).save(s); }

    savedtest::ConfigFolder config;
    QTemporaryDir out;
    Window* w = nullptr;
};

// The options travel from the fields to the file and back into the fields of a second window. The
// reference is what the first window reports after its exit rules ran, not the typed values,
// because the rules add names and codes that nobody types.
TEST_F(SavedStatements, SavedInTheWindowLoadsBackEveryOption)
{
    // Every field away from its default, set as typed (through the exit rules).
    quira::StatementOptions typed;
    // The codes refer to rows of the test database, so that no exit rule reports one as missing:
    // head office 100 is "GRUPO CEM", customer type 70 has the sequence number 7 and currency 2 is
    // "DOLAR".
    typed.empresas = {QStringLiteral("1")};
    typed.agente = 10;
    typed.matriz = 100;
    typed.cliente = 200;
    typed.pedido = 500;
    typed.linhasProduto = {QStringLiteral("L1"), QStringLiteral("L2")};
    typed.produto = 1001;
    typed.almoxarifado = 1;
    typed.regiaoVendas = 1;
    typed.categoriaPedido = 1;
    typed.tipoCliente = 70;
    typed.tabelasPreco = {QStringLiteral("10"), QStringLiteral("20")};
    typed.quebraMotivoDevolucao = false;
    typed.exibirTabelaPreco = true;
    typed.graficos = true;
    typed.categoria = quira::SalesCategory::VendasETransferencias;
    typed.variante = quira::StatementVariant::SinteticoCliente;
    typed.moedaModo = quira::CurrencyMode::Converter;
    typed.converterPara = 2;
    typed.cotacaoFonte = quira::QuotationSource::ValorInformado;
    typed.dataCotacaoTexto = QStringLiteral("20/01/2024");
    typed.valorCotacao = 5.25;
    // The kind is left at its default, which has to be the fixed period: the two dates below are
    // expected back unchanged in the window's date texts.
    quira::PeriodRule fixed;
    fixed.fixedFrom = QStringLiteral("01/01/2024");
    fixed.fixedTo = QStringLiteral("31/01/2024");

    openWindow();
    {
        // Each hook counts only the boxes of its own block, so the braces tie a message to the
        // step that raised it.
        Hook hook;
        w->applySavedStatement(quira::makeSavedStatement(QStringLiteral("setup"), fixed, typed));
        EXPECT_TRUE(hook.boxes.empty()) << hook.texts().join('\n').toStdString();
        EXPECT_TRUE(hook.errors.isEmpty()) << hook.errors.join('\n').toStdString();
    }
    const quira::StatementOptions before = w->statementOptions();
    // The controls hold what was typed, and the rules filled their state.
    {
        // The fields that the exit rules fill are blanked in a copy, so the rest can be compared
        // with the typed values in one go. Most of the blanked ones are then checked one by one on
        // the untouched object.
        quira::StatementOptions inputs = before;
        inputs.cnpjMatriz = inputs.txtMatriz = inputs.txtFiltrarMoeda = inputs.txtConverterPara = QString();
        inputs.vSequencialTipoCliente = 0;
        quira::StatementOptions expected = typed;
        // The period is not part of the typed options; applying the rule writes it into the date
        // texts, so the expected side receives the dates here.
        expected.dataInicialTexto = fixed.fixedFrom;
        expected.dataFinalTexto = fixed.fixedTo;
        EXPECT_EQ(optionsText(inputs), optionsText(expected));
        EXPECT_EQ(before.cnpjMatriz, QStringLiteral("111"));
        EXPECT_EQ(before.txtMatriz, QStringLiteral("GRUPO CEM"));
        EXPECT_EQ(before.vSequencialTipoCliente, 7);
        EXPECT_EQ(before.txtConverterPara, QStringLiteral("DOLAR"));
    }

    {
        // The quotes in the name must be escaped in the JSON file and come back as they were. The
        // rule "fixed" keeps the January dates; a relative rule would work them out again at
        // loading.
        Hook hook(fillSaveDialog(QStringLiteral("Tudo \"diferente\" — ção"), "fixed"));
        w->B_Salvar->click();
        EXPECT_TRUE(hook.boxes.empty()) << hook.texts().join('\n').toStdString();
    }
    EXPECT_EQ(w->cbSalvos->currentText(), QStringLiteral("Tudo \"diferente\" — ção"));

    // Another window, as the next day's: choosing the name gives the same options, field by
    // field, exit-rule state included.
    openWindow();
    EXPECT_EQ(comboItems(w->cbSalvos), QStringList{QStringLiteral("Tudo \"diferente\" — ção")});
    // Shows that the new window starts from other values. Without this check, the equality after
    // choosing the name could hold even if loading did nothing.
    EXPECT_NE(optionsText(w->statementOptions()), optionsText(before));
    Hook hook;
    choose(QStringLiteral("Tudo \"diferente\" — ção"));
    EXPECT_TRUE(hook.boxes.empty()) << hook.texts().join('\n').toStdString();
    EXPECT_TRUE(hook.errors.isEmpty()) << hook.errors.join('\n').toStdString();
    EXPECT_EQ(optionsText(w->statementOptions()), optionsText(before));
    EXPECT_EQ(w->lblAgente->text(), QStringLiteral("AGENTE A"));
}

TEST_F(SavedStatements, LoadingRunsEachFieldsExitRuleAsTyped)
{
    struct Case {
        const char* name;
        double agente;
        double regiaoVendas;
        // The expected messages in order, so the comparison also checks which field's rule ran
        // first.
        QStringList boxes;
    } cases[] = {
        // An agent that no longer exists: reported and kept, as typed.
        {"agente", 999, 0, {QStringLiteral("O agente informado não foi encontrado!")}},
        // A region that no longer exists: reported, reset to none, and the field keeps the focus.
        {"regiao", 0, 99, {QStringLiteral("Região de Venda não Encontrada!")}},
        // Both, in tab order; the fields after them still get their values.
        {"ambos", 999, 99,
         {QStringLiteral("O agente informado não foi encontrado!"), QStringLiteral("Região de Venda não Encontrada!")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quira::StatementOptions o = closingOptions();
        o.agente = c.agente;
        o.regiaoVendas = c.regiaoVendas;
        // The customer and its type are valid in each case. Their labels, checked below, get their
        // names only if loading went on past the agent or region that failed.
        o.cliente = 100;
        o.tipoCliente = 70;
        // Each case is saved under its own name, so the file grows through the loop and the window
        // picks its entry from a longer list each time.
        store(savedStatement(QString::fromLatin1(c.name), quira::PeriodKind::LastMonth, o));
        openWindow();
        Hook hook;
        choose(QString::fromLatin1(c.name));
        EXPECT_EQ(hook.texts(), c.boxes);
        EXPECT_EQ(w->dbeAgente->Value(), c.agente);
        EXPECT_EQ(w->lblAgente->text(), c.agente == 0 ? QStringLiteral("<Todos>") : QString());
        // Zero in each case: "agente" stores no region, and in the other two the exit rule resets
        // the 99.
        EXPECT_EQ(w->edtRegiaoVendas->Value(), 0);
        EXPECT_EQ(w->lblCliente->text(), QStringLiteral("CEM"));
        EXPECT_EQ(w->lblTipoCliente->text(), QStringLiteral("VAREJO"));
        // Last month is counted from the server's date: 15/02/2024 gives 01/01/2024 to 31/01/2024.
        EXPECT_EQ(w->cxDataInicial->displayText(), QStringLiteral("01/01/2024"));
        EXPECT_EQ(w->cxDataFinal->displayText(), QStringLiteral("31/01/2024"));
        // Focus is checked only where the region is the one failing field. With both wrong, the
        // agent's rule has a say too, and the test makes no claim about where the focus ends.
        if (c.agente == 0 && c.regiaoVendas != 0) {
            EXPECT_EQ(QApplication::focusWidget(), w->edtRegiaoVendas);
        }
    }
}

TEST_F(SavedStatements, ARemovedWarehouseStopsTheRun)
{
    // The warehouse has to exist while the statement is applied and saved, or its exit rule would
    // already object there. It is deleted before the second window opens, so only the loading
    // meets the missing row.
    savedtest::exec(QStringLiteral("INSERT INTO quira_mat.almoxarifado (codigo_almoxarifado, nome) VALUES (77, 'SUMIDO')"));
    quira::StatementOptions o = closingOptions();
    o.almoxarifado = 77;
    openWindow();
    w->applySavedStatement(savedStatement(QStringLiteral("x"), quira::PeriodKind::LastMonth, o));
    {
        Hook hook(fillSaveDialog(QStringLiteral("Almoxarifado 77"), "last-month"));
        w->B_Salvar->click();
    }
    savedtest::exec(QStringLiteral("DELETE FROM quira_mat.almoxarifado WHERE codigo_almoxarifado = 77"));

    openWindow();
    Hook hook;
    choose(QStringLiteral("Almoxarifado 77"));
    // This text comes from the field's exit rule. Loading reports the missing warehouse but does
    // not clear it, which is why the run below still meets it and stops with a message of its own.
    EXPECT_EQ(hook.texts(), QStringList{QStringLiteral("O almoxarifrado de custo informado não foi encontrado!")});
    // The run the report buttons start stops at its warehouse check.
    quira::StatementQuerySet queries;
    quira::StatementRunNotices notices;
    const quira::StatementRunResult r = quira::prepareStatementRun(w->statementOptions(), queries, notices);
    EXPECT_EQ(r.status, quira::StatementRunStatus::Message);
    EXPECT_EQ(r.message.text, QStringLiteral("Almoxarifado de Custo Inválido!"));

    QProcess p;
    // The name is given in small letters although it was saved as "Almoxarifado 77": the batch
    // command finds it whatever the case. STATEMENT_PRINT is a build definition that must expand
    // to a string literal.
    p.start(QStringLiteral(STATEMENT_PRINT),
            {"--conninfo", savedtest::database().conninfo(), "--saved", "almoxarifado 77", "--saved-file",
             config.savedFile(), "--csv", out.filePath("x.csv")});
    // waitForFinished returns false after 120 seconds, and also when the program could not be
    // started.
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("Almoxarifado de Custo Inválido!")));
    // The check comes before any output, so a refused run must not leave a file that a later step
    // could take for a result.
    EXPECT_FALSE(QFile::exists(out.filePath("x.csv")));
}

TEST_F(SavedStatements, SaveAsksBeforeReplacingAndExcluirAsks)
{
    openWindow();
    // The window is loaded with a fixed period while the dialog below picks "last-month". The
    // entry must hold the dialog's rule, which the check on LastMonth further down confirms.
    w->applySavedStatement(savedStatement(QStringLiteral("x"), quira::PeriodKind::Fixed, closingOptions()));
    {
        Hook hook(fillSaveDialog(kFechamento, "last-month"));
        w->B_Salvar->click();
        EXPECT_TRUE(hook.boxes.empty()) << hook.texts().join('\n').toStdString();
    }
    const QByteArray first = [this] {
        QFile f(config.savedFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(first.isEmpty());

    // The same name in capitals: asked first; No keeps the entry as it was.
    w->dbeAgente->setValue(20);
    {
        Hook hook(fillSaveDialog(kFechamento.toUpper(), "last-days", 7));
        // Without this answer the recorder would accept the question and the entry would be
        // replaced.
        hook.answers = {QStringLiteral("No")};
        w->B_Salvar->click();
        ASSERT_EQ(hook.boxes.size(), 1u);
        // The question quotes the name as it is stored, not the capitals just typed, so the user
        // sees which entry would go.
        EXPECT_EQ(hook.boxes[0].text,
                  QStringLiteral("Já existe um demonstrativo salvo com o nome \"%1\".\nDeseja substituí-lo?").arg(kFechamento));
    }
    QString problem;
    QList<quira::SavedStatement> list = quira::SavedStatementStore(config.savedFile()).load(&problem);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].period.kind, quira::PeriodKind::LastMonth);
    // The agent was set to 20 in the window before the refused save, so a 0 here shows that
    // neither the options nor the period reached the file.
    EXPECT_EQ(list[0].options.agente, 0);
    // Yes replaces it, under the new spelling.
    {
        Hook hook(fillSaveDialog(kFechamento.toUpper(), "last-days", 7));
        w->B_Salvar->click();
        EXPECT_EQ(hook.boxes.size(), 1u);
    }
    list = quira::SavedStatementStore(config.savedFile()).load(&problem);
    // Still one entry: names that differ only in case are the same statement, and the save puts
    // the new one in the old one's place.
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].name, kFechamento.toUpper());
    EXPECT_EQ(list[0].period.kind, quira::PeriodKind::LastDays);
    EXPECT_EQ(list[0].period.days, 7);
    EXPECT_EQ(list[0].options.agente, 20);
    // An empty name is refused with a message.
    {
        // Three blanks count as no name. The refused OK leaves the dialog open, and the handler
        // then cancels it, so the click on B_Salvar can return.
        Hook hook(fillSaveDialog(QStringLiteral("   "), "today"));
        w->B_Salvar->click();
        EXPECT_EQ(hook.texts(), QStringList{QStringLiteral("Informe o nome do demonstrativo.")});
    }

    // Excluir asks; No keeps it, Yes removes it.
    choose(kFechamento.toUpper());
    // Deleting is possible only with a saved statement chosen. When the last one is gone, the
    // button must be disabled again, as checked at the end.
    ASSERT_TRUE(w->B_Excluir->isEnabled());
    {
        Hook hook;
        hook.answers = {QStringLiteral("No")};
        w->B_Excluir->click();
        EXPECT_EQ(hook.texts(), QStringList{QStringLiteral("Excluir o demonstrativo salvo \"%1\"?").arg(kFechamento.toUpper())});
    }
    EXPECT_EQ(comboItems(w->cbSalvos), QStringList{kFechamento.toUpper()});
    {
        Hook hook;
        w->B_Excluir->click();
        EXPECT_EQ(hook.boxes.size(), 1u);
    }
    EXPECT_TRUE(comboItems(w->cbSalvos).isEmpty());
    EXPECT_FALSE(w->B_Excluir->isEnabled());
    // Read again from the disk, because an empty combo box alone would not show that the file lost
    // the entry too.
    EXPECT_TRUE(quira::SavedStatementStore(config.savedFile()).load(&problem).isEmpty());
}

TEST_F(SavedStatements, ABadFileIsReportedOnceAndTheWindowGoesOn)
{
    // Nothing has been saved yet, so the folder may not exist, and QFile does not create folders.
    QDir().mkpath(QFileInfo(config.savedFile()).absolutePath());
    {
        QFile f(config.savedFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The text breaks off inside the first entry, so it is not valid JSON at all. The file
        // closes at the end of this block, which puts the bytes on the disk before the window
        // reads them.
        f.write("{\"version\": 1, \"statements\": [{\"name\": ");
    }
    {
        // The hook must exist before the window opens, since the message comes up during opening
        // and a modal box with nobody to answer it would block the test.
        Hook hook;
        openWindow();
        ASSERT_EQ(hook.boxes.size(), 1u) << hook.texts().join('\n').toStdString();
        EXPECT_TRUE(hook.boxes[0].text.startsWith(QStringLiteral("Os demonstrativos salvos não puderam ser lidos.")));
        EXPECT_TRUE(hook.boxes[0].text.contains(config.savedFile() + QStringLiteral(".bak")));
        EXPECT_TRUE(comboItems(w->cbSalvos).isEmpty());
        // Opening the list reads the file again: nothing more to report.
        w->refreshSavedStatements();
        // The count covers the whole life of this hook, so 1 means that the second reading added
        // no box.
        EXPECT_EQ(hook.boxes.size(), 1u);
    }
    {
        Hook hook;
        openWindow();
        EXPECT_TRUE(hook.boxes.empty()) << hook.texts().join('\n').toStdString();
    }
    QFile kept(config.savedFile() + QStringLiteral(".bak"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The user's data must survive the failed reading: the copy holds the damaged text byte for
    // byte, so it can still be repaired by hand.
    EXPECT_EQ(kept.readAll(), QByteArray("{\"version\": 1, \"statements\": [{\"name\": "));
}

TEST_F(SavedStatements, CaptionsAndAccessibleNamesInThreeLanguages)
{
    store(savedStatement(kFechamento, quira::PeriodKind::LastMonth, closingOptions()));
    // The window is opened once, in language 1, and stays open through the loop. The captions
    // therefore have to follow each change of language in a living window, not just at
    // construction.
    openWindow();
    EXPECT_EQ(comboItems(w->cbSalvos), QStringList{kFechamento});
    choose(kFechamento);
    struct Case {
        int language;
        const char* label;
        const char* save;
        const char* remove;
        const char* dialogTitle;
        const char* lastMonth;
        const char* dates;
    } cases[] = {
        {1, "Salvos", "Salvar...", "Excluir", "Salvar demonstrativo", "Mês anterior", "Hoje: 01/01/2024 a 31/01/2024"},
        {2, "Guardados", "Guardar...", "Eliminar", "Guardar estado", "Mes anterior", "Hoy: 01/01/2024 a 31/01/2024"},
        {3, "Saved", "Save...", "Delete", "Save statement", "Last month", "Today: 01/01/2024 to 31/01/2024"},
    };
    // When the variable is unset, qgetenv returns an empty array and no picture is written, so a
    // normal run leaves no files behind.
    const QByteArray pictures = qgetenv("QUIRA_SAVED_PICTURES");  // a folder: the pictures go there
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        quira::languageDispatcher().setActiveLanguage(c.language);
        EXPECT_EQ(w->lblSalvos->text(), QString::fromUtf8(c.label));
        EXPECT_EQ(w->B_Salvar->text(), QString::fromUtf8(c.save));
        EXPECT_EQ(w->B_Excluir->text(), QString::fromUtf8(c.remove));
        EXPECT_EQ(w->cbSalvos->accessibleName(), QString::fromUtf8(c.label));
        // The accessible name is the caption without its dots, so "Salvar..." is announced as
        // "Salvar".
        EXPECT_EQ(w->B_Salvar->accessibleName(), QString::fromUtf8(c.save).remove(QStringLiteral("...")));
        EXPECT_EQ(w->B_Excluir->accessibleName(), QString::fromUtf8(c.remove));
        EXPECT_TRUE(w->B_Salvar->isVisible());
        // Qt posts layout changes as events. Without delivering them, the picture would show the
        // new texts in the old sizes.
        QCoreApplication::sendPostedEvents();  // the layouts follow the new texts
        if (!pictures.isEmpty())
            w->grab().save(QStringLiteral("%1/window-%2.png").arg(QString::fromUtf8(pictures)).arg(c.language));
        // Capturing by reference is fine here: the handler runs only inside the click on B_Salvar
        // below, while c and pictures are still in scope.
        Hook hook([&](QWidget& window) {
            auto* dialog = qobject_cast<quira::SaveStatementDialog*>(&window);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(c.dialogTitle));
            dialog->cbPeriodo->setCurrentIndex(dialog->cbPeriodo->findData(QStringLiteral("last-month")));
            EXPECT_EQ(dialog->cbPeriodo->currentText(), QString::fromUtf8(c.lastMonth));
            // Only the words around the dates change with the language; the dates keep
            // day/month/year in all three.
            EXPECT_EQ(dialog->lblDatas->text(), QString::fromUtf8(c.dates));
            EXPECT_FALSE(dialog->edtNome->accessibleName().isEmpty());
            EXPECT_FALSE(dialog->cbPeriodo->accessibleName().isEmpty());
            dialog->edtNome->setEditText(kFechamento);
            if (!pictures.isEmpty()) {
                QCoreApplication::sendPostedEvents();
                dialog->adjustSize();
                dialog->grab().save(QStringLiteral("%1/save-dialog-%2.png").arg(QString::fromUtf8(pictures)).arg(c.language));
            }
            // Nothing is saved, so each language finds the same file and the handler never meets
            // the question about replacing.
            dialog->reject();
        });
        w->B_Salvar->click();
    }
    // Puts the shared language back for whatever runs next in the same process.
    quira::languageDispatcher().setActiveLanguage(1);
}

// statement-print with the saved statements of the test's configuration folder.
struct Outcome {
    // -1 stands for a run without an exit code of its own: not started, timed out or crashed. It
    // differs from both 0 and 2, so such a run fails the status checks.
    int status = -1;
    QString out;
    QString err;
};

// Only the connection is added here. Without --saved-file among the arguments, the program finds
// the file in the configuration folder by itself, as the window does.
Outcome statementPrint(QStringList args)
{
    QProcess p;
    p.start(QStringLiteral(STATEMENT_PRINT), QStringList{"--conninfo", savedtest::database().conninfo()} + args);
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The words of a PDF's text, its print date and time (the moment of generation) left out.
QStringList pdfWords(const QString& file)
{
    QString text = testsupport::programOutput(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    // The pattern needs a time after the date, so the moment of printing is masked while the
    // period's dates, such as 01/01/2024, stay in the text and are compared.
    text.replace(QRegularExpression(QStringLiteral("\\d\\d/\\d\\d/\\d\\d\\d\\d \\d\\d:\\d\\d(:\\d\\d)?")),
                 QStringLiteral("<printed>"));
    // Splitting at runs of white space makes the comparison independent of how pdftotext pads
    // columns and breaks lines.
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

TEST_F(SavedStatements, BatchAndWindowResolveTheSameDatesAndStatement)
{
    store(savedStatement(kFechamento, quira::PeriodKind::LastMonth, closingOptions()));
    quira::StatementOptions week = closingOptions();
    quira::PeriodRule lastDays;
    lastDays.kind = quira::PeriodKind::LastDays;
    // Seven days include the server's own day: 09/02 to 15/02/2024, as the listing below expects,
    // not 08/02.
    lastDays.days = 7;
    store(quira::makeSavedStatement(QStringLiteral("Semana"), lastDays, week));

    // The window, on the server's 15/02/2024: January.
    openWindow();
    const QString windowPdf = out.filePath(QStringLiteral("window.pdf"));
    {
        Hook hook;
        // Names the file that the recorder prints into when the print dialog opens on the click
        // below.
        hook.printFile = [windowPdf] { return windowPdf; };
        choose(kFechamento);
        EXPECT_EQ(w->cxDataInicial->displayText(), QStringLiteral("01/01/2024"));
        EXPECT_EQ(w->cxDataFinal->displayText(), QStringLiteral("31/01/2024"));
        w->B_Imprime->click();
        EXPECT_TRUE(hook.boxes.empty()) << hook.texts().join('\n').toStdString();
        EXPECT_TRUE(hook.errors.isEmpty()) << hook.errors.join('\n').toStdString();
    }

    // The batch command, from the user's file as cron runs it, the name in other capitals.
    const QString batchPdf = out.filePath(QStringLiteral("batch.pdf"));
    // The saved name is passed in capitals and without --saved-file, so this run covers both the
    // search by name and the default place of the file.
    const Outcome printed = statementPrint({"--saved", kFechamento.toUpper(), "--pdf", batchPdf});
    ASSERT_EQ(printed.status, 0) << printed.err.toStdString();
    const Outcome listed = statementPrint({"--list-saved"});
    ASSERT_EQ(listed.status, 0) << listed.err.toStdString();
    // One line per statement, in the order they were saved: name, first day, last day and rule,
    // separated by tabs. The dates are already resolved against the server's date and written as
    // year-month-day.
    EXPECT_EQ(listed.out, kFechamento + QStringLiteral("\t2024-01-01\t2024-01-31\tlast-month\n"
                                                        "Semana\t2024-02-09\t2024-02-15\tlast-days\n"));

    const QStringList windowWords = pdfWords(windowPdf);
    const QStringList batchWords = pdfWords(batchPdf);
    // Two empty lists would compare equal, so the text must be shown to exist before the
    // comparison means anything.
    ASSERT_FALSE(windowWords.isEmpty());
    EXPECT_TRUE(windowWords.contains(QStringLiteral("01/01/2024"))) << windowWords.join(' ').toStdString();
    EXPECT_TRUE(windowWords.contains(QStringLiteral("31/01/2024")));
    // Joined into one string, so that a failure prints both texts whole.
    EXPECT_EQ(windowWords.join(' ').toStdString(), batchWords.join(' ').toStdString());
}

TEST_F(SavedStatements, BatchOptionsReplaceTheSavedOnes)
{
    quira::StatementOptions o = closingOptions();
    // Saved as analytic, so the cases that pass --variant must change the layout, and the ones
    // that don't must keep it.
    o.variante = quira::StatementVariant::Analitico;
    store(savedStatement(kFechamento, quira::PeriodKind::LastMonth, o));
    struct Case {
        const char* name;
        QStringList args;
        int status;
        int rows;             // CSV rows after the header
        // Tells which variant really ran: NUMERO_NOTA_FISCAL is found in the analytic CSV and
        // CODIGO_PRODUTO in the synthetic one.
        const char* column;   // in the header
        const char* error;    // in stderr
    } cases[] = {
        {"as saved: analytic, January", {}, 0, 2, "NUMERO_NOTA_FISCAL", ""},
        {"another variant", {"--variant", "sintetico"}, 0, 2, "CODIGO_PRODUTO", ""},
        {"another period, only returns, synthetic",
         {"--from", "2024-03-01", "--to", "2024-03-31", "--variant", "sintetico"}, 0, 1, "CODIGO_PRODUTO", ""},
        {"conversion replaces the saved currency", {"--convert-to", "2", "--quotation", "5"}, 0, 2, "NUMERO_NOTA_FISCAL", ""},
        {"a typed value is checked as typed", {"--warehouse", "99"}, 2, 0, "", "Almoxarifado de Custo Inválido!"},
        {"a typed bad value", {"--agent", "x"}, 2, 0, "", "--agent needs a code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = out.filePath(QStringLiteral("out.csv"));
        // All cases share one file name. Without removing it, the output of an earlier case would
        // break the check that a refused run writes nothing.
        QFile::remove(file);
        const Outcome o = statementPrint(QStringList{"--saved", kFechamento, "--saved-file", config.savedFile()} + c.args
                                         + QStringList{"--csv", file});
        EXPECT_EQ(o.status, c.status) << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(QString::fromUtf8(c.error))) << o.err.toStdString();
        if (c.status != 0) {
            EXPECT_FALSE(QFile::exists(file));
            continue;
        }
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        // One line more than the rows, for the header: 2 rows make 3 lines. The final line break
        // adds none, because empty parts are skipped.
        ASSERT_EQ(lines.size(), c.rows + 1);
        EXPECT_TRUE(lines[0].split(',').contains(QString::fromLatin1(c.column))) << lines[0].toStdString();
    }
}

TEST_F(SavedStatements, BatchUnknownNameOrBadFileExitsWithTwo)
{
    store(savedStatement(kFechamento, quira::PeriodKind::LastMonth, closingOptions()));
    // This file is well-formed JSON with a version the program does not read, unlike the cut-off
    // text of the window's test, so it is refused for its number and not for its syntax.
    const QString bad = out.filePath(QStringLiteral("bad.json"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"version\": 0, \"statements\": []}");
    }
    // None of the cases may create this file, so it is never removed between them.
    const QString csv = out.filePath(QStringLiteral("out.csv"));
    struct Case {
        const char* name;
        QStringList args;
        const char* error;
    } cases[] = {
        {"unknown name", {"--saved", "Fechamento", "--csv", csv}, "no saved statement named \"Fechamento\""},
        {"bad file", {"--saved", "x", "--saved-file", bad, "--csv", csv}, "versions 1 and 2"},
        {"bad file listed", {"--list-saved", "--saved-file", bad}, "versions 1 and 2"},
        {"no output", {"--saved", kFechamento.toUtf8().constData()}, "exactly one of --pdf, --xlsx, --csv"},
        {"file alone", {"--saved-file", bad, "--from", "2024-01-01", "--to", "2024-01-31", "--warehouse", "1", "--csv", csv},
         "--saved-file needs --saved or --list-saved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = statementPrint(c.args);
        EXPECT_EQ(o.status, 2) << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(QString::fromUtf8(c.error))) << o.err.toStdString();
        // The error is a single line, which keeps a scheduled job's log readable and rules out a
        // second message after the first.
        EXPECT_EQ(o.err.count('\n'), 1) << o.err.toStdString();
        EXPECT_FALSE(QFile::exists(csv));
    }
    // The batch command reads only: the bad file stays where it is.
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("{\"version\": 0, \"statements\": []}"));
    // Here the batch command differs from the window, which keeps a bad file under this name and
    // goes on.
    EXPECT_FALSE(QFile::exists(bad + QStringLiteral(".bak")));
}

// Gives an empty array for a file that can't be opened as well as for an empty one. A test that
// compares two results must first show that one of them has content.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The "Comparar com" choice saved from the window as a rule, loaded back into the group, and
// run from the window and from statement-print --saved as cron runs it: the same options,
// hence the same compare period, quotation day and figures (the comparison query's CSV, byte
// for byte).
TEST_F(SavedStatements, TheComparisonIsSavedAsARuleAndRunsTheSameInWindowAndBatch)
{
    using quira::filters::CompareKind;
    quira::PeriodRule march;
    march.fixedFrom = QStringLiteral("01/03/2024");
    march.fixedTo = QStringLiteral("31/03/2024");
    quira::PeriodRule lastMonth;
    lastMonth.kind = quira::PeriodKind::LastMonth;
    quira::StatementOptions converted = closingOptions();
    converted.moedaModo = quira::CurrencyMode::Converter;
    converted.converterPara = 2;
    // The comparison's quotation day keeps its place in the period: 20/03/2024 in March becomes
    // 20/01/2024 when the comparison runs over January.
    converted.dataCotacaoTexto = QStringLiteral("20/03/2024");
    struct Case {
        const char* name;
        quira::PeriodRule period;
        // Has to agree with the period of the same case, because the dialog's choice decides which
        // rule is saved.
        const char* rule;  // in the save dialog
        quira::StatementOptions options;
        CompareKind kind;
        // Digits only, as keys are pressed; the date field supplies the slashes, so 01012024
        // becomes 01/01/2024.
        const char* typedFrom;  // "Outro período", as typed
        const char* typedTo;
        const char* compareFrom;  // on the server's 15/02/2024
        const char* compareTo;
        const char* compareQuotation;
    } cases[] = {
        {"January against the same month of 2023", lastMonth, "last-month", closingOptions(), CompareKind::PreviousYear,
         "", "", "01/01/2023", "31/01/2023", ""},
        {"January against December", lastMonth, "last-month", closingOptions(), CompareKind::PreviousPeriod, "", "",
         "01/12/2023", "31/12/2023", ""},
        {"March's returns against January's sales", march, "fixed", closingOptions(), CompareKind::Other, "01012024",
         "31012024", "01/01/2024", "31/01/2024", ""},
        {"converted at the day's quotation, moved with the period", march, "fixed", converted, CompareKind::Other,
         "01012024", "31012024", "01/01/2024", "31/01/2024", "20/01/2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        openWindow();
        quira::CompareGroup* g = w->grpComparar;
        {
            Hook hook(fillSaveDialog(name, c.rule));
            w->applySavedStatement(quira::makeSavedStatement(QStringLiteral("setup"), c.period, c.options));
            // The button group uses the enum's values as ids, so the kind finds its button. A real
            // click runs the same handling as a user's, which setting the button from code might
            // not.
            QTest::mouseClick(g->rgComparar->button(int(c.kind)), Qt::LeftButton);
            for (auto [field, text] : {std::pair{g->edtComparacaoInicial, c.typedFrom}, std::pair{g->edtComparacaoFinal, c.typedTo}}) {
                // Only the "Outro período" cases have dates to type; for the other kinds the
                // fields are left alone.
                if (!*text)
                    continue;
                // Whatever date the field already holds is removed first, so the digits fill it
                // from the start.
                field->selectAll();
                QTest::keyClick(field, Qt::Key_Delete);
                QTest::keyClicks(field, QString::fromLatin1(text));
            }
            w->B_Salvar->click();
            EXPECT_TRUE(hook.boxes.empty()) << hook.texts().join('\n').toStdString();
        }
        // Kept as the rule; only another period keeps dates.
        QString problem;
        const QList<quira::SavedStatement> list = quira::SavedStatementStore(config.savedFile()).load(&problem);
        // The result points into the list, so the list must stay alive and unchanged while saved
        // is used.
        const quira::SavedStatement* saved = quira::SavedStatementStore::find(list, name);
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->compare.kind, c.kind);
        // The previous year and the previous period are worked out from the main period at each
        // loading, so storing dates for them would freeze the rule to the day it was saved.
        EXPECT_EQ(saved->compare.otherFrom, c.kind == CompareKind::Other ? QString::fromLatin1(c.compareFrom) : QString());

        // The next day's window: the group as saved, the options resolved on the period.
        openWindow();
        // openWindow() deleted the window that the old pointer belonged to.
        g = w->grpComparar;
        // Another choice is made beforehand, so for the other kinds the checks below pass only if
        // loading really changes the group.
        QTest::mouseClick(g->rgComparar->button(int(CompareKind::PreviousYear)), Qt::LeftButton);
        Hook hook;
        choose(name);
        EXPECT_TRUE(hook.boxes.empty()) << hook.texts().join('\n').toStdString();
        EXPECT_TRUE(g->rgComparar->button(int(c.kind))->isChecked());
        const quira::StatementOptions o = w->statementOptions();
        EXPECT_EQ(o.comparacaoInicialTexto.toStdString(), c.compareFrom);
        EXPECT_EQ(o.comparacaoFinalTexto.toStdString(), c.compareTo);
        EXPECT_EQ(o.dataCotacaoComparacaoTexto.toStdString(), c.compareQuotation);
        // The label repeats the resolved period, so the user sees the dates a rule stands for
        // before running it.
        EXPECT_EQ(g->lblComparacao->text(), QStringLiteral("%1 a %2").arg(QString::fromLatin1(c.compareFrom),
                                                                          QString::fromLatin1(c.compareTo)));

        // The run the report buttons start, written as statement-print writes it.
        quira::StatementQuerySet queries;
        quira::StatementRunNotices notices;
        const quira::StatementRunResult r = quira::prepareStatementRun(o, queries, notices);
        ASSERT_EQ(r.status, quira::StatementRunStatus::Ready) << r.message.text.toStdString();
        ASSERT_FALSE(r.comparisonQuery.isEmpty());
        const QString windowCsv = out.filePath(QStringLiteral("window.csv"));
        db::Query& comparison = queries.byName(r.comparisonQuery);
        // The percent change columns are handed over separately because they are not part of the
        // query, and their texts follow the current language. Without them, this file could not
        // match the batch one.
        quira::writeCsvFile(comparison, windowCsv,
                            quira::percentChangeColumns(comparison, quira::languageDispatcher().textLanguage()));

        const QString batchCsv = out.filePath(QStringLiteral("batch.csv"));
        // Removes the file of the previous case, so the bytes read below can only come from this
        // run.
        QFile::remove(batchCsv);
        const Outcome printed = statementPrint({"--saved", name, "--csv", batchCsv});
        ASSERT_EQ(printed.status, 0) << printed.err.toStdString();
        const QByteArray batch = fileBytes(batchCsv);
        // This column shows that the comparison query was written and not the plain one. It also
        // rules out that the equality below holds between two empty files.
        EXPECT_TRUE(batch.contains("P_DATA_INICIAL_COMPARACAO"));
        EXPECT_EQ(QString::fromUtf8(batch).toStdString(), QString::fromUtf8(fileBytes(windowCsv)).toStdString());
    }

    // The analytic variant typed over a comparing statement is refused; "--compare none"
    // drops the comparison.
    const QString csv = out.filePath(QStringLiteral("analitico.csv"));
    QFile::remove(csv);
    // Uses the entry that the first pass of the loop saved, so this part depends on the loop
    // having run.
    const Outcome refused = statementPrint({"--saved", cases[0].name, "--variant", "analitico", "--csv", csv});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("the analytic variant does not compare"))) << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(csv));
    const Outcome plain =
        statementPrint({"--saved", cases[0].name, "--variant", "analitico", "--compare", "none", "--csv", csv});
    EXPECT_EQ(plain.status, 0) << plain.err.toStdString();
    // With the comparison dropped, the run is an ordinary analytic one, recognised by its invoice
    // column.
    EXPECT_TRUE(fileBytes(csv).contains("NUMERO_NOTA_FISCAL"));

    // An entry without a comparison (as every older file's) loads as "Nenhum".
    store(savedStatement(QStringLiteral("Sem comparação"), quira::PeriodKind::LastMonth, closingOptions()));
    openWindow();
    // The group starts with a comparison chosen, so loading an entry without one has to reset it.
    // Otherwise the earlier choice would silently stay in the next run.
    QTest::mouseClick(w->grpComparar->rgComparar->button(int(CompareKind::PreviousYear)), Qt::LeftButton);
    choose(QStringLiteral("Sem comparação"));
    EXPECT_TRUE(w->grpComparar->rgComparar->button(int(CompareKind::None))->isChecked());
    EXPECT_TRUE(w->statementOptions().comparacaoInicialTexto.isEmpty());
}

}  // namespace
