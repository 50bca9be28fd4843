// error-demo: the error window on a live database.
//
//   error-demo [--conninfo CONNINFO] [--message TEXT | --ctb [--pdf FILE.pdf]] [--grab FILE.png]
//
// Connects (CONNINFO, else $QUIRA_TEST_CONNINFO, else libpq's defaults), lets "Data_Base"
// adopt the connection as DBSync does, installs the error window as the exception handler
// and raises a failure through the guard: by default a real server error (division by
// zero), with --message a failure carrying that text, with --ctb a failed accounting
// posting after recording three inconsistencies (the viewer opens). Without --grab the
// window is shown as a person sees it; with --grab it is captured from the screen to FILE
// and closed. With --pdf the viewer's Imprime button prints the list, the print dialog
// answered with FILE.pdf as the printer's output.
#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QEventLoop>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include <libpq-fe.h>

#include "core/guard.h"
#include "db/database.h"
#include "db/query.h"
#include "forms/base/dialogs.h"
#include "forms/error/error_window.h"
#include "forms/error/inconsistency_viewer.h"

namespace {

void exec(PGconn* conn, const QString& sql)
{
    PGresult* res = PQexec(conn, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(res);
    const std::string message = PQresultErrorMessage(res);
    PQclear(res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(message);
}

void recordInconsistencies(PGconn* conn)
{
    exec(conn, QStringLiteral(
                   "select pkg_inconsistencia_contabil.grava_inconsistencia(1, date '2026-03-02', 1187, 'NF-e', "
                   "'000.245.118', 'Conta contábil de receita não informada para o CFOP 5.101 no cadastro da "
                   "empresa.'), "
                   "pkg_inconsistencia_contabil.grava_inconsistencia(1, date '2026-03-02', 1190, 'CT-e', '88.412', "
                   "'Histórico padrão 37 inexistente.'), "
                   "pkg_inconsistencia_contabil.grava_inconsistencia(2, date '2026-03-03', 2011, 'Título', "
                   "'DUP-7781/2', 'Centro de custo do representante 14 inativo desde 01/02/2026; a baixa do título "
                   "não pode ser contabilizada até que o centro de custo seja substituído no cadastro do "
                   "representante ou reativado pela contabilidade.')"));
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption conninfoOption("conninfo", "libpq conninfo", "conninfo");
    const QCommandLineOption messageOption("message", "failure text to raise", "text");
    const QCommandLineOption ctbOption("ctb", "raise a failed accounting posting");
    const QCommandLineOption grabOption("grab", "save the window to this PNG and close it", "file");
    const QCommandLineOption pdfOption("pdf", "print the inconsistency list into this PDF", "file");
    parser.addOptions({conninfoOption, messageOption, ctbOption, grabOption, pdfOption});
    parser.process(app);

    QString conninfo = parser.value(conninfoOption);
    if (conninfo.isEmpty())
        conninfo = qEnvironmentVariable("QUIRA_TEST_CONNINFO");
    PGconn* conn = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "error-demo: %s", PQerrorMessage(conn));
        PQfinish(conn);
        return 1;
    }

    int status = 0;
    {
        db::Database base(QStringLiteral("Data_Base"));
        base.adoptHandle(conn);
        TF_Erro erro;
        quira::setExceptionHandler([&erro](std::exception_ptr failure) { erro.Translate(nullptr, failure); });

        const QString grabFile = parser.value(grabOption);
        const QString pdfFile = parser.value(pdfOption);
        std::unique_ptr<quira::DialogHookScope> hook;
        if (!grabFile.isEmpty() || !pdfFile.isEmpty()) {
            hook = std::make_unique<quira::DialogHookScope>([&](const quira::DialogRequest& r) {
                if (!r.window)
                    return quira::DialogAnswer{};
                if (r.kind == quira::DialogKind::PrintDialog) {
                    auto* dialog = qobject_cast<QPrintDialog*>(r.window);
                    dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
                    dialog->printer()->setOutputFileName(pdfFile);
                    quira::DialogAnswer answer;
                    answer.result = QDialog::Accepted;
                    return answer;
                }
                if (auto* viewer = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(r.window);
                    viewer && !pdfFile.isEmpty())
                    viewer->B_Imprime->click();
                if (grabFile.isEmpty())
                    return quira::DialogAnswer{};
                QEventLoop loop;
                QTimer::singleShot(600, &loop, &QEventLoop::quit);
                loop.exec();
                const QRect area = r.window->frameGeometry();
                QPixmap shot = r.window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
                if (shot.isNull() || !shot.save(grabFile)) {
                    std::fprintf(stderr, "error-demo: cannot save %s\n", qPrintable(grabFile));
                    status = 1;
                }
                return quira::DialogAnswer{};
            });
        }

        try {
            if (parser.isSet(ctbOption))
                recordInconsistencies(conn);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "error-demo: %s", e.what());
            status = 1;
        }
        const QString message = parser.value(messageOption);
        quira::guarded([&] {
            if (parser.isSet(ctbOption))
                throw std::runtime_error("ORA-20100: Falha na contabilização on-line (CTB_ONLINE).");
            if (!message.isEmpty())
                throw std::runtime_error(message.toStdString());
            db::Query query;
            query.sql() << "select 100 / count(*) from dual where dummy = 'Z'";
            query.open();
        });
        quira::setExceptionHandler({});
    }
    PQfinish(conn);
    return status;
}
