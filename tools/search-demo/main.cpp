// search-demo: a window with one button per search dialog, on a database with the catalogue and
// the demo data (scripts/pg-throwaway start --demo-items 500 prints a conninfo).
//
//   search-demo 'host=/tmp/quira-pg.XXXX port=NNNN user=postgres dbname=quira'
//
// Without an argument the conninfo comes from QUIRA_TEST_CONNINFO, else libpq's defaults.
#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

#include "core/guard.h"
#include "db/database.h"
#include "search/pesquisa_global.h"
#include "search/pesquisa_global5.h"
#include "search/pesquisa_global5_report.h"

namespace {

// Opens the database, shows a window of buttons and logs the result of the search each button
// runs. main creates the dialogs once, and each add call pairs a caption with a function that sets
// up one dialog, opens it and returns its answer as text through a show overload. The click
// handler runs that function inside quira::guarded, and main installs the handler that puts
// failures in a message box. The database has to be open before the window appears.
QString show(const QVariant& value) { return value.isNull() ? QStringLiteral("(nulo)") : value.toString(); }

// Tells no list, (nenhuma lista), from an empty one, []; the values 1 and 2 give [1, 2].
QString show(const std::optional<QStringList>& list)
{
    return list ? QLatin1Char('[') + list->join(QStringLiteral(", ")) + QLatin1Char(']') : QStringLiteral("(nenhuma lista)");
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QString conninfo = argc > 1 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("QUIRA_TEST_CONNINFO");
    db::Database database;
    database.setParams({QStringLiteral("SERVER NAME=") + conninfo});
    // Handled here because the exception handler is not installed yet and the click guard does not
    // cover startup.
    try {
        database.open();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("search-demo"), QString::fromUtf8(e.what()));
        return 1;
    }
    quira::setExceptionHandler([](std::exception_ptr failure) {
        QMessageBox::critical(nullptr, QStringLiteral("Erro"), QString::fromUtf8(quira::exceptionText(failure)));
    });

    // The library keeps one instance of each dialog; so does the demo.
    TF_PesquisaGlobal pesquisa1;
    TF_PesquisaGlobal2 pesquisa2;
    TF_PesquisaGlobal5 pesquisa5;
    TF_PesquisaGlobal5Report report;

    QWidget window;
    window.setWindowTitle(QStringLiteral("Pesquisas"));
    auto* layout = new QVBoxLayout(&window);
    auto* log = new QPlainTextEdit(&window);
    log->setReadOnly(true);
    // The click comes after add has returned, so the inner lambda copies caption, run and log; a
    // reference to caption or run would dangle.
    auto add = [&](const QString& caption, std::function<QString()> run) {
        auto* button = new QPushButton(caption, &window);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [=] {
            quira::guarded([&] { log->appendPlainText(caption + QStringLiteral(": ") + run()); });
        });
    };
    add(QStringLiteral("Moeda (TF_PesquisaGlobal5)"), [&] {
        return show(pesquisa5.Open(QString::fromUtf8("SELECT codigo_indice AS \"Código\", cifra AS \"Cifra\", "
                                                     "descricao AS \"Descrição\" FROM quira_fin.indice"),
                                   1, 1, 1, pgWordSearch));
    });
    add(QStringLiteral("Cliente (TF_PesquisaGlobal5, ordem)"), [&] {
        // The last argument names a column by its quoted alias, so it has to match the SQL text,
        // accents included.
        return show(pesquisa5.Open(QString::fromUtf8("SELECT DISTINCT codigo_cliente AS \"Código\", razao_social AS "
                                                     "\"Razão Social\", nome_fantazia AS \"Nome Fantasia\", cgc "
                                                     "FROM quira_fin.cliente"),
                                   1, 2, 3, pgWordSearch, QString::fromUtf8("Razão Social")));
    });
    add(QStringLiteral("Almoxarifado (TF_PesquisaGlobal5Report, simples)"), [&] {
        // Set on every click, because both TF_PesquisaGlobal5Report buttons share this dialog and
        // the other one puts its own query in it.
        report.parametrosPesquisa.Sql = QString::fromUtf8(
            "SELECT codigo_almoxarifado AS \"Código\", nome AS \"Descrição\", ativo "
            "FROM quira_mat.almoxarifado ORDER BY 1");
        return show(report.Open());
    });
    add(QStringLiteral("Linhas (TF_PesquisaGlobal5Report, múltipla)"), [&] {
        // SEL is column 1, so ORDER BY 2 sorts by codigo_linha.
        report.parametrosPesquisa.Sql = QString::fromUtf8(
            "SELECT 0 AS SEL, codigo_linha AS \"Código\", descricao AS \"Descrição\" FROM quira_ven.linha ORDER BY 2");
        report.parametrosPesquisa.utilizaMultiplasSelecao = true;
        return show(report.Open());
    });
    add(QStringLiteral("Produto (TF_PesquisaGlobal2)"), [&] {
        return show(pesquisa2.Open(QString::fromUtf8("SELECT codigo_produto AS \"Código\", descricao AS \"Descrição\" "
                                                     "FROM quira_ven.produto"),
                                   1, 2, 1, pgWordSearch));
    });
    add(QStringLiteral("Representante (TF_PesquisaGlobal)"), [&] {
        // The column is upper-cased, so letters in the pattern bound to :WordSearch match only in
        // upper case.
        pesquisa1.Query.setSql(QStringLiteral("SELECT codigo_representante, razao_social, uf FROM quira_fin.representante "
                                              "WHERE Upper(razao_social) LIKE :WordSearch"));
        pesquisa1.ResultField = 1;
        pesquisa1.WordSearch = true;
        // Open has to come first; GetResults then reads from the same search.
        const QVariant code = pesquisa1.Open();
        return show(code) + QStringLiteral(" / ") + show(pesquisa1.GetResults(2));
    });
    // Added after the buttons and given the only stretch, so the log takes the spare height.
    layout->addWidget(log, 1);
    window.resize(420, 360);
    window.show();
    return app.exec();
}
