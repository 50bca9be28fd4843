/*
 * Builds the strip that sits on top of a window and gives its buttons one look. buildToolbarStrip
 * makes the nested panels and returns a small struct of plain pointers; the widgets belong to
 * their Qt parents, so copies of the struct refer to the same strip. addButton and addDivider then
 * fill the button row from left to right in the order of the calls. They need the row layout that
 * buildToolbarStrip creates, so they must not be called on a default-made struct, whose pointers
 * are null.
 */
#include "forms/base/toolbar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace quira {
namespace {

// The fill must be switched on: a child frame otherwise paints no background, and the white in the
// palette would not show.
QFrame* whitePanel(QWidget* parent, const char* name, int height)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFixedHeight(height);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    return panel;
}

}  // namespace

void styleToolButton(QToolButton* button)
{
    button->setAutoRaise(true);
    button->setFixedSize(65, 26);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // A click leaves the keyboard focus where it was, so the field being edited gets no focus-out
    // event from it.
    button->setFocusPolicy(Qt::NoFocus);
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    font.setBold(true);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    button->setPalette(palette);
}

QToolButton* ToolbarStrip::addButton(const QString& name, const QString& caption, const QString& hint)
{
    auto* button = new QToolButton(toolBar);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    styleToolButton(button);
    // The cast relies on the row's layout being the QHBoxLayout set in buildToolbarStrip. With
    // only the stretch in it, count() is 1 and the first button goes to index 0; the next goes to
    // index 1.
    auto* layout = static_cast<QHBoxLayout*>(toolBar->layout());
    layout->insertWidget(layout->count() - 1, button);  // before the closing stretch
    return button;
}

QFrame* ToolbarStrip::addDivider(const QString& name)
{
    auto* divider = new QFrame(toolBar);
    divider->setObjectName(name);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setFixedSize(8, 26);
    auto* layout = static_cast<QHBoxLayout*>(toolBar->layout());
    layout->insertWidget(layout->count() - 1, divider);
    return divider;
}

ToolbarStrip buildToolbarStrip(QWidget* window, QVBoxLayout* layout)
{
    ToolbarStrip strip;
    // The three parts fill this height exactly: 5 + 30 + 2 = 37, with no margins or spacing in the
    // column.
    strip.Panel_ToolBar = whitePanel(window, "Panel_ToolBar", 37);
    auto* column = new QVBoxLayout(strip.Panel_ToolBar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    strip.Panel_TopToolBar = whitePanel(strip.Panel_ToolBar, "Panel_TopToolBar", 5);
    column->addWidget(strip.Panel_TopToolBar);

    strip.toolBar = whitePanel(strip.Panel_ToolBar, "ToolBar1", 30);
    auto* row = new QHBoxLayout(strip.toolBar);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(0);
    row->addStretch(1);
    column->addWidget(strip.toolBar);

    strip.Bevel_Panel = new QFrame(strip.Panel_ToolBar);
    strip.Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    strip.Bevel_Panel->setFrameShape(QFrame::HLine);
    strip.Bevel_Panel->setFrameShadow(QFrame::Sunken);
    strip.Bevel_Panel->setFixedHeight(2);
    column->addWidget(strip.Bevel_Panel);

    layout->insertWidget(0, strip.Panel_ToolBar);
    return strip;
}

}  // namespace quira
