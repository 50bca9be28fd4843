#pragma once
// The number a value holds, for the report's formats and value comparisons: floating point
// (double, float), whole (the integer types of every width and sign), or none (texts, dates,
// null). One list, so a number type the formats print as a number also compares as one.
#include <QVariant>

namespace report {

enum class NumberKind { None, Floating, Whole };

inline NumberKind numberKind(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberKind::Floating;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return NumberKind::Whole;
    default:
        return NumberKind::None;
    }
}

}  // namespace report
