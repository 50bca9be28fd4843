#pragma once
// Drives a search dialog through the modal-window test hook: records the windows and boxes
// shown and the failures that reach the error handler.
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <ostream>
#include <vector>

#include "core/guard.h"
#include "forms/base/dialogs.h"
#include "search/query_table_model.h"

// Readable QString failures.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{';
    for (const QString& text : list) {
        PrintTo(text, os);
        *os << ", ";
    }
    *os << '}';
}

namespace searchtest {

// Installs the hook and an exception handler for its lifetime. `act` runs on each modal
// window (shown, not modal) and may type, click and press keys; the window's own result is
// the answer. Message boxes are recorded and answered OK.
class DialogDriver {
public:
    explicit DialogDriver(std::function<void(QDialog&)> act)
        : m_act(std::move(act)), m_hook([this](const quira::DialogRequest& r) { return answer(r); })
    {
        quira::setExceptionHandler([this](std::exception_ptr e) { errors.push_back(quira::exceptionText(e)); });
    }
    ~DialogDriver() { quira::setExceptionHandler({}); }

    std::vector<quira::DialogRequest> boxes;
    std::vector<std::string> errors;
    int windows = 0;

private:
    quira::DialogAnswer answer(const quira::DialogRequest& r)
    {
        if (r.kind == quira::DialogKind::ModalWindow) {
            ++windows;
            m_act(*static_cast<QDialog*>(r.window));
            return {};
        }
        boxes.push_back(r);
        quira::DialogAnswer ok;
        ok.button = quira::MessageButton::OK;
        return ok;
    }
    std::function<void(QDialog&)> m_act;
    quira::DialogHookScope m_hook;
};

template <class W>
W* child(QWidget& window, const char* name)
{
    W* w = window.findChild<W*>(QString::fromLatin1(name));
    if (!w)
        throw std::runtime_error(std::string("no control ") + name);
    return w;
}

// Types the word into the search box (QTest types ASCII only; other text is inserted as a
// paste would).
inline void typeWord(QWidget& window, const QString& word)
{
    auto* box = child<QLineEdit>(window, "Word_Search");
    box->clear();
    bool ascii = true;
    for (QChar c : word)
        ascii = ascii && c.unicode() >= 32 && c.unicode() < 127;
    if (ascii)
        QTest::keyClicks(box, word);
    else
        box->insert(word);
}

inline void pressEnterInWord(QWidget& window)
{
    QTest::keyClick(child<QLineEdit>(window, "Word_Search"), Qt::Key_Return);
}

inline void clickTitle(QTableView& grid, int column)
{
    QCoreApplication::processEvents();  // the grid lays its header out after an event
    QHeaderView* header = grid.horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
}

// Text of a column of the grid, row by row in display order.
inline QStringList gridColumn(QTableView& grid, int column)
{
    QStringList values;
    QAbstractItemModel* model = grid.model();
    for (int row = 0; row < model->rowCount(); ++row)
        values << model->index(row, column).data().toString();
    return values;
}

}  // namespace searchtest
