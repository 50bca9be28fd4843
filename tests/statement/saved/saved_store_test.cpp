// Saved statements without a window: every kept option through the file and back, names,
// bad files kept aside and reported once, and two writers at once.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <iostream>
#include <thread>

#include "full_disk.h"
#include "options_text.h"
#include "statement/saved/saved_store.h"

// gtest finds PrintTo by argument-dependent lookup, so it has to live in the namespace of QString.
// The macros open that namespace in a Qt built with one and expand to nothing otherwise. With it,
// a failed comparison prints readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

using quira::SavedStatement;
using quira::SavedStatementStore;

// Every kept option away from its default.
quira::StatementOptions everyOption()
{
    // The values are picked to be easy to damage: a company with a leading space, an empty
    // company, a quote inside a product line and a fractional quotation. The period texts and the
    // exit-rule fields are left out, because they are not taken from the file.
    quira::StatementOptions o;
    o.empresas = {QStringLiteral("1"), QStringLiteral(" 3"), QString()};
    o.agente = 10;
    o.matriz = 200;
    o.cliente = 100;
    o.pedido = 500;
    o.linhasProduto = {QStringLiteral("L1"), QStringLiteral("L'2")};
    o.produto = 7;
    o.almoxarifado = 2;
    o.regiaoVendas = 4;
    o.categoriaPedido = 5;
    o.tipoCliente = 70;
    o.tabelasPreco = {QStringLiteral("10"), QStringLiteral("20")};
    o.quebraMotivoDevolucao = false;
    o.exibirTabelaPreco = true;
    o.graficos = true;
    o.categoria = quira::SalesCategory::VendasETransferencias;
    o.variante = quira::StatementVariant::SomenteResumo;
    o.moedaModo = quira::CurrencyMode::Converter;
    o.filtrarMoeda = 3;
    o.converterPara = 2;
    o.cotacaoFonte = quira::QuotationSource::ValorInformado;
    o.dataCotacaoTexto = QStringLiteral("10/01/2024");
    o.valorCotacao = 5.4321;
    return o;
}

// A file that is missing or cannot be opened gives the same empty array as an empty file, so tests
// that depend on the difference check for existence separately.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The parent folder must exist already. ASSERT_TRUE needs a void function and leaves only this
// one, so the caller carries on after a failure. The file is flushed and closed on return, which
// lets the store read it at once.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// gtest makes a new object for each test, so each one starts with its own empty temporary folder,
// deleted again at the end.
class SavedStore : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // The "config" folder does not exist at the start; a test that saves straight away therefore
    // also checks that the store creates it.
    QString file() const { return dir.filePath(QStringLiteral("config/saved-statements.json")); }
    // Keeps the order of the list, so comparing the result checks the positions of the entries as
    // well as their names.
    QStringList names(const QList<SavedStatement>& list) const
    {
        QStringList n;
        for (const SavedStatement& s : list)
            n << s.name;
        return n;
    }
    QTemporaryDir dir;
};

TEST_F(SavedStore, EveryOptionAndEveryPeriodRuleSurviveTheFile)
{
    const quira::StatementOptions options = everyOption();
    // Three values are in play: "options" is the plain input, "withState" is what gets saved, and
    // "kept" is what has to come back once the rule has filled in January's dates.
    quira::StatementOptions kept = options;  // what a load gives back before the exit rules
    kept.dataInicialTexto = QStringLiteral("01/01/2024");
    kept.dataFinalTexto = QStringLiteral("31/01/2024");
    // Exit-rule state is not kept: the rules compute it again.
    quira::StatementOptions withState = options;
    // These are filled with visible values so that the text comparison fails if one of them
    // reaches the file and returns.
    withState.cnpjMatriz = QStringLiteral("11222333000144");
    withState.vSequencialTipoCliente = 7;
    withState.txtMatriz = withState.txtFiltrarMoeda = withState.txtConverterPara = QStringLiteral("label");
    // A stale start date: the period rule has to win, so the expected text is 01/01/2024 and not
    // this one.
    withState.dataInicialTexto = QStringLiteral("05/05/2020");

    SavedStatementStore store(file());
    QStringList expected;
    for (const quira::PeriodRuleRow& row : quira::periodRules()) {
        quira::PeriodRule rule;
        rule.kind = row.kind;
        // The day count and the fixed dates are set on each rule, though only LastDays and Fixed
        // use them. The checks after loading ask for them back on those two kinds alone.
        rule.days = 45;
        rule.fixedFrom = QStringLiteral("01/01/2024");
        rule.fixedTo = QStringLiteral("31/01/2024");
        // The dash, quotes and accents exercise JSON escaping and UTF-8. The rule key makes each
        // name different; otherwise one save would replace the entry before it.
        const QString name = QStringLiteral("Fechamento — \"%1\" ção").arg(QLatin1String(row.key));
        store.save(quira::makeSavedStatement(name, rule, withState));
        expected << name;
    }
    QString problem;
    // A new store object does the reading, so the entries must come from the file and not from
    // anything the writing store remembers.
    const QList<SavedStatement> list = SavedStatementStore(file()).load(&problem);
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    // An assertion and not an expectation, because the loop below pairs entry i with period rule i
    // and needs the same count and order.
    ASSERT_EQ(names(list), expected);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const SavedStatement& saved = list[i];
        SCOPED_TRACE(saved.name.toStdString());
        EXPECT_EQ(saved.period.kind, quira::periodRules()[size_t(i)].kind);
        if (saved.period.kind == quira::PeriodKind::LastDays) {
            EXPECT_EQ(saved.period.days, 45);
        }
        if (saved.period.kind == quira::PeriodKind::Fixed) {
            EXPECT_EQ(saved.period.fixedFrom, QStringLiteral("01/01/2024"));
            EXPECT_EQ(saved.period.fixedTo, QStringLiteral("31/01/2024"));
        }
        // On 15/02/2024 "last month" and the fixed dates give January.
        if (saved.period.kind == quira::PeriodKind::Fixed || saved.period.kind == quira::PeriodKind::LastMonth) {
            EXPECT_EQ(savedtest::optionsText(quira::savedStatementOptions(saved, QDate(2024, 2, 15))),
                      savedtest::optionsText(kept));
        }
    }
    // The null quotation value and the window's defaults come back too.
    store.save(quira::makeSavedStatement(QStringLiteral("defaults"), {}, quira::StatementOptions{}));
    const QList<SavedStatement> again = store.load(&problem);
    // Looked up in capitals to show that finding ignores case. The pointer leads into the list, so
    // "again" has to outlive it.
    const SavedStatement* defaults = SavedStatementStore::find(again, QStringLiteral("DEFAULTS"));
    ASSERT_NE(defaults, nullptr);
    // The options are compared as stored, without resolving a period, so the date texts have to be
    // as empty or as filled as in a default value.
    EXPECT_EQ(savedtest::optionsText(defaults->options), savedtest::optionsText(quira::StatementOptions{}));
}

// The comparison is kept as its rule, relative to the entry's own period, and resolved again
// on each day's period; the file stays version 1 (every reader's) until an entry compares.
TEST_F(SavedStore, TheComparisonRuleSurvivesTheFileAndResolvesOnThePeriod)
{
    using quira::filters::CompareChoice;
    using quira::filters::CompareKind;
    // Reads the number straight from the bytes on disk, without the store's help. A missing file
    // or field would give 0, which matches neither expected version.
    const auto version = [this] {
        return QJsonDocument::fromJson(readAll(file())).object().value(QStringLiteral("version")).toInt();
    };
    SavedStatementStore store(file());
    quira::PeriodRule lastMonth;
    lastMonth.kind = quira::PeriodKind::LastMonth;
    store.save(quira::makeSavedStatement(QStringLiteral("sem"), lastMonth, quira::StatementOptions{}));
    EXPECT_EQ(version(), 1);
    // The whole word has to be absent, not just set to "none": a version 1 file holds nothing
    // about comparisons.
    EXPECT_FALSE(readAll(file()).contains("compare"));

    struct Case {
        const char* name;
        CompareChoice choice;
        // Differs from the choice in the first row: the typed "x" and "y" mean something only for
        // another period, so they are dropped for a relative comparison.
        CompareChoice kept;  // what loads back
        // The entry's own period is last month. On 10 March 2024 that is February 2024, so the
        // previous period is January 2024 and the previous year is 1 to 28 February 2023. On 1
        // April it is March, and the previous period is 1 to 29 February: a whole month, not the
        // 31 days before.
        const char* onMarch;  // the compare period when the server's date is in March 2024
        const char* onApril;  // ... in April 2024
    } cases[] = {
        {"previous period", {CompareKind::PreviousPeriod, QStringLiteral("x"), QStringLiteral("y")},
         {CompareKind::PreviousPeriod, {}, {}}, "01/01/2024..31/01/2024", "01/02/2024..29/02/2024"},
        {"previous year", {CompareKind::PreviousYear, {}, {}}, {CompareKind::PreviousYear, {}, {}},
         "01/02/2023..28/02/2023", "01/03/2023..31/03/2023"},
        {"another period", {CompareKind::Other, QStringLiteral("01/12/2023"), QStringLiteral("31/12/2023")},
         {CompareKind::Other, QStringLiteral("01/12/2023"), QStringLiteral("31/12/2023")}, "01/12/2023..31/12/2023",
         "01/12/2023..31/12/2023"},
        {"another period half typed", {CompareKind::Other, QStringLiteral("  /  /    "), QStringLiteral("31/12/2023")},
         {CompareKind::Other, QStringLiteral("  /  /    "), QStringLiteral("31/12/2023")},
         "  /  /    ..31/12/2023", "  /  /    ..31/12/2023"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.save(quira::makeSavedStatement(QString::fromLatin1(c.name), lastMonth, quira::StatementOptions{}, c.choice));
        // The entry "sem" is still in the file, so one entry that compares is enough to raise the
        // version of the whole file.
        EXPECT_EQ(version(), 2);
        QString problem;
        const QList<SavedStatement> list = SavedStatementStore(file()).load(&problem);
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        const SavedStatement* saved = SavedStatementStore::find(list, QString::fromLatin1(c.name));
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->compare, c.kept);
        // One loaded entry is resolved on two dates, which shows that the file holds the rule and
        // not dates worked out when it was saved. Another period gives the same typed texts on
        // both days, even when half typed.
        for (const auto& [today, expected] : {std::pair{QDate(2024, 3, 10), c.onMarch}, std::pair{QDate(2024, 4, 1), c.onApril}}) {
            const quira::StatementOptions o = quira::savedStatementOptions(*saved, today);
            EXPECT_EQ((o.comparacaoInicialTexto + QStringLiteral("..") + o.comparacaoFinalTexto).toStdString(), expected)
                << today.toString().toStdString();
        }
    }
    // An entry without a comparison (every older file's) compares with nothing.
    QString problem;
    const QList<SavedStatement> list = store.load(&problem);
    const SavedStatement* none = SavedStatementStore::find(list, QStringLiteral("sem"));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->compare, CompareChoice{});
    EXPECT_TRUE(quira::savedStatementOptions(*none, QDate(2024, 3, 10)).comparacaoInicialTexto.isEmpty());
    // With the last comparing entry gone, the file is version 1 again.
    for (const Case& c : cases)
        store.remove(QString::fromLatin1(c.name));
    EXPECT_EQ(version(), 1);
}

TEST_F(SavedStore, NamesAreFreeTextUniqueIgnoringCase)
{
    SavedStatementStore store(file());
    const QString accented = QStringLiteral("Fechamento — mês anterior 'ç' \"ã\"");
    store.save(quira::makeSavedStatement(accented, {}, everyOption()));
    store.save(quira::makeSavedStatement(QStringLiteral("Outro"), {}, everyOption()));
    quira::StatementOptions changed = everyOption();
    // A different agent makes it visible that the options were replaced along with the name.
    changed.agente = 11;
    // The same name in capitals replaces the entry, in its place, under the new spelling.
    store.save(quira::makeSavedStatement(QStringLiteral("  FECHAMENTO — MÊS ANTERIOR 'Ç' \"Ã\"  "), {}, changed));
    QString problem;
    QList<SavedStatement> list = store.load(&problem);
    // The blanks around the new name are gone, so they are trimmed before names are matched.
    // Without that, the padded name would have become a third entry.
    ASSERT_EQ(names(list), (QStringList{QStringLiteral("FECHAMENTO — MÊS ANTERIOR 'Ç' \"Ã\""), QStringLiteral("Outro")}));
    EXPECT_EQ(list[0].options.agente, 11);
    // Removing ignores case too: "outro" takes away "Outro". The second call finds nothing and
    // says so with false, not with an exception.
    EXPECT_TRUE(store.remove(QStringLiteral("outro")));
    EXPECT_FALSE(store.remove(QStringLiteral("outro")));
    EXPECT_EQ(names(store.load(&problem)).size(), 1);

    // The limit is 200 characters, with 201 as the first length refused. The letter é takes two
    // bytes in UTF-8, so a limit counted in bytes would already refuse the first row.
    struct Case {
        QString name;
        quira::SavedNameProblem problem;
    } cases[] = {
        {QString(200, QChar(u'é')), quira::SavedNameProblem::None},
        {QString(201, QChar(u'é')), quira::SavedNameProblem::TooLong},
        {QString(), quira::SavedNameProblem::Empty},
        {QStringLiteral("a\nb"), quira::SavedNameProblem::ControlCharacter},
        {QStringLiteral("a\tb"), quira::SavedNameProblem::ControlCharacter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.left(20).toStdString());
        EXPECT_EQ(quira::savedNameProblem(c.name), c.problem);
    }
    // A name of 200 characters is stored whole.
    store.save(quira::makeSavedStatement(QString(200, QChar(u'é')), {}, everyOption()));
    // Stored with small letters and found with capitals, so the case rule covers accented letters
    // and not just ASCII. The list is a temporary, which is enough here because the pointer is
    // only tested, not followed.
    EXPECT_TRUE(SavedStatementStore::find(store.load(&problem), QString(200, QChar(u'É'))));
}

TEST_F(SavedStore, ABadFileIsKeptAsBakAndReportedOnce)
{
    struct Case {
        const char* name;
        QByteArray content;
        // A part of the message that names the cause. Matching a part leaves the rest of the
        // wording free to change.
        const char* why;
    } cases[] = {
        {"not JSON", "{\"version\": 1, \"statements\": [", "is not JSON"},
        {"an older unknown version", "{\"version\": 0, \"statements\": []}", "has version 0; this program reads versions 1 and 2"},
        {"no version", "{\"statements\": []}", "has no version field"},
        {"an option of the wrong type",
         R"({"version": 1, "statements": [{"name": "x", "period": {"rule": "today"}, "options": {"agent": "10"}}]})",
         "\"agent\""},
        {"an unknown period rule",
         R"({"version": 1, "statements": [{"name": "x", "period": {"rule": "next-month"}, "options": {}}]})",
         "next-month"},
        {"an unknown compare rule",
         R"({"version": 2, "statements": [{"name": "x", "period": {"rule": "today"}, "compare": {"rule": "last-decade"},
                                          "options": {}}]})",
         "last-decade"},
        {"another period without its dates",
         R"({"version": 2, "statements": [{"name": "x", "period": {"rule": "today"}, "compare": {"rule": "other"},
                                          "options": {}}]})",
         "\"other\" comparison"},
        {"one name twice",
         R"({"version": 1, "statements": [{"name": "x", "period": {"rule": "today"}, "options": {}},
                                          {"name": "X", "period": {"rule": "today"}, "options": {}}]})",
         "twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty folder, because the names of kept files depend on those already
        // there: a .bak left by the case before would push this one to .2.bak.
        QDir(dir.filePath(QStringLiteral("config"))).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("config"))));
        writeAll(file(), c.content);
        SavedStatementStore store(file());
        QString problem;
        // One bad entry rejects the whole file; no partial list is returned, and the problem text
        // says both why and where the file went.
        EXPECT_TRUE(store.load(&problem).isEmpty());
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.why))) << problem.toStdString();
        EXPECT_TRUE(problem.contains(file() + QStringLiteral(".bak"))) << problem.toStdString();
        // The kept copy must equal the input byte for byte, so that the user can still repair it
        // by hand.
        EXPECT_EQ(readAll(file() + QStringLiteral(".bak")), c.content);
        // Reported once: the next load finds no file.
        EXPECT_TRUE(store.load(&problem).isEmpty());
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        // Saving starts a new file; the kept one stays as it was.
        store.save(quira::makeSavedStatement(QStringLiteral("novo"), {}, everyOption()));
        EXPECT_EQ(names(store.load(&problem)), QStringList{QStringLiteral("novo")});
        EXPECT_EQ(readAll(file() + QStringLiteral(".bak")), c.content);
        // A second bad file does not overwrite the first one kept.
        writeAll(file(), "garbage");
        // This load is made for its effect: it moves the garbage away under the next free name,
        // since .bak is taken.
        store.load(&problem);
        EXPECT_TRUE(problem.contains(file() + QStringLiteral(".2.bak"))) << problem.toStdString();
        EXPECT_EQ(readAll(file() + QStringLiteral(".bak")), c.content);
        EXPECT_EQ(readAll(file() + QStringLiteral(".2.bak")), QByteArray("garbage"));
    }
    // A writer meeting a bad file sets it aside too, and reports it.
    writeAll(file(), "garbage");
    QString problem;
    // The save goes through in spite of the bad file. It reads the file before writing, so it is
    // the one that has to report the problem.
    SavedStatementStore(file()).save(quira::makeSavedStatement(QStringLiteral("a"), {}, everyOption()), &problem);
    EXPECT_TRUE(problem.contains(QStringLiteral(".bak"))) << problem.toStdString();
    // The read-only reader leaves a bad file where it is.
    writeAll(file(), "garbage");
    // readFile reports by exception and renames nothing, unlike load, so it suits a caller that
    // must not change the user's folder.
    EXPECT_THROW(SavedStatementStore::readFile(file()), quira::SavedFormatError);
    EXPECT_EQ(readAll(file()), QByteArray("garbage"));
}

// Only a file that is not valid JSON of a known version is set aside; a newer version's file
// and one that cannot be read or written stay byte for byte as they were, and saving or
// deleting is refused with the reason.
TEST_F(SavedStore, NothingSavedIsLostToAFileThisProgramCannotChange)
{
    // A newer file with things this program does not know: an option "chart", a period rule
    // "next-decade" and a top-level "layouts". "Novo" can still be listed, while "Futuro" is left
    // out because its period cannot be understood.
    const QByteArray newer = R"({"version": 3, "statements": [
        {"name": "Novo", "period": {"rule": "today"}, "options": {"agent": 10, "chart": "bars"}},
        {"name": "Futuro", "period": {"rule": "next-decade"}, "options": {}}], "layouts": {}})";
    const QByteArray valid = R"({"version": 1, "statements": [{"name": "Antigo", "period": {"rule": "today"}, "options": {}}]})";
    // Refused means that the file stays and both save and remove throw. SetAside means that it is
    // moved to .bak and its place is free again.
    enum class Outcome { Refused, SetAside };
    struct Case {
        const char* name;
        std::function<bool()> arrange;  // false: the case cannot be arranged here
        QString watched;                // the path whose bytes must not change
        QByteArray bytes;               // what it holds (empty: a folder)
        QStringList listed;
        bool readOnly;
        const char* problem;
        Outcome outcome;
    };
    const QString config = dir.filePath(QStringLiteral("config"));
    // Returns an action for later, not a write: the table is built before any case runs. The bytes
    // are captured by value because the argument is a temporary that is gone by then.
    const auto writeFile = [this](const QByteArray& bytes) {
        return [this, bytes] {
            QDir().mkpath(QFileInfo(file()).absolutePath());
            writeAll(file(), bytes);
            return true;
        };
    };
    const Case cases[] = {
        {"a newer version", writeFile(newer), file(), newer, {QStringLiteral("Novo")}, true, "newer version",
         Outcome::Refused},
        {"a newer version without a list", writeFile(R"({"version": 4})"), file(), R"({"version": 4})", {}, true,
         "file version 4", Outcome::Refused},
        {"a folder in the way", [this] { return QDir().mkpath(file()); }, file(), {}, {}, false, "cannot be read",
         Outcome::Refused},
        {"a file in the way of the folder",
         [&] {
             writeAll(config, "not a folder");
             return true;
         },
         config, "not a folder", {}, false, "", Outcome::Refused},
        {"a full disk",
         [&] {
             QDir().mkpath(config);
             // Mounting may not be possible on the machine that runs the tests; false then leaves
             // this case out and lets the others run.
             if (!testsupport::mountSmallFileSystem(config))
                 return false;
             // The file has to be written before the disk is filled, or there would be no room for
             // it.
             writeAll(file(), valid);
             testsupport::fillUp(config, 0);
             return true;
         },
         file(), valid, {QStringLiteral("Antigo")}, false, "", Outcome::Refused},
        {"not JSON", writeFile("{\"version\": 1,"), file(), "{\"version\": 1,", {}, false, ".bak", Outcome::SetAside},
        {"an older unknown version", writeFile(R"({"version": 0})"), file(), R"({"version": 0})", {}, false, ".bak",
         Outcome::SetAside},
        {"a known version with an entry that does not parse",
         writeFile(R"({"version": 1, "statements": [{"name": "x", "period": {"rule": "next-decade"}}]})"), file(),
         R"({"version": 1, "statements": [{"name": "x", "period": {"rule": "next-decade"}}]})", {}, false, ".bak",
         Outcome::SetAside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: a folder cannot be removed while a file system is mounted on it.
        // After that the path may be a plain file or a folder, depending on the case before, so
        // both removals are tried.
        testsupport::unmountFileSystem(config);
        QFile::remove(config);
        QDir(config).removeRecursively();
        if (!c.arrange()) {
            // Printed by hand, because GTEST_SKIP would leave the whole test and lose the cases
            // that follow.
            std::cout << "[  SKIPPED ] " << c.name << ": cannot be arranged here\n";
            continue;
        }
        // Run after the load, after the refused save and after the refused remove, so a failure
        // shows which step touched the data. The absence of a .bak proves that the file was not
        // renamed.
        const auto unchanged = [&] {
            if (c.bytes.isEmpty())
                EXPECT_TRUE(QFileInfo(c.watched).isDir());
            else
                EXPECT_EQ(readAll(c.watched), c.bytes);
            EXPECT_FALSE(QFileInfo::exists(file() + QStringLiteral(".bak")));
        };
        SavedStatementStore store(file());
        // No waiting for the lock: in some cases it cannot be had at all, and a wait would only
        // slow the test down.
        store.lockTimeoutMs = 0;
        QString problem;
        // Starts as the opposite of the expected value, so the check passes only if load really
        // writes the flag.
        bool readOnly = !c.readOnly;
        EXPECT_EQ(names(store.load(&problem, &readOnly)), c.listed);
        EXPECT_EQ(readOnly, c.readOnly);
        // An empty expected text is contained in any string, so the rows with "" make no claim
        // about the message.
        EXPECT_TRUE(problem.contains(QLatin1String(c.problem))) << problem.toStdString();
        // With the bad file out of the way a save would succeed, so the refusal checks below do
        // not apply to these cases.
        if (c.outcome == Outcome::SetAside) {
            EXPECT_EQ(readAll(file() + QStringLiteral(".bak")), c.bytes);
            EXPECT_FALSE(QFileInfo::exists(file()));
            continue;
        }
        unchanged();
        // Written out instead of EXPECT_THROW because the message is checked too: it has to name
        // the file or its folder, so the user knows what is in the way.
        try {
            store.save(quira::makeSavedStatement(QStringLiteral("outro"), {}, everyOption()));
            ADD_FAILURE() << "saved";
        } catch (const quira::SavedFileRefused& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(file()) || QString::fromUtf8(e.what()).contains(config))
                << e.what();
        }
        unchanged();
        // Removing needs a name that exists; the cases with an empty list have none to offer.
        if (!c.listed.isEmpty())
            EXPECT_THROW(store.remove(c.listed.front()), quira::SavedFileRefused);
        unchanged();
        // Reported once in the process; listed again every time.
        EXPECT_EQ(names(store.load(&problem)), c.listed);
        // The silence of a second load is checked for the newer files and for the folder in the
        // way. The other refused cases expect no particular text the first time either.
        if (c.readOnly || c.bytes.isEmpty())
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    }
    // The last case that mounts may still be in place after a failure; the temporary folder can be
    // deleted only once nothing is mounted inside it.
    testsupport::unmountFileSystem(config);
}

TEST_F(SavedStore, TwoWritersAtOnceLoseNeitherEntry)
{
    // Two stores (two windows) on one file, each adding its own names while the other
    // writes; the lock makes every save read the other's last write first.
    constexpr int perWriter = 40;
    // The prefix is taken by value so that each thread owns its copy. Each call also makes its own
    // store, so the file and its lock are what the two writers share.
    auto writer = [this](QString prefix) {
        SavedStatementStore store(file());
        // A negative timeout is the usual Qt way to wait without limit. A save that gave up under
        // load would throw, and an exception leaving a thread ends the whole process.
        store.lockTimeoutMs = -1;
        for (int i = 0; i < perWriter; ++i)
            store.save(quira::makeSavedStatement(QStringLiteral("%1 %2").arg(prefix).arg(i), {}, everyOption()));
    };
    std::thread a(writer, QStringLiteral("janela A"));
    std::thread b(writer, QStringLiteral("janela B"));
    // Both threads must be finished before the file is read, or entries still to be written would
    // count as lost.
    a.join();
    b.join();
    QString problem;
    const QList<SavedStatement> list = SavedStatementStore(file()).load(&problem);
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    // The total of 80 rules out extra entries, and the lookups below show which writer's entry is
    // missing if one was lost.
    EXPECT_EQ(list.size(), 2 * perWriter);
    for (int i = 0; i < perWriter; ++i)
        for (const char* prefix : {"janela A", "janela B"})
            EXPECT_TRUE(SavedStatementStore::find(list, QStringLiteral("%1 %2").arg(QLatin1String(prefix)).arg(i)))
                << prefix << " " << i;
    // The lock file is gone once both writers are done, so nothing is left to block the next one.
    EXPECT_FALSE(QFileInfo::exists(file() + QStringLiteral(".lock")));
}

}  // namespace
