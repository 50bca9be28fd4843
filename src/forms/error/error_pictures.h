#pragma once
// The two pictures of the error window, painted so they need no image files: the
// background that fills the window and the round warning icon beside the heading.
#include <QPixmap>
#include <QSize>

namespace quira {

// Background of the error window: a navy side panel, a soft light page with the heading
// "Mensagem" beside where the icon sits, a hairline frame (the window has no border).
QPixmap errorBackgroundPicture(QSize size = QSize(479, 208));

// The icon: an amber disc with a white exclamation mark and a soft shadow, on transparency.
QPixmap errorIconPicture(QSize size = QSize(53, 57));

}  // namespace quira
