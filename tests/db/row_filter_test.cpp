// The row filter's text, read without a server: the field and the literal it compares, or
// the fault that refuses it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "db/errors.h"
#include "db/row_filter.h"

namespace {

// One table serves both outcomes: a null field marks a filter that must be refused, and literal
// then holds a piece of the error message instead of a value.
struct Case {
    const char* name;
    const char* filter;
    const char* field;    // expected; nullptr when refused
    const char* literal;  // expected literal, or a part of the refusal's message
};

// In '''' the outer quotes delimit and the inner pair stands for one quote. Another operator is
// reported as a missing '=', because after the field name only that sign is accepted. A second
// condition is refused as trailing text after a quoted literal, but after a bare number it makes
// the whole value unreadable: "12 OR 1" is neither quoted nor a number.
const Case kCases[] = {
    {"plain", "LETRA = 'a'", "LETRA", "a"},
    {"no blanks", "LETRA='a'", "LETRA", "a"},
    {"blanks around", "  DATA_FATURAMENTO   =   '05/01/2024'  ", "DATA_FATURAMENTO", "05/01/2024"},
    {"doubled quote is one quote", "NOME = 'it''s'", "NOME", "it's"},
    {"only a doubled quote", "NOME = ''''", "NOME", "'"},
    {"empty literal", "NOME = ''", "NOME", ""},
    {"equals and blanks inside the literal", "NOME = 'a = b '", "NOME", "a = b "},
    {"quoted field name", "\"Código do Item\" = 'x'", "Código do Item", "x"},
    {"digits and underscore in the name", "VALOR_1 = '2'", "VALOR_1", "2"},
    {"bare number", "VALOR = 12.5", "VALOR", "12.5"},
    {"bare negative number", "VALOR = -3", "VALOR", "-3"},
    {"no field name", "= 'a'", nullptr, "no field name"},
    {"no equals sign", "LETRA 'a'", nullptr, "no '='"},
    {"other operator", "LETRA <> 'a'", nullptr, "no '='"},
    {"nothing after equals", "LETRA =  ", nullptr, "no value"},
    {"unterminated literal", "LETRA = 'a", nullptr, "unterminated literal"},
    {"unterminated field name", "\"LETRA = 'a'", nullptr, "unterminated field name"},
    {"text after the literal", "LETRA = 'a' OR 1 = 1", nullptr, "text after the literal"},
    {"bare word", "LETRA = a", nullptr, "neither quoted text nor a number"},
    {"bare number with text after it", "VALOR = 12 OR 1", nullptr, "neither quoted text nor a number"},
};

TEST(RowFilter, ReadsFieldAndLiteralOrRefusesClearly)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString filter = QString::fromUtf8(c.filter);
        if (c.field) {
            const db::RowFilter f = db::parseRowFilter(filter);
            EXPECT_EQ(f.field, QString::fromUtf8(c.field));
            EXPECT_EQ(f.literal, QString::fromUtf8(c.literal));
        } else {
            // The message must hold both the fault and the complete filter text, so that whoever
            // reads it can see which filter was refused.
            EXPECT_THAT([&] { db::parseRowFilter(filter); },
                        testing::ThrowsMessage<db::UsageError>(testing::AllOf(
                            testing::HasSubstr(c.literal), testing::HasSubstr(c.filter))));
        }
    }
}

}  // namespace
