#pragma once
// Tables of choices, one row per choice: its kind, its key (on the command line and in the
// saved file) and its caption in the three interface languages, looked up by kind or key.
//
//   struct Row { Kind kind; const char* key; const char16_t* portuguese;
//                const char16_t* spanish; const char16_t* english; };
//   const Row& r = quira::rowOfKind(std::span(kRows), Kind::LastMonth);
//   quira::captionIn(2, r.portuguese, r.spanish, r.english);      // the Spanish caption
#include <QString>
#include <optional>
#include <span>

namespace quira {

// The caption in language 1..3 (Portuguese outside that range).
inline QString captionIn(int language, const char16_t* portuguese, const char16_t* spanish,
                         const char16_t* english)
{
    return QString::fromUtf16(language == 2 ? spanish : language == 3 ? english : portuguese);
}

// The row of `kind`; the first row when none has it.
template <class Row, class Kind>
const Row& rowOfKind(std::span<const Row> rows, Kind kind)
{
    for (const Row& row : rows)
        if (row.kind == kind)
            return row;
    return rows.front();
}

// The kind whose key is `key` (exact, case kept), if any.
template <class Row>
auto kindOfKey(std::span<const Row> rows, const QString& key) -> std::optional<decltype(rows.front().kind)>
{
    for (const Row& row : rows)
        if (key == QLatin1String(row.key))
            return row.kind;
    return std::nullopt;
}

}  // namespace quira
