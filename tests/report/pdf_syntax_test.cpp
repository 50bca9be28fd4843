// Numbers as the PDF writer spells them: three decimals at most, no exponent, no "-0".
#include "report/pdf_syntax.h"

#include <gtest/gtest.h>

using namespace report;

TEST(PdfSyntax, NumbersKeepThreeDecimalsWithoutTrailingZeros)
{
    // The third decimal is rounded, so 0.0005 goes up to 0.001 and 0.9999 carries into 1, while
    // -0.0004 rounds to zero and must lose its sign as well.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},          {842, "842"},        {12.5, "12.5"},     {-0.035, "-0.035"},
        {2.8222, "2.822"}, {0.0005, "0.001"},   {-0.0004, "0"},     {1e7, "10000000"},
        {0.1, "0.1"},      {2.83464566929, "2.835"}, {-595.2756, "-595.276"}, {0.9999, "1"},
    };
    for (const auto& c : cases) {
        QByteArray out;
        appendPdfNumber(out, c.value);
        EXPECT_EQ(out, QByteArray(c.text)) << c.value;
    }
}

TEST(PdfSyntax, TextStringsAreUtf16WithTheirByteOrderMark)
{
    EXPECT_EQ(pdfTextString(QStringLiteral("Aç")), QByteArray("<FEFF004100E7>"));
    EXPECT_EQ(pdfTextString(QString()), QByteArray("<FEFF>"));
    // U+1F600 does not fit in 16 bits, so it takes two units, the surrogates D83D and DE00, after
    // the mark.
    EXPECT_EQ(pdfTextString(QString::fromUcs4(U"\U0001F600")), QByteArray("<FEFFD83DDE00>"));
}
