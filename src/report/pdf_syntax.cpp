/*
 * Spells numbers, colours and strings as PDF text by appending to the caller's buffer, without
 * going through printf or the locale.
 */
#include "report/pdf_syntax.h"

#include <cmath>

namespace report {

void appendPdfNumber(QByteArray& out, double value)
{
    // Rounding comes before the sign, so -0.0004 becomes 0 and prints without a minus. -0.035
    // becomes -35, then a minus, whole 0 and fraction 35.
    long long scaled = std::llround(value * 1000.0);
    if (scaled < 0) {
        out.append('-');
        scaled = -scaled;
    }
    char buf[32];
    int n = 0;
    long long whole = scaled / 1000;
    int fraction = int(scaled % 1000);
    char digits[24];
    int d = 0;
    // Digits come out last first and are reversed below; the do loop still gives a whole part of
    // zero its 0.
    do {
        digits[d++] = char('0' + whole % 10);
        whole /= 10;
    } while (whole);
    while (d)
        buf[n++] = digits[--d];
    if (fraction) {
        buf[n++] = '.';
        buf[n++] = char('0' + fraction / 100);
        fraction %= 100;
        if (fraction) {
            buf[n++] = char('0' + fraction / 10);
            fraction %= 10;
            if (fraction)
                buf[n++] = char('0' + fraction);
        }
    }
    out.append(buf, n);
}

void appendPdfColor(QByteArray& out, QRgb color, const char* op)
{
    appendPdfNumber(out, qRed(color) / 255.0);
    out.append(' ');
    appendPdfNumber(out, qGreen(color) / 255.0);
    out.append(' ');
    appendPdfNumber(out, qBlue(color) / 255.0);
    out.append(' ');
    out.append(op);
    out.append('\n');
}

void appendHex4(QByteArray& out, quint32 value)
{
    static const char hex[] = "0123456789ABCDEF";
    const char b[4] = {hex[(value >> 12) & 15], hex[(value >> 8) & 15], hex[(value >> 4) & 15], hex[value & 15]};
    out.append(b, 4);
}

QByteArray pdfTextString(const QString& text)
{
    QByteArray out("<FEFF");
    // Goes by UTF-16 unit, so a surrogate pair gives eight digits.
    for (QChar c : text)
        appendHex4(out, c.unicode());
    out.append('>');
    return out;
}

}  // namespace report
