#pragma once
// The few pieces of PDF syntax every part of the PDF writer spells the same way: numbers
// with at most three decimals, colours, hexadecimal glyph codes and UTF-16 text strings.
#include <QByteArray>
#include <QRgb>
#include <QString>

namespace report {

// Appends a number with at most three decimals, no exponent ("12.5", "-0.035", "842").
void appendPdfNumber(QByteArray& out, double value);
// Appends "r g b op\n" with each component in 0..1 ("0 0 0 rg\n").
void appendPdfColor(QByteArray& out, QRgb color, const char* op);
// Appends four upper-case hexadecimal digits of the low 16 bits of `value`.
void appendHex4(QByteArray& out, quint32 value);
// A text string as UTF-16 with its byte order mark, in hexadecimal ("<FEFF0041>").
QByteArray pdfTextString(const QString& text);

}  // namespace report
