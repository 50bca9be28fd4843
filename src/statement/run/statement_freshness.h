#pragma once
// How fresh a statement's figures are: the server's time when the statement reads its data,
// or on a hot standby the commit time of the last transaction it has replayed, which is as
// far as its data reaches. Batch output states it (PDF document information, a split's
// index) and refuses to write when a standby lags further than the caller allows.
#include <QDateTime>
#include <QString>
#include <optional>

namespace quira {

struct DataFreshness {
    bool standby = false;
    // Null on a standby that has replayed no transaction since it started.
    QDateTime asOf;
    // Seconds between the server's clock and asOf: 0 on a primary; empty when asOf is null.
    std::optional<double> lagSeconds;

    // asOf as ISO 8601 UTC with milliseconds ("2026-12-01T06:00:00.250Z"), or "unknown".
    QString asOfText() const;
};

// Asks the server of "Data_Base" (a read that writes nothing). Server errors propagate.
DataFreshness readDataFreshness();

// The refusal of a run that wants data at most `maxLagSeconds` old, or an empty text when
// `freshness` is fresh enough.
QString lagRefusal(const DataFreshness& freshness, double maxLagSeconds);

}  // namespace quira
