#pragma once
// statement-print's delivery options: how fresh the data must be, and one file per recipient.
//
//   --max-lag SECONDS                refuse (exit 4) when a standby's data is older
//   --split-by agent|customer|head-office|company|line --out-dir DIR --format pdf|xlsx|csv
//                                    one statement per value that has data, and DIR/index.csv
#include <QString>
#include <optional>

#include "print_arguments.h"

class QCommandLineParser;

namespace statementprint {

enum class SplitKey { Agent, Customer, HeadOffice, Company, Line };

struct Delivery {
    std::optional<double> maxLag;
    std::optional<SplitKey> splitBy;
    QString outDir;
    Format format = Format::Pdf;  // Pdf, Xlsx, Csv or PageCommands
    // --company typed: a split by company keeps it as the session's company, as a typed
    // --companies N would.
    bool companyTyped = false;
    // --companies typed: a split by company covers those only, else every company with data.
    bool companiesTyped = false;
};

// Declares --max-lag, --split-by, --out-dir and --format.
void declareDeliveryOptions(QCommandLineParser& parser);

// True when the command line asks for a split (readArguments then wants no single output).
bool splitRequested(const QCommandLineParser& parser);

// Reads and checks the options; throws BadArguments. An out-dir that is a file is refused
// here, before anything is asked of the server.
Delivery readDelivery(const QCommandLineParser& parser);

// The option's name of a key ("head-office").
QString splitKeyName(SplitKey key);

}  // namespace statementprint
