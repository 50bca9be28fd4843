#pragma once
// One run of each statement query for every statement of a split.
//
// A split writes one statement per value of a key (agent, customer, ...); each is the run
// filtered to its value, so the parameter sets of its queries differ in that one parameter.
// While a SplitQueries is installed (its Scope), openStatementQuery hands the query it is
// asked for to open() first: the first time a query is asked for with a parameter set, the
// query runs once for all parts as
//
//   SELECT divisao.parte, consulta.*
//   FROM unnest(<the parts' values>) WITH ORDINALITY AS divisao(valor, parte)
//   CROSS JOIN LATERAL (<the query, its key parameter read from divisao.valor>) consulta
//
// and its rows are dealt out per part; each part's statement then opens on its own rows.
// The server plans the query once and reads the period's other data (currencies, terms)
// once, and every figure a part's query computes over its result (totals, summaries,
// percentages) is still the filtered query's own: the lateral subquery is that query, run
// once per part, in its order.
//
// A part's query is served from the shared run only when its parameter set is the shared
// run's with the part's value; anything else (another query, other parameters, a second
// opening, a shared run the server refused) opens as without a split.
//
//   quira::SplitQueries shared(quira::SplitParameter::Agent, {"10", "20"});
//   quira::SplitQueries::Scope scope(shared);
//   shared.setPart(0);  // then run the statement filtered to agent 10, and so on
#include <QString>
#include <QStringList>
#include <memory>

namespace db {
class Query;
}

namespace quira {

struct StatementParameters;

// The parameter of the set that a split varies.
enum class SplitParameter {
    Agent,        // p_codigo_representante
    Customer,     // codigo_cliente
    HeadOffice,   // cliente_matriz (the head office's tax number)
    Company,      // empresas, one company
    ProductLine,  // linhas_produto, one line's key
};

class SplitQueries {
public:
    // `values`: the parameter's value of each part, in part order (numbers in C notation).
    SplitQueries(SplitParameter parameter, QStringList values);
    ~SplitQueries();
    SplitQueries(const SplitQueries&) = delete;
    SplitQueries& operator=(const SplitQueries&) = delete;

    // The part whose statement runs next (0-based).
    void setPart(int part);

    // Opens `query` on the current part's rows of the shared run of its statement and
    // `parameters`, running it first when needed; false, leaving `query` alone, when the
    // parameters are not the part's. Server errors of the shared run are not thrown: the
    // parts then open their queries one by one, where the error belongs to its part.
    bool open(db::Query& query, const StatementParameters& parameters);

    // How many shared runs were made, and how many openings they served.
    int sharedRuns() const;
    int servedOpenings() const;

    // The installed SplitQueries of this thread, or nullptr.
    static SplitQueries* installed();

    // Installs a SplitQueries for its lifetime (on this thread, the connection's).
    class Scope {
    public:
        explicit Scope(SplitQueries& queries);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        SplitQueries* m_previous;
    };

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace quira
