// TDataModule_Library: Database1's settings, the commands after connecting, the company
// command, the translation file beside the executable and the language dispatcher.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/data_module.h"
#include "db/query.h"
#include "scratch_database.h"
#include "core/guard.h"
#include "matchers.h"

using namespace testsupport;  // Throws, ThrowsMessage, HasSubstr, SqlState ...

namespace {

// Opens the library's data module against a scratch database and checks what a session looks like
// afterwards: its role, date style and company, or the error when the role password is wrong or
// cannot be read. The module takes that password from the environment, so the first fixture sets
// it in the database and in the variable before a test opens Database1. The second fixture deals
// with the translation file, which is read while the module is being constructed; file and
// exception handler must therefore be in place before the module is declared. The remaining tests
// need no server.
QString querySingle(const QString& sql)
{
    db::Query query;
    query.setSql(sql);
    query.open();
    return query.field(0).asString();
}

class AfterConnectTest : public ::testing::Test {
protected:
    // The database and the variable must receive the same password, or open() fails in the tests
    // that expect it to succeed.
    void SetUp() override
    {
        // A password of this test's own; the catalogue keeps only its salted hash.
        host.exec("select quira_priv.define_senha_papel('senha-de-teste-123', true)");
        setenv("QUIRA_ROLE_PASSWORD", "senha-de-teste-123", 1);
    }
    void TearDown() override
    {
        // Environment variables belong to the whole process, so both are removed here, including
        // the file variable that only one test sets.
        unsetenv("QUIRA_ROLE_PASSWORD");
        unsetenv("QUIRA_ROLE_PASSWORD_FILE");
    }
    testsupport::ScratchDatabase host;
};

TEST_F(AfterConnectTest, OpenRunsTheRoleTheNationalSettingsAndTheDefaultCompany)
{
    struct Case {
        const char* name;
        QStringList extra;
        const char* company;
    } cases[] = {
        {"company 12", {"DEFAULT COMPANY=12"}, "12"},
        {"company missing", {}, "1"},
        {"company not a number", {"DEFAULT COMPANY=abc"}, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that each case connects anew; a company set in an earlier
        // session cannot pass for the default of this one.
        TDataModule_Library module;
        module.Database1.setParams(QStringList{"SERVER NAME=" + host.conninfo} + c.extra);
        module.Database1.open();
        EXPECT_EQ(querySingle("select current_user"), "quira_user");
        EXPECT_EQ(querySingle("select current_setting('datestyle')"), "ISO, DMY");
        db::Query company;
        company.setSql("select pkg_quira.get_empresa()");
        company.open();
        // Compared as numbers, since the company is numeric on the server. A missing entry and
        // "abc" both end at company 1.
        EXPECT_EQ(company.field(0).asFloat(), QString::fromLatin1(c.company).toDouble());
    }
}

TEST_F(AfterConnectTest, AdoptingTheHostsConnectionRunsNoCommand)
{
    TDataModule_Library module;
    // An adopted connection keeps the state its owner gave it: the user stays postgres and no
    // company is set, where open() would have changed both.
    module.Database1.adoptHandle(host.conn);
    EXPECT_EQ(querySingle("select current_user"), "postgres");
    EXPECT_EQ(host.value("select pkg_quira.get_empresa()"), "<null>");
}

TEST_F(AfterConnectTest, AWrongRolePasswordFailsTheConnectionWithoutShowingIt)
{
    setenv("QUIRA_ROLE_PASSWORD", "palavra-errada-987", 1);
    TDataModule_Library module;
    module.Database1.setParams({"SERVER NAME=" + host.conninfo});
    EXPECT_THAT([&] { module.Database1.open(); },
                Throws<db::DatabaseError>(AllOf(testing::Property(&std::exception::what, HasSubstr("inválida")),
                                                FullMessageLacks("palavra-errada-987"))));
    // The failure must also leave the connection closed, so that no session remains without its
    // role and company.
    EXPECT_FALSE(module.Database1.connected());
}

TEST_F(AfterConnectTest, ThePasswordComesFromAFileWhenTheVariableIsUnset)
{
    // SetUp has set this variable; with it still present the test could not tell whether the file
    // was read.
    unsetenv("QUIRA_ROLE_PASSWORD");
    // The process id keeps test programs running at the same time from sharing the file.
    const QString path = QDir::temp().filePath(QStringLiteral("quira-role-%1").arg(QCoreApplication::applicationPid()));
    {
        // The inner block closes the file, and so writes it out, before the module reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The stored password has no line break, so the login only succeeds if the one ending the
        // file is left out.
        file.write("senha-de-teste-123\n");
    }
    setenv("QUIRA_ROLE_PASSWORD_FILE", path.toLocal8Bit().constData(), 1);
    TDataModule_Library module;
    module.Database1.setParams({"SERVER NAME=" + host.conninfo});
    module.Database1.open();
    EXPECT_EQ(querySingle("select current_user"), "quira_user");
    // Closed so that the open() below connects again and has to look up the password a second
    // time.
    module.Database1.close();

    // A file that cannot be read raises a runtime_error instead of trying an empty password. The
    // text searched for is also the beginning of the file variable's name, so a message with
    // either name matches.
    setenv("QUIRA_ROLE_PASSWORD_FILE", "/nonexistent/role-password", 1);
    EXPECT_THAT([&] { module.Database1.open(); }, ThrowsMessage<std::runtime_error>(HasSubstr("QUIRA_ROLE_PASSWORD")));
    QFile::remove(path);
}

TEST_F(AfterConnectTest, SetEmpresaSetsTheSessionsCompany)
{
    TDataModule_Library module;
    module.Database1.adoptHandle(host.conn);
    // The fraction shows that the company is passed on unrounded. It is read back through the host
    // because the setting belongs to the session both share.
    module.SetEmpresa(7.5);
    EXPECT_EQ(host.value("select pkg_quira.get_empresa()"), "7.5");
}

TEST(DataModule, DesignTimeParametersShipWithoutALogin)
{
    TDataModule_Library module;
    const db::Database& base = module.Database1;
    EXPECT_EQ(base.name(), "Data_Base");
    // The lookup by name ignores case: "data_base" finds "Data_Base".
    EXPECT_EQ(db::Database::find("data_base"), &module.Database1);
    for (const char* login : {"SERVER NAME", "USER NAME", "PASSWORD"}) {
        EXPECT_TRUE(base.hasParam(login)) << login;
        EXPECT_EQ(base.paramValue(login), QString()) << login;
    }
    EXPECT_EQ(base.paramValue("DEFAULT COMPANY"), "1");
    EXPECT_EQ(base.paramValue("SQLPASSTHRU MODE"), "SHARED AUTOCOMMIT");
    // The design-time list, each line once, in this order.
    const QStringList designTime{
        "SERVER NAME=",        "USER NAME=",          "NET PROTOCOL=TNS",
        "OPEN MODE=READ/WRITE", "SCHEMA CACHE SIZE=8", "LANGDRIVER=BLLT1PT0",
        "SQLQRYMODE=SERVER",   "SQLPASSTHRU MODE=SHARED AUTOCOMMIT", "SCHEMA CACHE TIME=-1",
        "MAX ROWS=-1",         "BATCH COUNT=200",     "ENABLE SCHEMA CACHE=FALSE",
        "SCHEMA CACHE DIR=",   "ENABLE BCD=FALSE",    "ENABLE INTEGERS=FALSE",
        "LIST SYNONYMS=NONE",  "ROWSET SIZE=20",      "BLOBS TO CACHE=6144",
        "BLOB SIZE=8192",      "DEFAULT COMPANY=1",   "PASSWORD=",
    };
    // List equality covers length and order too, so adding, dropping or moving a parameter in the
    // module requires the same change here.
    EXPECT_EQ(base.params(), designTime);
    EXPECT_FALSE(base.connected());
}

TEST(DataModule, InstallsItsDispatcherWhileItLives)
{
    {
        TDataModule_Library module;
        EXPECT_EQ(&quira::languageDispatcher(), &module.siLangDispatcher_Main);
        EXPECT_EQ(module.siLangDispatcher_Main.activeLanguage(), 1);
        EXPECT_EQ(&quira::widgetLocalizer(), &module.cxLocalizer);
    }
    // The module is gone here, so the accessor must no longer refer to its member; it still
    // answers with language 1.
    EXPECT_EQ(quira::languageDispatcher().activeLanguage(), 1);
}

class TranslationFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = TDataModule_Library::translationFilePath();
        ASSERT_EQ(QFileInfo(path).dir(), QDir(QCoreApplication::applicationDirPath()));
        // The path lies beside the executable and is the same for every run, so a file left by an
        // interrupted run would otherwise be read.
        QFile::remove(path);
    }
    void TearDown() override
    {
        QFile::remove(path);
        // The handlers installed by the tests capture a vector local to the test body, so none may
        // stay in place after it.
        quira::setExceptionHandler({});
    }
    void write(const QByteArray& content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QString path;
};

TEST_F(TranslationFileTest, MissingFileIsNormal)
{
    std::vector<std::string> failures;
    quira::setExceptionHandler([&](std::exception_ptr e) { failures.push_back(quira::exceptionText(e)); });
    TDataModule_Library module;
    EXPECT_FALSE(module.cxLocalizer.active());
    EXPECT_TRUE(failures.empty());
}

TEST_F(TranslationFileTest, TheSecondLanguageOfTheFileIsActivated)
{
    // Each section gives the same key a different text, so the result tells which one was chosen:
    // the second yields "<Sin datos>", the first would yield "<No data>".
    write("[English]\nGrid.NoData=<No data>\n[Español]\nGrid.NoData=<Sin datos>\n[Português]\nGrid.NoData=x\n");
    TDataModule_Library module;
    EXPECT_TRUE(module.cxLocalizer.active());
    // "built-in" is the fallback the caller supplies; getting it back would mean the key was not
    // found.
    EXPECT_EQ(module.cxLocalizer.text("Grid.NoData", "built-in"), "<Sin datos>");
    EXPECT_EQ(quira::widgetLocalizer().text("Grid.NoData", "built-in"), "<Sin datos>");
}

TEST_F(TranslationFileTest, AnUnreadableFileIsReportedAndTheModuleStillExists)
{
    write("this is not a translation file\n");
    std::vector<std::string> failures;
    quira::setExceptionHandler([&](std::exception_ptr e) { failures.push_back(quira::exceptionText(e)); });
    TDataModule_Library module;
    // The constructor hands the error to the handler and completes, rather than throwing. ASSERT
    // stops the test here if nothing was reported, because the next line reads failures[0].
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("traducaodevexpress.ini"), std::string::npos) << failures[0];
    EXPECT_FALSE(module.cxLocalizer.active());
    EXPECT_EQ(module.Database1.name(), "Data_Base");
}

}  // namespace
