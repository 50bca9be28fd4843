#pragma once
// The white toolbar strip at the top of every window:
//
//   Panel_ToolBar      white strip, 37 pixels high
//     Panel_TopToolBar 5-pixel white spacer
//     ToolBar1         30-pixel row of buttons, left to right (member toolBar)
//     Bevel_Panel      3-pixel line at the bottom
//
// Buttons are flat, 65 by 26 pixels, caption under an optional glyph, bold navy text.
#include <QString>

class QFrame;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace quira {

struct ToolbarStrip {
    QFrame* Panel_ToolBar = nullptr;
    QWidget* Panel_TopToolBar = nullptr;
    QWidget* toolBar = nullptr;
    QFrame* Bevel_Panel = nullptr;

    // Adds a button at the right end of toolBar, named `name` (its object name).
    QToolButton* addButton(const QString& name, const QString& caption, const QString& hint);
    // Adds a divider (a thin vertical line) at the right end.
    QFrame* addDivider(const QString& name);
};

// Builds the strip as the first item of `layout` (the window's top-level vertical layout).
ToolbarStrip buildToolbarStrip(QWidget* window, QVBoxLayout* layout);

// Gives a tool button the common look (flat, 65 by 26, bold navy).
void styleToolButton(QToolButton* button);

}  // namespace quira
