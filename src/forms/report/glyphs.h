#pragma once
// Glyphs of the report windows' buttons, painted so they need no image files.
#include <QIcon>

class QToolButton;

namespace quira::glyphs {

QIcon view();     // a page under a magnifying glass
QIcon print();    // a printer
QIcon exit();     // an open door with an arrow
QIcon exportTo(); // a sheet with an arrow
QIcon mail();     // an envelope
QIcon first();    // |<
QIcon prior();    // <
QIcon next();     // >
QIcon last();     // >|
QIcon folder();   // a folder
QIcon search();   // a magnifying glass

// Puts a 16-pixel glyph beside the caption of a tool-bar strip button (quira::styleToolButton),
// widening the button so that the caption keeps its room.
void setStripGlyph(QToolButton* button, const QIcon& icon);

}  // namespace quira::glyphs
