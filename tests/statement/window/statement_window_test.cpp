// The statement window driven as a person does: typing, Tab, F3, the search buttons and the
// report buttons, on a scratch database with the demo's master data and a few hundred billed
// items. Message boxes and search dialogs are answered through the modal-window test hook.
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

#include "data/lookups.h"
#include "db/database.h"
#include "db/query.h"
#include "dialog_recorder.h"
#include "frozen_clocks.h"
#include "forms/base/dialogs.h"
#include "core/language.h"
#include "forms/base/numedit.h"
#include "core/guard.h"
#include "search/pesquisa_global5.h"
#include "search/pesquisa_global5_report.h"
#include "search/search_bar.h"
#include "statement/window/compare_group.h"
#include "statement/window/date_field.h"
#include "statement/window/statement_window.h"
#include "test_database.h"

// GoogleTest finds this overload by argument-dependent lookup and uses it to print a QString in a
// failed check. The quotes make an empty string or trailing blanks visible, which matters here
// because many checks compare a label with "".
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
// A list prints as its elements joined with " | ", so a failed comparison of grid rows or messages
// reads on one line. An empty list prints nothing at all.
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << list.join(QStringLiteral(" | ")).toStdString(); }

namespace {

using Window = TF_RDemonstrativoResultadoVendaFaturamento;

// The demo's master data plus 300 billed items (orders and their items), and a table that
// hostile input must not reach.
class DemoDatabase {
public:
    // The order of the steps matters: the scratch database exists first, the script fills it, and
    // the connection opens before set_empresa, because the queries in this file name no database
    // and need the open one. If a step throws, the static in demo() stays unbuilt and the next
    // test's call tries again from the start.
    DemoDatabase() : conninfo(testsupport::scratchDatabase())
    {
        QProcess load;
        load.start(testsupport::sourceRoot() + QStringLiteral("/scripts/load-demo-data"),
                   {QStringLiteral("--conninfo"), conninfo, QStringLiteral("--items"), QStringLiteral("300")});
        // waitForFinished gives up after two minutes and also returns false when the script could
        // not start, so the exit code is read just for a script that ended. The script's error
        // output goes into the exception, because the test log would otherwise show no cause.
        if (!load.waitForFinished(120000) || load.exitCode() != 0)
            throw std::runtime_error("load-demo-data failed: " + load.readAllStandardError().toStdString());
        // One row in a table that no other statement of these tests writes to:
        // HostileMemoLinesChangeNoStatement counts it at the end. Its hostile text says DROP TABLE
        // x without a schema, so the table sits in public.
        testsupport::execSql(conninfo, QStringLiteral("CREATE TABLE public.x (n integer); INSERT INTO public.x VALUES (1);"));
        base.setParams({QStringLiteral("SERVER NAME=") + conninfo});
        base.open();
        // Makes company 1 the session's current company, as the tests expect of a new window:
        // ShowsTheDefaults looks for "1" in the company memo.
        exec(QStringLiteral("SELECT pkg_quira.set_empresa(1)"));
    }

    QString conninfo;
    db::Database base{QStringLiteral("Data_Base")};

    // Returns the first column of the result as text, one entry per row, and an empty list when no
    // row matches. Callers that want a single value take .value(0), which gives an empty string
    // instead of failing on an empty list, and turn counts into numbers with toInt().
    static QStringList column(const QString& sql)
    {
        db::Query q;
        q.setSql(sql);
        q.open();
        QStringList values;
        for (q.first(); !q.eof(); q.next())
            values << q.field(0).asString();
        return values;
    }
    // Goes through open(), unlike FrozenServerClock::run. It is given a SELECT called for its
    // effect (set_empresa) as well as an INSERT. What it writes outside a FrozenServerClock is not
    // rolled back by this fixture, so later tests see it.
    static void exec(const QString& sql)
    {
        db::Query q;
        q.setSql(sql);
        q.open();
    }
};

DemoDatabase& demo()
{
    // Built on the first call and then shared by the tests of this process, since loading the data
    // is slow. Tests therefore share one session and one set of rows: a change that must not reach
    // the next test belongs inside a FrozenServerClock, whose end rolls it back.
    static DemoDatabase d;
    return d;
}

// Records boxes (answered OK) and failures; runs `act` on each modal window shown.
struct Hook : testsupport::DialogRecorder {
    // Without `act` the recorder gets an empty handler. With it, each window is cast to QDialog
    // unchecked, so the actions suit dialogs alone. The action usually captures the test's locals
    // by reference; declare those before the hook so that they outlive it.
    explicit Hook(std::function<void(QDialog&)> act = {})
        : DialogRecorder(act ? WindowHandler([act](QWidget& window) { act(static_cast<QDialog&>(window)); })
                             : WindowHandler())
    {
    }
};

// Throws instead of returning null, so a misspelled name in one of the case tables fails that test
// with the name in the message rather than crashing on a null pointer. The type is part of the
// search: a control of that name but another class counts as missing.
template <class W>
W* child(QObject& parent, const QString& name)
{
    W* w = parent.findChild<W*>(name);
    if (!w)
        throw std::runtime_error("no control " + name.toStdString());
    return w;
}

// The texts of a column of a search dialog's grid, in display order.
QStringList gridColumn(QDialog& dialog, int column)
{
    // Takes the first table view found in the dialog and reads the display text through its model.
    // The strings are copies, so a test can compare them after the dialog has closed.
    auto* grid = dialog.findChild<QTableView*>();
    QStringList values;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        values << grid->model()->index(row, column).data().toString();
    return values;
}

QStringList gridTitles(QDialog& dialog)
{
    auto* grid = dialog.findChild<QTableView*>();
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

// Puts the grid cursor on the row whose column holds `value` and confirms.
void choose(QDialog& dialog, int column, const QString& value)
{
    // Scans from the top and stops at the first row whose displayed text equals `value`. The
    // comparison is on text, so "5" does not match "05".
    auto* grid = dialog.findChild<QTableView*>();
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        if (grid->model()->index(row, column).data().toString() == value) {
            grid->setCurrentIndex(grid->model()->index(row, column));
            // OK takes the row under the grid cursor, hence the index is set just before. The
            // return follows at once: the click may close the dialog, and the loop must not go on
            // reading its grid.
            child<QToolButton>(dialog, QStringLiteral("B_OK"))->click();
            return;
        }
    ADD_FAILURE() << "no row " << value.toStdString();
    // With no such row the dialog still has to end. It is modal, so leaving it open would block
    // the click that showed it and hang the test instead of failing it.
    dialog.reject();
}

// While it lives, the server's clock reads kServerNow on Data_Base's session: a transaction
// that the end rolls back, with whatever the test wrote in it. The window and the test then
// read one date, however long the test takes and whenever it runs.
class FrozenServerClock {
public:
    // Several tests carry this day as literals: "10/03/2026" in the expected date fields and
    // '2026-03-10' in the quotation's SQL. Changing it means changing those as well.
    static inline const QDateTime kServerNow{QDate(2026, 3, 10), QTime(12, 0)};
    // The session's clock is changed by statements sent through run(), so it must exist before a
    // window is built: tests declare the clock first and then call open(), because SetUp's window
    // was created under the real date.
    FrozenServerClock() { testsupport::freezeServerClock(run, kServerNow); }
    ~FrozenServerClock() { run(QStringLiteral("rollback")); }
    // A copy would issue a second rollback when destroyed, ending the transaction while the
    // original still counts on it.
    FrozenServerClock(const FrozenServerClock&) = delete;
    FrozenServerClock& operator=(const FrozenServerClock&) = delete;

    // Public so that a test can add rows inside the frozen transaction, as the currency test does
    // with its quotation. Such rows disappear with the rollback in the destructor.
    static void run(const QString& sql)
    {
        db::Query q;
        q.setSql(sql);
        q.execSql();
    }
};

class StatementWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        demo();
        // Set before the window is created, and again for each test: the expected messages are
        // those of language 1, and a language test that stops early at an ASSERT skips its own
        // reset.
        quira::languageDispatcher().setActiveLanguage(1);
        open();
    }
    void TearDown() override { delete w; }

    // A new window (after the server's clock was frozen, say).
    void open()
    {
        // On the first call w is null and the delete does nothing; later calls replace the window.
        // Pointers to controls of the old window dangle from here on, so tests fetch them after
        // open().
        delete w;
        w = quira::createForm<Window>();
        w->show();
        QApplication::setActiveWindow(w);
        // Focus rules run on real focus changes, which need an active window. A failed ASSERT in a
        // helper returns from the helper alone: the test that called it goes on, with the failure
        // recorded.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }

    // Focuses the field, types the text over what it holds, and leaves with Tab.
    void typeAndLeave(QWidget* field, const QString& text)
    {
        type(field, text);
        // Tab moves the focus and so triggers the field's exit rule. The events are processed
        // afterwards so that a focus change still queued has landed before the test asks where the
        // focus is. When a rule sends the focus back, focused() is the same field again.
        QTest::keyClick(field, Qt::Key_Tab);
        QCoreApplication::processEvents();
    }

    // Focuses the field and types the text over what it holds; the focus stays there.
    void type(QWidget* field, const QString& text)
    {
        // A search dialog shown through the hook may have taken the activation.
        activate();
        // Taking the focus from the previous field runs that field's exit rule, boxes included. A
        // test that typed a value with type() thus sees its rule fire at the next type() on
        // another field.
        field->setFocus();
        QCoreApplication::processEvents();
        // A memo gets its text in one insertion, line breaks included, so "03\n07" becomes two
        // lines. Delete clears it beforehand through the keyboard, and with an empty text that is
        // the whole edit.
        if (auto* memo = qobject_cast<QPlainTextEdit*>(field)) {
            memo->selectAll();
            QTest::keyClick(memo, Qt::Key_Delete);
            if (!text.isEmpty())
                memo->insertPlainText(text);
        } else if (auto* edit = qobject_cast<QLineEdit*>(field)) {
            // Line edits are typed key by key, so the field's mask and validator see what a
            // person's keys would give them. Dates are passed as bare digits: "01032026" becomes
            // 01/03/2026 in the masked field. A widget that is neither memo nor line edit just
            // receives the focus.
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, text);
        }
    }

    QWidget* focused() const { return QApplication::focusWidget(); }

    // March 2026 typed as the period and the "Comparar com" item clicked.
    quira::CompareGroup* chooseCompareWithMarch2026(int choice)
    {
        // The period comes first because the comparison is derived from it. The items by index are
        // 0 none, 1 the previous period, 2 the same period a year earlier and 3 a typed period.
        // With 1, March 2026 compares with 01/02/2026 to 28/02/2026.
        type(w->cxDataInicial, QStringLiteral("01032026"));
        type(w->cxDataFinal, QStringLiteral("31032026"));
        QTest::mouseClick(w->grpComparar->rgComparar->button(choice), Qt::LeftButton);
        return w->grpComparar;
    }

    void activate()
    {
        // Activations of the dialogs hidden meanwhile arrive queued: let them pass first.
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        QCoreApplication::processEvents();
        // Checked again after the last round of events, because a late activation from a closed
        // dialog could take the focus away, and the keys typed next would then miss the field.
        ASSERT_EQ(QApplication::activeWindow(), w);
    }

    // Owned by the fixture: open() deletes and replaces it, and TearDown deletes the last one.
    Window* w = nullptr;
};

TEST_F(StatementWindowTest, ShowsTheDefaults)
{
    FrozenServerClock clock;
    Hook hook;
    // SetUp's window has already read the real date, so a second one is opened under the frozen
    // clock. From it the two period fields start on 10/03/2026.
    open();
    EXPECT_EQ(w->dbeEmpresa->toPlainText(), "1");
    EXPECT_EQ(w->lblEmpresa->text(), "");
    EXPECT_EQ(w->cxDataInicial->displayText(), "10/03/2026");
    EXPECT_EQ(w->cxDataFinal->displayText(), "10/03/2026");
    EXPECT_EQ(w->dbeMemoLinhaProdutos->toPlainText(), "0");
    EXPECT_EQ(w->dbeTabelaPreco->toPlainText(), "0");
    EXPECT_EQ(w->lblLinha->text(), "<Todas>");
    EXPECT_EQ(w->vLinhaProdutos, "0");
    // Item 1 is the synthetic statement; 0 is the analytic one and 3 the summary alone, as the
    // options test reads item 3 back as SomenteResumo.
    EXPECT_EQ(Window::itemIndex(w->rdgTipoRel), 1);
    EXPECT_EQ(Window::itemIndex(w->rdjVendas), 0);
    EXPECT_EQ(Window::itemIndex(w->rgMoeda), 0);
    EXPECT_TRUE(w->ckbQuebraMotivoDevolucao->isChecked());
    EXPECT_FALSE(w->CkBExibiTabelaPreco->isChecked());
    EXPECT_FALSE(w->ckbGraficos->isChecked());
    EXPECT_EQ(w->nomenclaturaRegistroExterior, "CNPJ");
    // Filter mode with the national currency (the real) and its description.
    EXPECT_EQ(w->edtFiltrarMoeda->Value(), 1);
    EXPECT_EQ(w->txtFiltrarMoeda->text(), "Real");
    // In filter mode the conversion panel is hidden, its currency field is read-only with its
    // button disabled, and the window is lower than kClientHeight.
    // CurrencyModeSwitchesPanelHeightAndFields checks the reverse state.
    EXPECT_FALSE(w->panel_2B->isVisible());
    EXPECT_TRUE(w->edtConverterPara->isReadOnly());
    EXPECT_FALSE(w->btnConverterPara->isEnabled());
    EXPECT_EQ(w->width(), Window::kClientWidth);
    EXPECT_LT(w->height(), Window::kClientHeight);
    for (const char* name : {"lblAgente", "txtMatriz", "lblCliente", "Label13", "lblProduto", "lblRegiaoVendas",
                             "lblTipoCliente"})
        EXPECT_EQ(child<QLabel>(*w, name)->text(), "<Todos>") << name;
    EXPECT_EQ(w->lblCategoriaPedido->text(), "<Todas>");
    EXPECT_EQ(w->lblAlmoxarifado->text(), "");
    EXPECT_TRUE(hook.boxes.empty());
}

TEST_F(StatementWindowTest, WarehouseZeroKeepsTheFocusAndStopsTheReportButtons)
{
    Hook hook;
    int runs = 0;
    // Replaces the report run with a counter, so a click that passes the window's rules is seen
    // without a report being generated.
    w->EventoVisualizaFilho = [&](QObject*) { ++runs; };
    // Zero is refused here, not just reported: the focus stays, and each further attempt to leave
    // or run brings another box. The count goes 1 for Tab, 2 for the preview button and 3 for the
    // agent search, then stays at 3 once warehouse 2 is accepted.
    typeAndLeave(w->dbeAlmoxarifado, "0");
    ASSERT_EQ(hook.boxes.size(), 1u);
    EXPECT_EQ(hook.boxes[0].text, "Informe o Almoxarifado de Custo!");
    EXPECT_EQ(hook.boxes[0].caption, "Atenção");
    EXPECT_EQ(hook.boxes[0].icon, quira::MessageIcon::Warning);
    EXPECT_EQ(focused(), w->dbeAlmoxarifado);

    w->B_Visualiza->click();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(hook.boxes.size(), 2u);
    EXPECT_EQ(focused(), w->dbeAlmoxarifado);

    // A search button elsewhere moves the focus first: the rule refuses, no dialog opens.
    w->B_Agente->click();
    // `windows` counts dialogs shown, apart from message boxes. Zero means that the search was
    // stopped before its dialog, not opened and closed.
    EXPECT_EQ(hook.windows, 0);
    EXPECT_EQ(hook.boxes.size(), 3u);
    EXPECT_EQ(focused(), w->dbeAlmoxarifado);

    // A valid code ends the refusal: the name appears, the focus moves on, and the next click
    // reaches the run exactly once.
    typeAndLeave(w->dbeAlmoxarifado, "2");
    EXPECT_EQ(w->lblAlmoxarifado->text(), "Câmara Fria 1");
    EXPECT_NE(focused(), w->dbeAlmoxarifado);
    w->B_Visualiza->click();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(hook.boxes.size(), 3u);
}

TEST_F(StatementWindowTest, UnknownCodesAreReportedOnceAndKeptAndKnownOnesNamed)
{
    struct Case {
        const char* field;
        const char* label;
        const char* unknown;
        const char* message;
        const char* known;
        const char* name;
    } cases[] = {
        {"dbeAgente", "lblAgente", "999", "O agente informado não foi encontrado!", "0", "<Todos>"},
        {"dbeCliente", "lblCliente", "99999", "O cliente informado não foi encontrado!", "0", "<Todos>"},
        {"dbePedido", "Label13", "987654", "O pedido informado não foi encontrado!", "0", "<Todos>"},
        {"dbeProduto", "lblProduto", "77", "O produto informado não foi encontrado!", "0", "<Todos>"},
        {"dbeAlmoxarifado", "lblAlmoxarifado", "99", "O almoxarifrado de custo informado não foi encontrado!", "6",
         "Depósito Antigo (desativado)"},
    };
    // Each round types an unknown code, which gives one box, an empty label, the value kept and
    // the focus back, and then a known one, which adds no box. The hook is new in each round, so
    // the count starts from zero. The warehouse returns to 6 rather than 0, because zero is
    // refused there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        auto* field = child<TNumEdit>(*w, c.field);
        auto* label = child<QLabel>(*w, c.label);
        Hook hook;
        typeAndLeave(field, c.unknown);
        ASSERT_EQ(hook.boxes.size(), 1u);
        EXPECT_EQ(hook.boxes[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(hook.boxes[0].caption, w->windowTitle());
        EXPECT_EQ(hook.boxes[0].icon, quira::MessageIcon::Information);
        EXPECT_EQ(label->text(), "");
        // The code stays as typed, unlike the region, order category and customer type fields,
        // which fall back to 0.
        EXPECT_EQ(field->Value(), QString::fromLatin1(c.unknown).toDouble());
        EXPECT_EQ(focused(), field);
        typeAndLeave(field, c.known);
        EXPECT_EQ(label->text(), QString::fromUtf8(c.name));
        EXPECT_NE(focused(), field);
        EXPECT_EQ(hook.boxes.size(), 1u);
    }
    // Known codes show their names.
    Hook hook;
    typeAndLeave(w->dbeAgente, "3");
    // The expected name is read from the database instead of written here, so the check does not
    // depend on the wording of the demo data.
    EXPECT_EQ(w->lblAgente->text(), DemoDatabase::column("SELECT razao_social FROM quira_fin.representante "
                                                         "WHERE codigo_representante = 3")
                                        .value(0));
    // The smallest order number present, asked of the database because the test does not fix the
    // demo's numbering. A known order is named in lblPedido, while the zero case above reads
    // Label13.
    const QString pedido = DemoDatabase::column("SELECT min(sequencial_pedido) FROM quira_ven.pedido").value(0);
    typeAndLeave(w->dbePedido, pedido);
    EXPECT_EQ(w->lblPedido->text(), pedido);
    EXPECT_TRUE(hook.boxes.empty());
}

TEST_F(StatementWindowTest, UnknownRegionCategoryOrCustomerTypeIsResetToZero)
{
    struct Case {
        const char* field;
        const char* label;
        const char* message;
        const char* all;
        const char* known;
        const char* name;
    } cases[] = {
        {"edtRegiaoVendas", "lblRegiaoVendas", "Região de Venda não Encontrada!", "<Todas>", "3", "Sul"},
        {"edtCategoriaPedido", "lblCategoriaPedido", "Categoria Pedido não Encontrada!", "<Todas>", "4",
         "Transferência entre Filiais"},
        {"edtTipoCliente", "lblTipoCliente", "Tipo de Cliente não Encontrado!", "<Todos>", "20", "Atacado"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        auto* field = child<TNumEdit>(*w, c.field);
        auto* label = child<QLabel>(*w, c.label);
        Hook hook;
        // A known code goes in first, so that the later return to 0 and to the "all" text is a
        // visible change and not the starting state.
        typeAndLeave(field, c.known);
        EXPECT_EQ(label->text(), QString::fromUtf8(c.name));
        typeAndLeave(field, "4321");
        ASSERT_EQ(hook.boxes.size(), 1u);
        EXPECT_EQ(hook.boxes[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(hook.boxes[0].icon, quira::MessageIcon::Warning);
        EXPECT_EQ(field->Value(), 0);
        EXPECT_EQ(label->text(), QString::fromUtf8(c.all));
        EXPECT_EQ(focused(), field);
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_NE(focused(), field);
    }
    // The customer type's key follows its code, and goes back to 0 with it.
    Hook hook;
    // The user types the code while the options carry the key of its row: code 30 gives key 3.
    // Code 31 is unknown, so the key must drop to 0 together with the field; a key left at 3 would
    // filter by a type that is no longer shown.
    typeAndLeave(w->edtTipoCliente, "30");
    EXPECT_EQ(w->vSequencialTipoCliente, 3);
    EXPECT_EQ(w->statementOptions().vSequencialTipoCliente, 3);
    typeAndLeave(w->edtTipoCliente, "31");
    EXPECT_EQ(w->vSequencialTipoCliente, 0);
}

TEST_F(StatementWindowTest, EmptiedMemosGoBackToZero)
{
    Hook hook;
    // Blank lines are dropped and the others trimmed before joining: "03", "", "  07 ", "" gives
    // "03, 07". The label is empty because a list has no single name.
    typeAndLeave(w->dbeMemoLinhaProdutos, "03\n\n  07 \n");
    EXPECT_EQ(w->lblLinha->text(), "");
    EXPECT_EQ(w->vLinhaProdutos, "03, 07");
    typeAndLeave(w->dbeMemoLinhaProdutos, "");
    EXPECT_EQ(w->dbeMemoLinhaProdutos->toPlainText(), "0");
    EXPECT_EQ(w->lblLinha->text(), "<Todas>");
    EXPECT_EQ(w->vLinhaProdutos, "0");
    typeAndLeave(w->dbeTabelaPreco, "  \n ");
    EXPECT_EQ(w->dbeTabelaPreco->toPlainText(), "0");
    EXPECT_EQ(w->Lbl_TabelaPreco->text(), "<Todas>");
    typeAndLeave(w->dbeEmpresa, "");
    EXPECT_EQ(w->dbeEmpresa->toPlainText(), "");
    EXPECT_EQ(w->lblEmpresa->text(), "<Todos>");
    EXPECT_TRUE(hook.boxes.empty());
}

TEST_F(StatementWindowTest, LineAndPriceTableLookupsHideWhatTheMemoLists)
{
    QStringList codes;
    // One handler serves both openings of the line lookup. It notes the codes offered and then
    // picks 05, so `codes` holds the list of the latest opening.
    Hook hook([&](QDialog& d) {
        codes = gridColumn(d, 0);
        choose(d, 0, "05");
    });
    typeAndLeave(w->dbeMemoLinhaProdutos, "03\n07");
    w->B_Linha->click();
    // Ten lines less the listed 03 and 07 leave eight. The chosen 05 is appended below the
    // existing lines, keeping the order in which they were entered, and vLinhaProdutos follows it.
    EXPECT_EQ(codes, (QStringList{"01", "02", "04", "05", "06", "08", "09", "10"}));
    EXPECT_EQ(w->dbeMemoLinhaProdutos->toPlainText(), "03\n07\n05");
    EXPECT_EQ(w->vLinhaProdutos, "03, 07, 05");
    EXPECT_EQ(focused(), w->dbeMemoLinhaProdutos);

    // "0" alone is no code: the lookup hides nothing and the choice replaces it.
    typeAndLeave(w->dbeMemoLinhaProdutos, "");
    w->B_Linha->click();
    EXPECT_EQ(codes.size(), 10);
    EXPECT_EQ(w->dbeMemoLinhaProdutos->toPlainText(), "05");

    QStringList numbers;
    QStringList descriptions;
    Hook tables([&](QDialog& d) {
        descriptions = gridColumn(d, 0);
        // This dialog has the description in column 0 and the number in column 1, so the choice is
        // made by column 1.
        numbers = gridColumn(d, 1);
        choose(d, 1, "6");
    });
    typeAndLeave(w->dbeTabelaPreco, "1\n4");
    w->Btn_TabelaPreco->click();
    // Sorted because the numbers come in the grid's display order, which is not under test. Of the
    // seven tables offered to an empty list, 1 and 4 are hidden, which leaves five.
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{"2", "3", "5", "6", "7"}));
    EXPECT_FALSE(descriptions.join(" ").contains("cancelada"));
    EXPECT_EQ(w->dbeTabelaPreco->toPlainText(), "1\n4\n6");
    EXPECT_EQ(w->Lbl_TabelaPreco->text(), "");
    EXPECT_TRUE(tables.errors.empty());
}

TEST_F(StatementWindowTest, HeadOfficeLimitsTheCustomerLookupToItsBranches)
{
    // The head office's number and name are looked up for customer 5, so the checks below compare
    // the window with the database and not with copied literals.
    const QString cnpj = DemoDatabase::column("SELECT cgc_matriz FROM quira_fin.cliente WHERE codigo_cliente = 5").value(0);
    const QString nome = DemoDatabase::column("SELECT e.nome FROM quira_fin.cliente c JOIN quira_ven.entidade e "
                                              "USING (id_entidade) WHERE c.codigo_cliente = 5")
                             .value(0);
    QStringList offered;
    QStringList titles;
    // Shared by both buttons: customer 5 is a head office, so it is chosen where it is offered.
    // The lookup limited to its branches does not contain 5 and is merely read and rejected.
    Hook hook([&](QDialog& d) {
        offered = gridColumn(d, 0);
        titles = gridTitles(d);
        if (offered.contains("5"))
            choose(d, 0, "5");
        else
            d.reject();
    });
    typeAndLeave(w->dbeCliente, "300");
    w->btnMatriz->click();
    EXPECT_EQ(titles, (QStringList{"Código", "Matriz", "CNPJ"}));
    // A head office is a customer whose own number equals its cgc_matriz, so this count is the
    // expected length of the unfiltered head-office lookup.
    EXPECT_EQ(offered.size(), DemoDatabase::column("SELECT count(*) FROM quira_fin.cliente WHERE cgc = cgc_matriz")
                                  .value(0)
                                  .toInt());
    EXPECT_EQ(w->dbeCliente->Value(), 0);
    EXPECT_EQ(w->lblCliente->text(), "< Todos >");
    EXPECT_EQ(w->edtMatriz->Value(), 5);
    EXPECT_EQ(w->cnpjMatriz, cnpj);
    EXPECT_EQ(w->txtMatriz->text(), nome);
    EXPECT_EQ(w->statementOptions().cnpjMatriz, cnpj);
    EXPECT_EQ(w->statementOptions().txtMatriz, nome);

    w->B_Cliente->click();
    offered.sort();
    // The codes are sorted as text, which is why 65 comes last. These four are the branches of
    // customer 5, and the head office itself is not among them.
    EXPECT_EQ(offered, (QStringList{"125", "185", "245", "65"}));
    EXPECT_EQ(titles, (QStringList{"Código", "Razão Social", "Nome Fantasia", "CNPJ"}));

    // A branch is no head office.
    typeAndLeave(w->edtMatriz, "65");
    ASSERT_EQ(hook.boxes.size(), 1u);
    EXPECT_EQ(hook.boxes[0].text, "Este \"CNPJ\" não pertence a uma matriz!");
    EXPECT_EQ(w->edtMatriz->Value(), 0);
    EXPECT_EQ(w->cnpjMatriz, "");
    EXPECT_EQ(w->txtMatriz->text(), "");
    EXPECT_EQ(focused(), w->edtMatriz);

    typeAndLeave(w->edtMatriz, "5");
    EXPECT_EQ(w->cnpjMatriz, cnpj);
    typeAndLeave(w->edtMatriz, "0");
    EXPECT_EQ(w->cnpjMatriz, "");
    EXPECT_EQ(w->txtMatriz->text(), "<Todos>");
    w->B_Cliente->click();
    // With no head office the customer lookup is unrestricted again, so its size is the number of
    // distinct customers. The list then contains 5, and the handler chooses it.
    EXPECT_EQ(offered.size(), DemoDatabase::column("SELECT count(DISTINCT codigo_cliente) FROM quira_fin.cliente")
                                  .value(0)
                                  .toInt());
}

// A value that is reported and kept puts the focus back once per exit, and a report button's
// click, which takes the focus off the field, goes on to the run with the value as typed.
TEST_F(StatementWindowTest, AReportedValueLetsTheReportClickGoOn)
{
    struct Case {
        const char* field;
        const char* unknown;
        const char* message;
        const char* restore;
    } cases[] = {
        {"dbeAgente", "999", "O agente informado não foi encontrado!", "0"},
        {"dbeCliente", "99999", "O cliente informado não foi encontrado!", "0"},
        {"dbePedido", "987654", "O pedido informado não foi encontrado!", "0"},
        {"dbeProduto", "77", "O produto informado não foi encontrado!", "0"},
        {"dbeAlmoxarifado", "99", "O almoxarifrado de custo informado não foi encontrado!", "2"},
        {"edtFiltrarMoeda", "999", "ATENÇÃO! Moeda não localizada. Por favor verifique.", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        auto* field = child<TNumEdit>(*w, c.field);
        Hook hook;
        int runs = 0;
        double typed = -1;
        // Reads the field at the moment of the run, which shows that the value reaches the report
        // as typed. The start value of -1 tells a run that never happened from one that saw 0.
        w->EventoVisualizaFilho = [&](QObject*) {
            ++runs;
            typed = field->Value();
        };
        // Boxes per round: one on Tab, which puts the focus back, and one on the report click,
        // which takes the focus off the field again. The run follows that second box; the next
        // click adds none, since the field no longer has the focus to lose.
        typeAndLeave(field, c.unknown);
        EXPECT_EQ(hook.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(focused(), field);

        w->B_Visualiza->click();
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(typed, QString::fromLatin1(c.unknown).toDouble());
        EXPECT_EQ(hook.texts(), (QStringList{QString::fromUtf8(c.message), QString::fromUtf8(c.message)}));

        // Not focused any more: the next click runs without a message.
        w->B_Visualiza->click();
        EXPECT_EQ(runs, 2);
        EXPECT_EQ(hook.boxes.size(), 2u);
        // Restores a value that the rule accepts, so that the next round's field does not start
        // with a box from this one. The warehouse needs 2 and the currency 1, where zero serves
        // the others.
        typeAndLeave(field, c.restore);
        EXPECT_EQ(hook.boxes.size(), 2u);
    }
}

// A search button moves the focus first: the field left behind runs its rule, and the lookup
// reads what that rule kept.
TEST_F(StatementWindowTest, LookupsReadTheFiltersAfterTheFieldIsLeft)
{
    QStringList offered;
    Hook hook([&](QDialog& d) {
        offered = gridColumn(d, 0);
        d.reject();
    });
    // type() and not typeAndLeave(): the rule has not run yet when the button is clicked. The
    // lookup can list the branches of 5 only if the click first takes the focus away and the rule
    // sets the head office's number.
    type(w->edtMatriz, "5");
    w->B_Cliente->click();
    offered.sort();
    EXPECT_EQ(offered, DemoDatabase::column("SELECT codigo_cliente::text FROM quira_fin.cliente WHERE cgc <> cgc_matriz "
                                            "AND cgc_matriz = (SELECT cgc FROM quira_fin.cliente WHERE codigo_cliente = 5) "
                                            "ORDER BY 1"));
    // Two empty lists would compare equal, so the expected list must hold something for the check
    // above to mean anything. The product list below gets the same guard.
    EXPECT_FALSE(offered.isEmpty());

    type(w->dbeMemoLinhaProdutos, "03");
    w->B_Produto->click();
    offered.sort();
    const QStringList ofLine = DemoDatabase::column(
        "SELECT p.codigo_produto FROM quira_ven.produto p JOIN quira_ven.linha l USING (sequencial_linha) "
        "WHERE l.codigo_linha = '03' AND EXISTS (SELECT 1 FROM quira_ven.item_pedido i "
        "WHERE i.codigo_produto = p.codigo_produto) ORDER BY 1");
    EXPECT_EQ(offered, ofLine);
    EXPECT_FALSE(ofLine.isEmpty());
    EXPECT_EQ(w->vLinhaProdutos, "03");
    EXPECT_TRUE(hook.boxes.empty());
    EXPECT_TRUE(hook.errors.empty());
}

// The window and statement-print show the same messages for the same typed values; a value
// the window refuses (keeping the focus) stops the command.
TEST_F(StatementWindowTest, TheWindowAndStatementPrintShowTheSameMessages)
{
    struct Case {
        const char* field;
        const char* option;
        const char* typed;
        const char* restore;
        // What both sides must show for the typed value, in order; empty when the value is
        // accepted. `refused` marks the values that keep the focus in the window and end the
        // command.
        std::vector<const char*> messages;
        bool refused;
    } cases[] = {
        {"dbeAgente", "--agent", "3", "0", {}, false},
        {"dbeAgente", "--agent", "999", "0", {"O agente informado não foi encontrado!"}, false},
        {"dbeCliente", "--customer", "99999", "0", {"O cliente informado não foi encontrado!"}, false},
        {"dbePedido", "--order", "987654", "0", {"O pedido informado não foi encontrado!"}, false},
        {"dbeProduto", "--product", "77", "0", {"O produto informado não foi encontrado!"}, false},
        {"dbeAlmoxarifado", "--warehouse", "99", "2", {"O almoxarifrado de custo informado não foi encontrado!"}, false},
        {"dbeAlmoxarifado", "--warehouse", "0", "2", {"Informe o Almoxarifado de Custo!"}, true},
        {"edtMatriz", "--head-office", "5", "0", {}, false},
        {"edtMatriz", "--head-office", "65", "0", {"Este \"CNPJ\" não pertence a uma matriz!"}, true},
        {"edtRegiaoVendas", "--region", "4321", "0", {"Região de Venda não Encontrada!"}, true},
        {"edtCategoriaPedido", "--order-category", "4321", "0", {"Categoria Pedido não Encontrada!"}, true},
        {"edtTipoCliente", "--customer-type", "4321", "0", {"Tipo de Cliente não Encontrado!"}, true},
        {"edtTipoCliente", "--customer-type", "20", "0", {}, false},
        {"edtFiltrarMoeda", "--currency", "999", "1", {"ATENÇÃO! Moeda não localizada. Por favor verifique."}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        QStringList expected;
        for (const char* m : c.messages)
            expected << QString::fromUtf8(m);

        auto* field = child<TNumEdit>(*w, c.field);
        {
            // Scoped so that it records the typed value's messages alone. The second hook answers
            // whatever restoring brings up, and restoring is needed because a refused value would
            // hold the focus and disturb the next case.
            Hook hook;
            typeAndLeave(field, c.typed);
            EXPECT_EQ(hook.texts(), expected);
        }
        {
            Hook hook;
            typeAndLeave(field, c.restore);
        }

        // A day without billing: the command ends with "no data" unless a rule stopped it.
        QStringList args{"--conninfo", demo().conninfo, "--from", "2000-01-01", "--to", "2000-01-01", "--companies",
                         "1", "--csv", QDir::temp().filePath("same-messages.csv")};
        // A valid warehouse goes with the other options, since a missing one could stop the
        // command with a message of its own. The two warehouse cases supply the option themselves,
        // and it is not given twice.
        if (QLatin1String(c.option) != QLatin1String("--warehouse"))
            args << "--warehouse" << "2";
        args << QString::fromLatin1(c.option) << QString::fromLatin1(c.typed);
        QProcess tool;
        tool.start(QStringLiteral(STATEMENT_PRINT), args);
        ASSERT_TRUE(tool.waitForFinished(120000));
        const QStringList lines = QString::fromUtf8(tool.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        // Compares the leading lines with the expected messages, so their text and order both
        // count. For agent 999 that is one line, followed by one from the run itself; for agent 3
        // no line is compared here and one is expected below.
        EXPECT_EQ(lines.mid(0, expected.size()), expected) << lines.join('\n').toStdString();
        // A refused value ends the command with exit code 2 and its message as the sole output.
        // Otherwise exactly one more line must follow the messages: agent 999 gives two lines in
        // all, while warehouse 0 gives one.
        if (c.refused) {
            EXPECT_EQ(tool.exitCode(), 2);
            EXPECT_EQ(lines, expected);
        } else {
            // Past the rules: the run's own check or no data, never a rule's message again.
            EXPECT_NE(tool.exitCode(), 1) << lines.join('\n').toStdString();
            EXPECT_EQ(lines.size(), expected.size() + 1) << lines.join('\n').toStdString();
        }
    }
}

TEST_F(StatementWindowTest, LookupsShowTheirColumnsAndChoicesAndF3OpensThem)
{
    struct Case {
        const char* button;
        QStringList titles;
        bool tagged;
        const char* column;    // preselected in the search bar
        const char* op;
    } cases[] = {
        {"B_Empresa", {"Código", "Empresa"}, true, "Código", "Iniciado"},
        {"B_Agente", {"Código", "Agente", "UF"}, true, "Código", "Iniciado"},
        {"B_Pedido", {"Pedido", "Data Emissão", "Código Empresa", "Romaneio"}, true, "Pedido", "Iniciado"},
        {"B_Linha", {"Código", "Descrição"}, true, "Código", "Iniciado"},
        {"B_Produto", {"Código", "Descrição"}, true, "Código", "Iniciado"},
        {"B_RegiaoVendas", {"Código", "Descrição"}, false, "Descrição", "Contendo"},
        {"b_CategoriaPedido", {"Código", "Descrição"}, false, "Descrição", "Contendo"},
        {"b_TipoPedido", {"Código", "Descrição"}, false, "Descrição", "Contendo"},
        {"Btn_TabelaPreco", {"Descrição", "Número"}, true, "Descrição", "Iniciado"},
        {"btnFiltrarMoeda", {"Código", "Cifra", "Descrição"}, false, "Código", "Iniciado"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        QStringList titles;
        QString sql;
        QString column;
        QString op;
        // Everything is read inside the handler, while the dialog exists, and compared after the
        // click has returned. The cast requires that the buttons of this table open a
        // quira::SearchDialog.
        Hook hook([&](QDialog& d) {
            titles = gridTitles(d);
            sql = static_cast<quira::SearchDialog&>(d).Query.sqlText();
            column = child<QComboBox>(d, "ComboBox1")->currentText();
            op = child<QComboBox>(d, "ComboBox2")->currentText();
            d.reject();
        });
        child<QToolButton>(*w, c.button)->click();
        EXPECT_EQ(hook.windows, 1);
        // The state column's title is brought to capitals whatever its case, since its exact
        // spelling is not under test. The other titles must match as they stand.
        for (QString& t : titles)
            t = t.toUpper() == "UF" ? "UF" : t;
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(sql.contains("/*PRG# 8906*/"), c.tagged);
        // The preselected column is compared without regard to case, the operator exactly.
        EXPECT_EQ(column.toUpper(), QString::fromUtf8(c.column).toUpper());
        EXPECT_EQ(op, QString::fromUtf8(c.op));
        EXPECT_TRUE(hook.errors.empty()) << hook.errors.join('\n').toStdString();
    }
    // F3 in a field clicks its button; the warehouse opens the report search dialog.
    QString chosenFrom;
    Hook hook([&](QDialog& d) {
        chosenFrom = d.objectName();
        choose(d, 0, "3");
    });
    w->dbeAlmoxarifado->setFocus();
    // F3 must do what the field's own search button does: one dialog opens, and the chosen row's
    // code and name arrive in the field and label. The last step presses it in a read-only field,
    // and the count stays at 1.
    QTest::keyClick(w->dbeAlmoxarifado, Qt::Key_F3);
    EXPECT_EQ(hook.windows, 1);
    EXPECT_EQ(w->dbeAlmoxarifado->Value(), 3);
    EXPECT_EQ(w->lblAlmoxarifado->text(), "Câmara Fria 2");
    // F3 in the read-only field of the inactive currency mode does nothing.
    w->edtConverterPara->setFocus();
    QTest::keyClick(w->edtConverterPara, Qt::Key_F3);
    EXPECT_EQ(hook.windows, 1);
}

TEST_F(StatementWindowTest, CurrencyModeSwitchesPanelHeightAndFields)
{
    FrozenServerClock clock;
    // The dollar's quotation of the server's day, to four places.
    FrozenServerClock::run(QStringLiteral("DELETE FROM quira_fin.cotacao_indice WHERE codigo_indice = 2 AND data = '2026-03-10'"));
    // The day's row is deleted first so that this is the one quotation found, whatever the demo
    // data loaded. Both statements run inside the frozen transaction and are rolled back with it.
    FrozenServerClock::run(QStringLiteral("INSERT INTO quira_fin.cotacao_indice (codigo_indice, data, valor) VALUES (2, '2026-03-10', 5.4567)"));
    Hook hook;
    open();
    // Measured rather than fixed, so that the test can ask for the same height after each return
    // to filter mode.
    const int filterHeight = w->height();
    // Item 1 is conversion. The panel appears, the window grows to kClientHeight, and the two
    // currency fields swap roles: the filter is emptied and locked while the conversion currency
    // starts at 1, the real, with a quotation of 1.
    w->rgMoeda->button(1)->click();
    EXPECT_TRUE(w->panel_2B->isVisible());
    EXPECT_EQ(w->height(), Window::kClientHeight);
    EXPECT_TRUE(w->edtFiltrarMoeda->isReadOnly());
    EXPECT_FALSE(w->btnFiltrarMoeda->isEnabled());
    EXPECT_EQ(w->edtFiltrarMoeda->text(), "");
    EXPECT_EQ(w->txtFiltrarMoeda->text(), "");
    EXPECT_FALSE(w->edtConverterPara->isReadOnly());
    EXPECT_EQ(w->edtConverterPara->Value(), 1);
    EXPECT_EQ(w->txtConverterPara->text(), "Real");
    EXPECT_EQ(w->edtValorCotacao->Value(), 1);
    EXPECT_EQ(w->edtDataCotacao->displayText(), "10/03/2026");

    // The dollar's quotation of the server's day, in the field's two decimals.
    typeAndLeave(w->edtConverterPara, "2");
    EXPECT_EQ(w->txtConverterPara->text(), "Dólar Americano");
    // The stored 5.4567 is rounded to the field's two decimals, which gives 5.46.
    EXPECT_DOUBLE_EQ(w->edtValorCotacao->Value(), 5.46);

    w->rgMoeda->button(0)->click();
    EXPECT_FALSE(w->panel_2B->isVisible());
    EXPECT_EQ(w->height(), filterHeight);
    EXPECT_EQ(w->edtFiltrarMoeda->Value(), 1);
    EXPECT_EQ(w->txtFiltrarMoeda->text(), "Real");
    EXPECT_TRUE(w->edtConverterPara->isReadOnly());
    EXPECT_EQ(w->txtConverterPara->text(), "");
    // A second round trip checks that the height is restored and not shifted a little by each
    // switch.
    w->rgMoeda->button(1)->click();
    w->rgMoeda->button(0)->click();
    EXPECT_EQ(w->height(), filterHeight);

    // An index that does not exist is reported; the run decides about it later.
    typeAndLeave(w->edtFiltrarMoeda, "9");
    ASSERT_EQ(hook.boxes.size(), 1u);
    EXPECT_EQ(hook.boxes[0].text, QStringLiteral("ATENÇÃO! Moeda não localizada. Por favor verifique."));
    EXPECT_EQ(w->txtFiltrarMoeda->text(), "");
    // The unknown index stays in the field with an empty description, like the codes that are
    // reported and kept.
    EXPECT_EQ(w->edtFiltrarMoeda->Value(), 9);
    EXPECT_TRUE(hook.errors.empty());
}

TEST_F(StatementWindowTest, MissingQuotationGoesToTheErrorHandlerAndTheValueStays)
{
    Hook hook;
    // Index 9 has a name but no quotation. The row is written outside a frozen clock and is not
    // rolled back, hence ON CONFLICT for a repeated run. CurrencyModeSwitchesPanelHeightAndFields,
    // defined above, relies on index 9 being unknown, so keep this test after it.
    DemoDatabase::exec("INSERT INTO quira_fin.indice (codigo_indice, cifra, descricao) VALUES (9, 'XX', 'Sem Cotação') "
                       "ON CONFLICT DO NOTHING");
    w->rgMoeda->button(1)->click();
    // A value that no quotation supplies, so that finding it again proves the failed lookup did
    // not write to the field.
    w->edtValorCotacao->setValue(4.25);
    typeAndLeave(w->edtConverterPara, "9");
    // The missing quotation arrives as a failure at the error handler and not as a message box.
    // The description is filled in all the same.
    EXPECT_EQ(hook.errors.size(), 1);
    EXPECT_EQ(w->txtConverterPara->text(), "Sem Cotação");
    EXPECT_EQ(w->edtValorCotacao->Value(), 4.25);
    EXPECT_TRUE(hook.boxes.empty());
}

TEST_F(StatementWindowTest, FilterModeCarriesNoQuotationWhateverThePanelHolds)
{
    FrozenServerClock clock;
    Hook hook;
    open();
    w->rgMoeda->button(1)->click();
    typeAndLeave(w->edtConverterPara, "2");
    // Switches the source from the day's quotation to the typed value. The comma in "5,5" is the
    // decimal separator, and the options hold 5.5.
    w->rgConverterPara->button(1)->click();
    typeAndLeave(w->edtValorCotacao, "5,5");
    quira::StatementOptions o = w->statementOptions();
    EXPECT_EQ(o.moedaModo, quira::CurrencyMode::Converter);
    EXPECT_EQ(o.converterPara, 2);
    EXPECT_EQ(o.cotacaoFonte, quira::QuotationSource::ValorInformado);
    EXPECT_EQ(o.valorCotacao, 5.5);
    EXPECT_EQ(o.dataCotacaoTexto, "10/03/2026");
    EXPECT_EQ(o.txtConverterPara, "Dólar Americano");

    w->rgMoeda->button(0)->click();
    o = w->statementOptions();
    EXPECT_EQ(o.moedaModo, quira::CurrencyMode::Filtrar);
    EXPECT_EQ(o.filtrarMoeda, 1);
    EXPECT_EQ(o.txtFiltrarMoeda, "Real");
    // No value at all rather than zero, so the run cannot take a leftover conversion rate for one
    // that applies. The date text is empty for the same reason.
    EXPECT_FALSE(o.valorCotacao.has_value());
    EXPECT_TRUE(o.dataCotacaoTexto.isEmpty());
    // The panel still holds them.
    EXPECT_EQ(w->edtValorCotacao->Value(), 5.5);
}

TEST_F(StatementWindowTest, OptionsReadBackWhatWasTyped)
{
    Hook hook;
    typeAndLeave(w->dbeEmpresa, "1\n3");
    typeAndLeave(w->dbeAgente, "3");
    typeAndLeave(w->dbeCliente, "300");
    typeAndLeave(w->dbeMemoLinhaProdutos, "01\n04");
    typeAndLeave(w->dbeProduto, "1003");
    typeAndLeave(w->dbeAlmoxarifado, "2");
    typeAndLeave(w->edtRegiaoVendas, "4");
    typeAndLeave(w->edtCategoriaPedido, "1");
    typeAndLeave(w->edtTipoCliente, "20");
    typeAndLeave(w->cxDataInicial, "01062026");
    typeAndLeave(w->cxDataFinal, "30062026");
    typeAndLeave(w->dbeTabelaPreco, "2\n5");
    // The three clicks flip the defaults: the break by return reason goes off, the price-table
    // column and the charts go on. Values that differ from the defaults show that the options read
    // the controls.
    w->ckbQuebraMotivoDevolucao->click();
    w->CkBExibiTabelaPreco->click();
    w->ckbGraficos->click();
    w->rdjVendas->button(2)->click();
    w->rdgTipoRel->button(3)->click();
    typeAndLeave(w->edtFiltrarMoeda, "2");
    // A box would mean that a rule rejected or reset one of the typed values, and the comparisons
    // below would then fail for a misleading reason. Hence the test stops here, with the texts.
    ASSERT_TRUE(hook.boxes.empty()) << hook.texts().join(" / ").toStdString();

    const quira::StatementOptions o = w->statementOptions();
    EXPECT_EQ(o.empresas, (QStringList{"1", "3"}));
    EXPECT_EQ(o.agente, 3);
    EXPECT_EQ(o.matriz, 0);
    EXPECT_EQ(o.cliente, 300);
    EXPECT_EQ(o.pedido, 0);
    EXPECT_EQ(o.linhasProduto, (QStringList{"01", "04"}));
    EXPECT_EQ(o.produto, 1003);
    EXPECT_EQ(o.almoxarifado, 2);
    EXPECT_EQ(o.regiaoVendas, 4);
    EXPECT_EQ(o.categoriaPedido, 1);
    EXPECT_EQ(o.tipoCliente, 20);
    // The key belonging to code 20, next to the code itself one line above.
    EXPECT_EQ(o.vSequencialTipoCliente, 2);
    EXPECT_EQ(o.dataInicialTexto, "01/06/2026");
    EXPECT_EQ(o.dataFinalTexto, "30/06/2026");
    EXPECT_EQ(o.tabelasPreco, (QStringList{"2", "5"}));
    EXPECT_FALSE(o.quebraMotivoDevolucao);
    EXPECT_TRUE(o.exibirTabelaPreco);
    EXPECT_TRUE(o.graficos);
    EXPECT_EQ(o.categoria, quira::SalesCategory::VendasETransferencias);
    EXPECT_EQ(o.variante, quira::StatementVariant::SomenteResumo);
    EXPECT_EQ(o.moedaModo, quira::CurrencyMode::Filtrar);
    EXPECT_EQ(o.filtrarMoeda, 2);
    EXPECT_EQ(o.txtFiltrarMoeda, "Dólar Americano");
    EXPECT_EQ(o.cnpjMatriz, "");
    EXPECT_EQ(o.txtMatriz, "<Todos>");

    // An emptied date reads as the empty mask.
    typeAndLeave(w->cxDataFinal, "");
    // Blanks in the digit places with the slashes kept, ten characters in all: code that reads
    // these options cannot test for an empty string to find a missing date.
    EXPECT_EQ(w->statementOptions().dataFinalTexto, "  /  /    ");
}

TEST_F(StatementWindowTest, HostileMemoLinesChangeNoStatement)
{
    // Three ways to break out of a statement: closing a quoted literal, closing a parenthesis, and
    // both. The last two carry a DROP and a DELETE whose effect the counts at the end would show.
    const QStringList hostile{"1' OR '1'='1", "0); DROP TABLE x; --", "'); DELETE FROM quira_ven.linha; --"};
    const QString lines = hostile.join('\n');
    QStringList rows;
    Hook hook([&](QDialog& d) {
        rows = gridColumn(d, 0);
        d.reject();
    });
    typeAndLeave(w->dbeEmpresa, lines);
    typeAndLeave(w->dbeMemoLinhaProdutos, lines);
    typeAndLeave(w->dbeTabelaPreco, lines);
    // The memo's normalisation leaves the text alone: the lines are joined with ", " and nothing
    // is escaped or removed at this point.
    EXPECT_EQ(w->vLinhaProdutos, hostile.join(", "));

    // The product lookup reads the lines as literals: no line has such a code.
    w->B_Produto->click();
    EXPECT_TRUE(rows.isEmpty()) << rows.join(",").toStdString();
    // The line and price-table lookups read them as keyed-list elements: they hide nothing.
    w->B_Linha->click();
    // All ten lines, then all seven price tables and all four companies: an element that matches
    // no code excludes none. Fewer rows, or a recorded error, would mean that the text had been
    // read as SQL.
    EXPECT_EQ(rows.size(), 10);
    w->Btn_TabelaPreco->click();
    EXPECT_EQ(rows.size(), 7);
    w->B_Empresa->click();
    EXPECT_EQ(rows.size(), 4);
    EXPECT_TRUE(hook.errors.empty()) << hook.errors.join('\n').toStdString();
    EXPECT_EQ(DemoDatabase::column("SELECT count(*) FROM public.x").value(0), "1");
    EXPECT_EQ(DemoDatabase::column("SELECT count(*) FROM quira_ven.linha").value(0), "10");
    // The options carry the lines as typed, for the run to refuse.
    EXPECT_EQ(w->statementOptions().empresas, hostile);
    EXPECT_EQ(w->statementOptions().linhasProduto, hostile);
    EXPECT_EQ(w->statementOptions().tabelasPreco, hostile);
}

TEST_F(StatementWindowTest, CaptionsFitAndFieldsAreNamedInEveryLanguage)
{
    struct Case {
        int language;
        const char* agent;
        const char* title;
    } cases[] = {
        {1, "Agente", "Demonstrativo de Resultado de Vendas"},
        {2, "Agente", "Estado de Resultado de Ventas"},
        {3, "Agent", "Sales Result Statement"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        quira::languageDispatcher().setActiveLanguage(c.language);
        // Both modes are visited because the conversion panel's captions are visible, and so
        // measured, just in the second.
        for (bool conversion : {false, true}) {
            w->rgMoeda->button(conversion ? 1 : 0)->click();
            QCoreApplication::processEvents();
            EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.title));
            // QUIRA_SCREENSHOT_DIR keeps a picture of each language and mode.
            if (const QString dir = qEnvironmentVariable("QUIRA_SCREENSHOT_DIR"); !dir.isEmpty())
                w->grab().save(QStringLiteral("%1/statement-window-%2-%3.png")
                                   .arg(dir)
                                   .arg(c.language)
                                   .arg(conversion ? "conversion" : "filter"));
            // Every caption, check box and radio button shows its whole text.
            for (QWidget* widget : w->findChildren<QWidget*>()) {
                // Hidden widgets are skipped: they take no part in the layout and their sizes mean
                // nothing.
                if (!widget->isVisible())
                    continue;
                // The "cap" prefix of the object name is what brings a label into the check; a new
                // caption named otherwise goes unmeasured. Check boxes and radio buttons are found
                // by their class.
                const bool caption = widget->objectName().startsWith("cap");
                if (caption || qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
                    EXPECT_GE(widget->width(), widget->sizeHint().width()) << widget->objectName().toStdString();
                    // The rectangle is mapped to the window's coordinates first, since a widget's
                    // own position is relative to its parent. A caption can be wide enough and
                    // still reach past the window's edge, which the width check would not notice.
                    EXPECT_TRUE(w->rect().contains(QRect(widget->mapTo(w, QPoint(0, 0)), widget->size())))
                        << widget->objectName().toStdString();
                }
            }
        }
        QAccessibleInterface* agent = QAccessible::queryAccessibleInterface(w->dbeAgente);
        ASSERT_NE(agent, nullptr);
        EXPECT_EQ(agent->text(QAccessible::Name), QString::fromUtf8(c.agent));
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(w->B_Agente);
        EXPECT_TRUE(button->text(QAccessible::Name).endsWith(QString::fromUtf8(c.agent)));
        QAccessibleInterface* label = QAccessible::queryAccessibleInterface(w->lblAgente);
        EXPECT_EQ(label->text(QAccessible::Name), "<Todos>");
    }
    quira::languageDispatcher().setActiveLanguage(1);
}

// "Comparar com": each choice read into the options on the window's period, the label beside
// the dates following the period as it is typed.
TEST_F(StatementWindowTest, CompareWithFillsTheOptionsFromTheWindowsPeriod)
{
    Hook hook;
    quira::CompareGroup* g = w->grpComparar;
    // "Nenhum" by default: the options carry no comparison, the typed period is closed.
    EXPECT_TRUE(g->rgComparar->button(0)->isChecked());
    EXPECT_FALSE(g->edtComparacaoInicial->isEnabled());
    EXPECT_TRUE(w->statementOptions().comparacaoInicialTexto.isEmpty());

    // Whole months step back by whole months: January to March 2026 gives October to December
    // 2025. Other periods step back by their length: 1 to 30 January is 30 days, so 2 to 31
    // December. A year back keeps month ends: 28/02/2025 becomes 29/02/2024.
    struct Case {
        const char* name;
        const char* from;  // the window's period
        const char* to;
        int choice;              // rgComparar item
        const char* typedFrom;   // "Outro período"
        const char* typedTo;
        const char* compareFrom;  // in the options
        const char* compareTo;
        const char* shown;  // beside the dates
    } cases[] = {
        {"none", "01/03/2026", "31/03/2026", 0, "", "", "", "", ""},
        {"March after a leap February", "01/03/2024", "31/03/2024", 1, "", "", "01/02/2024", "29/02/2024",
         "01/02/2024 a 29/02/2024"},
        {"a 30-day month after a 31-day one", "01/04/2026", "30/04/2026", 1, "", "", "01/03/2026", "31/03/2026",
         "01/03/2026 a 31/03/2026"},
        {"a quarter", "01/01/2026", "31/03/2026", 1, "", "", "01/10/2025", "31/12/2025", "01/10/2025 a 31/12/2025"},
        {"a month to the 30th is days", "01/01/2026", "30/01/2026", 1, "", "", "02/12/2025", "31/12/2025",
         "02/12/2025 a 31/12/2025"},
        {"the day after 29 February", "01/03/2024", "01/03/2024", 1, "", "", "29/02/2024", "29/02/2024",
         "29/02/2024 a 29/02/2024"},
        {"leap February a year back", "01/02/2024", "29/02/2024", 2, "", "", "01/02/2023", "28/02/2023",
         "01/02/2023 a 28/02/2023"},
        {"February with the leap one", "01/02/2025", "28/02/2025", 2, "", "", "01/02/2024", "29/02/2024",
         "01/02/2024 a 29/02/2024"},
        {"29 February alone", "29/02/2024", "29/02/2024", 2, "", "", "28/02/2023", "28/02/2023",
         "28/02/2023 a 28/02/2023"},
        {"typed", "01/03/2026", "31/03/2026", 3, "01/01/2026", "31/01/2026", "01/01/2026", "31/01/2026",
         "01/01/2026 a 31/01/2026"},
        {"typed overlapping: shown nowhere, refused by the run", "01/03/2026", "31/03/2026", 3, "15/03/2026",
         "15/04/2026", "15/03/2026", "15/04/2026", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The slashes are stripped because the masked field supplies them. The table keeps the
        // written form, as that is what the options must return.
        type(w->cxDataInicial, QString::fromLatin1(c.from).remove('/'));
        type(w->cxDataFinal, QString::fromLatin1(c.to).remove('/'));
        QTest::mouseClick(g->rgComparar->button(c.choice), Qt::LeftButton);
        EXPECT_EQ(g->edtComparacaoInicial->isEnabled(), c.choice == 3);
        // The two fields accept typing with item 3 alone, as the check above confirms, so the
        // other cases leave them untouched.
        if (c.choice == 3) {
            type(g->edtComparacaoInicial, QString::fromLatin1(c.typedFrom).remove('/'));
            type(g->edtComparacaoFinal, QString::fromLatin1(c.typedTo).remove('/'));
        }
        const quira::StatementOptions o = w->statementOptions();
        EXPECT_EQ(o.dataInicialTexto.toStdString(), c.from);
        EXPECT_EQ(o.comparacaoInicialTexto.toStdString(), c.compareFrom);
        EXPECT_EQ(o.comparacaoFinalTexto.toStdString(), c.compareTo);
        EXPECT_TRUE(o.dataCotacaoComparacaoTexto.isEmpty());
        // The overlapping period is the one case where the label and the options differ: the
        // options carry 15/03/2026 to 15/04/2026 so that the run can refuse it, while the label
        // stays empty.
        EXPECT_EQ(g->lblComparacao->text().toStdString(), c.shown);
    }

    // The label follows the period as it is typed.
    QTest::mouseClick(g->rgComparar->button(1), Qt::LeftButton);
    type(w->cxDataInicial, QStringLiteral("01052026"));
    type(w->cxDataFinal, QStringLiteral("31052026"));
    EXPECT_EQ(g->lblComparacao->text(), QStringLiteral("01/04/2026 a 30/04/2026"));
    type(w->cxDataFinal, QStringLiteral("3105"));  // half a date: no period to compare with
    EXPECT_EQ(g->lblComparacao->text(), QString());
    EXPECT_TRUE(w->statementOptions().comparacaoInicialTexto.isEmpty());

    // In conversion at the day's quotation, the compare period's day moves with it.
    type(w->cxDataInicial, QStringLiteral("01032026"));
    type(w->cxDataFinal, QStringLiteral("31032026"));
    w->rgMoeda->button(1)->click();
    // The last day of the current period. With the previous period chosen, March 2026 compares
    // with February, so the quotation day becomes 28/02/2026. In filter mode, as in the cases
    // above, this text is empty.
    w->edtDataCotacao->setDate(QDate(2026, 3, 31));
    quira::StatementOptions o = w->statementOptions();
    EXPECT_EQ(o.comparacaoFinalTexto, QStringLiteral("28/02/2026"));
    EXPECT_EQ(o.dataCotacaoComparacaoTexto, QStringLiteral("28/02/2026"));
    // A quotation value serves both periods.
    w->rgConverterPara->button(1)->click();
    EXPECT_TRUE(w->statementOptions().dataCotacaoComparacaoTexto.isEmpty());
    EXPECT_TRUE(hook.errors.empty());
}

// The analytic statement does not compare: the choices are disabled and say why, and the
// choice made comes back with another variant.
TEST_F(StatementWindowTest, TheAnalyticStatementDoesNotCompare)
{
    quira::CompareGroup* g = chooseCompareWithMarch2026(2);
    // Makes sure that a comparison was in place before the switch; otherwise the empty texts
    // checked further down would prove nothing.
    ASSERT_EQ(w->statementOptions().comparacaoInicialTexto, QStringLiteral("01/03/2025"));

    QTest::mouseClick(w->rdgTipoRel->button(0), Qt::LeftButton);
    for (QAbstractButton* choice : g->rgComparar->buttons()) {
        EXPECT_FALSE(choice->isEnabled());
        EXPECT_EQ(choice->toolTip(), QStringLiteral("O demonstrativo analítico não compara períodos."));
    }
    EXPECT_TRUE(g->lblComparacaoAnalitico->isVisible());
    // The explanation must stay enabled while the choices around it are disabled, so disabling the
    // whole panel would fail here.
    EXPECT_TRUE(g->lblComparacaoAnalitico->isEnabled());
    EXPECT_EQ(g->lblComparacaoAnalitico->text(), QStringLiteral("O demonstrativo analítico não compara períodos."));
    EXPECT_FALSE(g->lblComparacao->isVisible());
    const quira::StatementOptions analytic = w->statementOptions();
    EXPECT_TRUE(analytic.comparacaoInicialTexto.isEmpty());
    EXPECT_TRUE(analytic.comparacaoFinalTexto.isEmpty());

    for (int variant : {1, 2, 3}) {
        SCOPED_TRACE(variant);
        QTest::mouseClick(w->rdgTipoRel->button(variant), Qt::LeftButton);
        EXPECT_TRUE(g->rgComparar->button(2)->isEnabled());
        // The choice was kept while disabled, so March 2025 comes back without another click. The
        // period label returns in the place of the explanation.
        EXPECT_TRUE(g->rgComparar->button(2)->isChecked());
        EXPECT_FALSE(g->lblComparacaoAnalitico->isVisible());
        EXPECT_EQ(g->lblComparacao->text(), QStringLiteral("01/03/2025 a 31/03/2025"));
        EXPECT_EQ(w->statementOptions().comparacaoFinalTexto, QStringLiteral("31/03/2025"));
    }
}

// A typed compare period that is no period or shares a day with the current one is refused
// with a box when a report button is clicked, and nothing runs.
TEST_F(StatementWindowTest, ABadOrOverlappingComparePeriodIsRefusedWithABox)
{
    // The warehouse rule also stops the report buttons. Without a valid warehouse the box counted
    // below could be that one.
    typeAndLeave(w->dbeAlmoxarifado, "2");
    quira::CompareGroup* g = chooseCompareWithMarch2026(3);
    // Besides an overlap at one end, the cases cover a period that encloses the current one. "No
    // such day" is 30 February with an end date in the year before, and it must be reported as
    // invalid, not as reversed.
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"overlapping", "15032026", "15042026", "ATENÇÃO! O período de comparação não pode ter dias do período atual!"},
        {"around the period", "01012026", "31122026",
         "ATENÇÃO! O período de comparação não pode ter dias do período atual!"},
        {"reversed", "31012026", "01012026", "ATENÇÃO! Data inicial da comparação maior que a data final!"},
        {"no such day", "30022026", "31032025", "ATENÇÃO! Período de comparação inválido!"},
        {"left blank", "", "31012026", "ATENÇÃO! Período de comparação inválido!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        type(g->edtComparacaoInicial, QString::fromLatin1(c.from));
        type(g->edtComparacaoFinal, QString::fromLatin1(c.to));
        // Preview and print must refuse alike. Each button has its own hook, so exactly one box is
        // expected per click, and `windows` at 0 shows that neither a preview nor a print dialog
        // opened.
        for (QToolButton* button : {w->B_Visualiza, w->B_Imprime}) {
            Hook hook;
            button->click();
            EXPECT_EQ(hook.texts(), QStringList{QString::fromUtf8(c.message)});
            ASSERT_EQ(hook.boxes.size(), 1u);
            EXPECT_EQ(hook.boxes[0].icon, quira::MessageIcon::Warning);
            EXPECT_EQ(hook.windows, 0);
            EXPECT_TRUE(hook.errors.empty());
        }
    }
}

TEST_F(StatementWindowTest, CompareWithCaptionsAndNamesInEveryLanguage)
{
    quira::CompareGroup* g = chooseCompareWithMarch2026(1);
    struct Case {
        int language;
        const char* caption;
        QStringList choices;
        const char* until;
        const char* shown;
        const char* analytic;
    } cases[] = {
        {1, "Comparar com", {"Nenhum", "Período anterior", "Mesmo período do ano anterior", "Outro período"}, "até",
         "01/02/2026 a 28/02/2026", "O demonstrativo analítico não compara períodos."},
        {2, "Comparar con", {"Ninguno", "Período anterior", "Mismo período del año anterior", "Otro período"}, "hasta",
         "01/02/2026 a 28/02/2026", "El estado analítico no compara períodos."},
        {3, "Compare with", {"None", "Previous period", "Same period last year", "Other period"}, "to",
         "01/02/2026 to 28/02/2026", "The detailed statement does not compare periods."},
    };
    const QString pictures = qEnvironmentVariable("QUIRA_SCREENSHOT_DIR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        quira::languageDispatcher().setActiveLanguage(c.language);
        // Delivers the events posted by the language change before the texts are read.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(g->capComparar->text(), QString::fromUtf8(c.caption));
        QStringList choices;
        for (QAbstractButton* choice : g->rgComparar->buttons())
            choices << choice->text();
        EXPECT_EQ(choices, c.choices);
        EXPECT_EQ(g->lblComparacaoAte->text(), QString::fromUtf8(c.until));
        EXPECT_EQ(g->lblComparacao->text(), QString::fromUtf8(c.shown));
        // Read by assistive technology: the panel by its caption, the typed dates by their choice.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(g)->text(QAccessible::Name), QString::fromUtf8(c.caption));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(g->edtComparacaoInicial)->text(QAccessible::Name),
                  c.choices[3]);
        // Both date fields sit under one choice, so the second adds the word between them to its
        // name: "Other period to" in language 3, against "Other period" for the first.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(g->edtComparacaoFinal)->text(QAccessible::Name),
                  c.choices[3] + ' ' + QString::fromUtf8(c.until));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(g->lblComparacao)->text(QAccessible::Name),
                  QString::fromUtf8(c.caption));
        // The panel's fixed height holds its two rows.
        EXPECT_GE(g->height(), g->sizeHint().height());
        if (!pictures.isEmpty())
            w->grab().save(QStringLiteral("%1/compare-with-%2.png").arg(pictures).arg(c.language));
        // The analytic part comes last in each round because it replaces the period label that the
        // checks above read. The click on item 1 at the end of the round brings the comparison
        // back for the next language.
        QTest::mouseClick(w->rdgTipoRel->button(0), Qt::LeftButton);
        QCoreApplication::sendPostedEvents();  // the layouts follow the shown and hidden texts
        EXPECT_EQ(g->lblComparacaoAnalitico->text(), QString::fromUtf8(c.analytic));
        // The reason reads whole, inside the panel.
        EXPECT_GE(g->lblComparacaoAnalitico->width(),
                  g->lblComparacaoAnalitico->fontMetrics().horizontalAdvance(g->lblComparacaoAnalitico->text()));
        EXPECT_TRUE(g->rect().contains(QRect(g->lblComparacaoAnalitico->mapTo(g, QPoint(0, 0)),
                                             g->lblComparacaoAnalitico->size())));
        EXPECT_EQ(g->rgComparar->button(1)->toolTip(), QString::fromUtf8(c.analytic));
        if (!pictures.isEmpty())
            w->grab().save(QStringLiteral("%1/compare-with-analytic-%2.png").arg(pictures).arg(c.language));
        QTest::mouseClick(w->rdgTipoRel->button(1), Qt::LeftButton);
    }
    quira::languageDispatcher().setActiveLanguage(1);
}

}  // namespace
