/*
 * Sets up the library's database object, language dispatcher and widget localizer, and registers
 * the last two process-wide for as long as the module lives. When Database1 connects by itself,
 * its callback prepares the session with a fixed series of commands that ends with the company.
 * SetEmpresa later repeats just that last command for another company.
 */
#include "data/data_module.h"

#include <QDir>
#include <QFileInfo>

#include "core/guard.h"
#include "data/role_password.h"
#include "data/session_params.h"
#include "db/query.h"

namespace {

// The SELECT is run for the function's effect on the session; its result is not read. The query
// finds its connection by database name, so the name must be that of the session to change.
void runCompanyCommand(const QString& databaseName, double company)
{
    db::Query query(databaseName);
    query.sql() << "SELECT pkg_quira.set_empresa(:empresa)";
    query.paramByName(QStringLiteral("empresa")).asFloat(company);
    query.execSql();
}

}  // namespace

TDataModule_Library::TDataModule_Library(QObject* owner)
    : QObject(owner), Database1(QStringLiteral("Data_Base"))
{
    setObjectName(QStringLiteral("DataModule_Library"));
    siLangDispatcher_Main.setObjectName(QStringLiteral("siLangDispatcher_Main"));
    Database1.setParams(designTimeParams());
    Database1.setAfterConnect([this](db::Database& sender) { Database1AfterConnect(sender); });
    quira::setLanguageDispatcher(&siLangDispatcher_Main);
    quira::setWidgetLocalizer(&cxLocalizer);
    DataModuleCreate(this);
}

// The body runs before the members are destroyed, so both are unregistered while they still exist.
// If the module's language was 3, going back to a built-in dispatcher still at 1 announces 1 to
// the listeners.
TDataModule_Library::~TDataModule_Library()
{
    quira::setWidgetLocalizer(nullptr);
    quira::setLanguageDispatcher(nullptr);
}

QStringList TDataModule_Library::designTimeParams()
{
    return {
        QStringLiteral("SERVER NAME="),
        QStringLiteral("USER NAME="),
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("DEFAULT COMPANY=1"),
        QStringLiteral("PASSWORD="),
    };
}

// The order counts: the password check, the role, the national-language settings and the company
// run one after the other on the new connection, and the first exception skips the rest.
void TDataModule_Library::Database1AfterConnect(db::Database& sender)
{
    // The password only ever travels as a bound parameter.
    db::Query query(sender.name());
    query.sql() << "SELECT quira.verifica_senha_papel(:senha)";
    query.paramByName(QStringLiteral("senha")).asString(quira::rolePassword());
    query.execSql();
    // The same query object is reused for statements without parameters, so the bound password is
    // removed first.
    query.clearParams();
    query.setSql(QStringLiteral("SET ROLE quira_user"));
    query.execSql();
    query.setSql(QStringLiteral("CALL quira.set_nls_parameters()"));
    query.execSql();
    runCompanyCommand(sender.name(), quira::defaultCompanyParameter(sender));
}

void TDataModule_Library::DataModuleCreate(QObject*)
{
    const QString path = translationFilePath();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    // This runs inside the constructor, so an exception let through would abort the creation of
    // the whole module over an optional file. A failed load also skips the two calls after it,
    // which is why activation comes last.
    try {
        cxLocalizer.loadFromFile(path);
        cxLocalizer.selectLanguage(1);
        cxLocalizer.activate();
    } catch (...) {
        quira::handleException(std::current_exception());
    }
}

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    runCompanyCommand(Database1.name(), codigo_empresa);
}

QString TDataModule_Library::translationFilePath()
{
    // The process's main program, not this library's file.
    const QFileInfo program(QStringLiteral("/proc/self/exe"));
    // Resolves the link to the real executable: a host at /opt/host/bin/app gives
    // /opt/host/bin/traducaodevexpress.ini. The result is empty when the link cannot be resolved,
    // and DataModuleCreate then loads nothing.
    const QString target = program.canonicalFilePath();
    if (target.isEmpty())
        return {};
    return QFileInfo(target).dir().filePath(QStringLiteral("traducaodevexpress.ini"));
}
