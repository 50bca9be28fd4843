#pragma once
// Glyphs of the report windows' buttons, painted so they need no image files.
#include <QIcon>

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

}  // namespace quira::glyphs
