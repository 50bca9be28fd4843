/*
 * Turns a failure into something the user sees, either a list of accounting inconsistencies or a
 * message window. Both forms of Translate end in the text one, which picks the branch. The
 * ordinary branch stores the technical text, asks the database for a readable one, fills the memo
 * and then blocks in a modal loop until the window is closed. The same window object serves one
 * failure after another, so memo and stored text hold the latest one, and the copy command reads
 * both.
 */
#include "forms/error/error_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QToolButton>

#include "core/guard.h"
#include "db/query.h"
#include "forms/base/dialogs.h"
#include "forms/base/forms.h"
#include "forms/error/error_pictures.h"
#include "forms/error/inconsistency_viewer.h"

namespace {

constexpr QLatin1StringView kCrLf("\r\n");

// Lines as a memo takes a text: CR LF, CR or LF end a line, and a break at the very end
// opens no further line.
QStringList splitLines(const QString& text)
{
    // Splitting an empty text would give one empty line, not none.
    if (text.isEmpty())
        return {};
    // CR LF comes first in the pattern; otherwise its two characters would count as two breaks and
    // add an empty line.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(breaks);
    // "a\r\nb\n" splits into "a", "b" and "", and the last is dropped. Only one is removed, so
    // blank lines before the final break stay.
    if (lines.size() > 1 && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// Runs a statement for its effect on the server. A select given here is a function call whose
// result nobody reads.
void runStatement(const QString& line)
{
    db::Query query;
    query.sql() << line;
    query.execSql();
}

}  // namespace

TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(479, 208);
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, Qt::white);
    setPalette(windowPalette);
    setAutoFillBackground(true);

    // Sibling widgets stack in the order they are created, so the background must come first to
    // lie beneath the icon, the memo and the button.
    backgroundPicture = new QLabel(this);
    backgroundPicture->setObjectName(QStringLiteral("Image1"));
    backgroundPicture->setGeometry(0, 0, 479, 208);
    backgroundPicture->setPixmap(quira::errorBackgroundPicture(QSize(479, 208)));
    backgroundPicture->setAttribute(Qt::WA_TransparentForMouseEvents);

    iconPicture = new QLabel(this);
    iconPicture->setObjectName(QStringLiteral("Image2"));
    iconPicture->setGeometry(164, 14, 53, 57);
    iconPicture->setPixmap(quira::errorIconPicture(QSize(53, 57)));
    iconPicture->setAttribute(Qt::WA_TranslucentBackground);
    iconPicture->setAttribute(Qt::WA_TransparentForMouseEvents);

    messageMemo = new QPlainTextEdit(this);
    messageMemo->setObjectName(QStringLiteral("Memo1"));
    messageMemo->setGeometry(159, 71, 305, 90);
    messageMemo->setReadOnly(true);
    messageMemo->setFrameShape(QFrame::NoFrame);
    // Tab moves on to the next control instead of being kept by the memo.
    messageMemo->setTabChangesFocus(true);
    messageMemo->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { background: transparent; color: #000080; }"
        "QScrollBar:vertical { width: 8px; background: transparent; margin: 0; }"
        "QScrollBar::handle:vertical { background: #b9c5da; border-radius: 4px; min-height: 18px; }"
        "QScrollBar::handle:vertical:hover { background: #8ea0bf; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    // The viewport is a widget of its own; it must not fill itself either, or it would hide the
    // picture behind the memo.
    messageMemo->viewport()->setAutoFillBackground(false);
    QFont memoFont = messageMemo->font();
    memoFont.setPointSizeF(9.5);
    messageMemo->setFont(memoFont);
    // Replaces the editor's standard menu: a right click now emits the signal that opens memoMenu.
    messageMemo->setContextMenuPolicy(Qt::CustomContextMenu);

    okButton = new QToolButton(this);
    okButton->setObjectName(QStringLiteral("SpeedButton1"));
    okButton->setText(QStringLiteral("&OK"));
    okButton->setGeometry(270, 169, 100, 25);
    okButton->setAutoRaise(true);
    okButton->setCursor(Qt::PointingHandCursor);
    okButton->setStyleSheet(QStringLiteral(
        "QToolButton { color: #000080; font-weight: bold; border: 1px solid #8ea0bf; border-radius: 4px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e3e9f4); }"
        "QToolButton:hover { border-color: #2f5b99;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #d3def0); }"
        "QToolButton:pressed { background: #c6d4ec; }"
        "QToolButton:focus { border: 1px solid #1c3766; }"));
    connect(okButton, &QToolButton::clicked, this, [this] { quira::guarded([this] { SpeedButton1Click(); }); });

    memoMenu = new QMenu(this);
    memoMenu->setObjectName(QStringLiteral("PopupMenu1"));
    copyTechnicalInfoAction = new QAction(QStringLiteral("Copiar informações técnicas"), this);
    copyTechnicalInfoAction->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    closeAction = new QAction(QStringLiteral("Fechar"), this);
    closeAction->setObjectName(QStringLiteral("Fechar1"));
    // Qt treats the main Return key and the keypad's Enter as two keys, so both are listed.
    closeAction->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    closeAction->setShortcutContext(Qt::WindowShortcut);
    memoMenu->addAction(copyTechnicalInfoAction);
    memoMenu->addAction(closeAction);
    addAction(closeAction);  // Enter closes without the menu open
    connect(copyTechnicalInfoAction, &QAction::triggered, this,
            [this] { quira::guarded([this] { Copiarinformaestcnicas1Click(); }); });
    connect(closeAction, &QAction::triggered, this, [this] { quira::guarded([this] { SpeedButton1Click(); }); });
    connect(messageMemo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { memoMenu->popup(messageMemo->mapToGlobal(at)); });

    okButton->setFocus();
}

TF_Erro::~TF_Erro() = default;

void TF_Erro::Translate(QObject* sender, std::exception_ptr failure)
{
    Translate(sender, QString::fromUtf8(quira::exceptionText(failure)));
}

void TF_Erro::Translate(QObject* /*sender*/, const QString& message)
{
    if (message.contains(marcadorContabil(), Qt::CaseSensitive))
        translateAccounting();
    else
        translateOrdinary(message);
}

void TF_Erro::translateAccounting()
{
    // This stands outside the try block: if it throws, neither the viewer nor the clearing step
    // runs.
    runStatement(QStringLiteral("select pkg_inconsistencia_contabil.grava_inconsistencia()"));

    // The clearing step runs whatever happens to the viewer; a failure of the viewer is
    // raised again after it.
    std::exception_ptr viewerFailure;
    {
        // The inner block lets go of the viewer before the clearing statements start.
        quira::FormPtr<TF_ProcessarContabilizacaoInconsistencia> viewer;
        try {
            viewer = quira::makeForm<TF_ProcessarContabilizacaoInconsistencia>();
            viewer->reopenInconsistencias();
            if (viewer->Q_Inconsistencia.recordCount() > 0)
                quira::execModal(viewer.get());
        } catch (...) {
            viewerFailure = std::current_exception();
        }
    }
    // If the first statement throws, the delete is skipped. A failure of either one leaves from
    // here, and a stored viewerFailure is then not raised.
    db::Query clearing;
    clearing.sql() << QStringLiteral("select pkg_inconsistencia_contabil.zera_inconsistencia()");
    clearing.execSql();
    clearing.clear();
    clearing.sql() << QStringLiteral("DELETE FROM quira_fis.inconsistencia_contabilizacao");
    clearing.execSql();
    if (viewerFailure)
        std::rethrow_exception(viewerFailure);
}

void TF_Erro::translateOrdinary(const QString& message)
{
    // Stored before the query, so the copy command has the technical text even when the
    // translation fails.
    sMensagemTecnica = message;
    QString shown;
    try {
        db::Query query;
        query.sql() << QStringLiteral("select pkg_erro.mensagem_erro(:1) mensagem from dual");
        // Bound as a parameter, so quotes in the message need no escaping.
        query.paramByName(QStringLiteral("1")).asString(message);
        query.open();
        shown = query.fieldByName(QStringLiteral("mensagem")).asString();
    } catch (...) {
        // The translation failed (lost connection, no database yet): the technical text is
        // better than no message at all.
        shown = message;
    }
    // Runs for the translated and the fallback text alike, and must come before showCentred(),
    // which does not return until the window is closed.
    setMemoText(shown);
    showCentred();
}

void TF_Erro::setMemoText(const QString& text)
{
    // Every kind of break becomes a single LF, the same character at which memoLines() splits the
    // text again.
    messageMemo->setPlainText(splitLines(text).join(QLatin1Char('\n')));
    // A message longer than the memo is read from its first line.
    messageMemo->moveCursor(QTextCursor::Start);
}

void TF_Erro::showCentred()
{
    // The first call is still inside its modal loop here. Returning leaves that loop in charge, so
    // one OK closes the window for both failures.
    if (isVisible()) {
        // A failure while the window is already up: it shows the newest text.
        raise();
        return;
    }
    // Subtracting the window's own centre gives its top left corner. On a free area of 1920 by
    // 1080 at the origin this is (959, 539) - (239, 103) = (720, 436). With no screen the window
    // keeps its position.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The memo may have kept the focus from an earlier showing, so it is set back to the button
    // each time.
    okButton->setFocus();
    quira::execModal(this);
}

// Ends the modal loop and hides the window without deleting it, which leaves it ready for the next
// failure.
void TF_Erro::SpeedButton1Click() { done(QDialog::Accepted); }

QStringList TF_Erro::memoLines() const
{
    const QString text = messageMemo->toPlainText();
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

QString TF_Erro::informacoesTecnicas() const
{
    // Each line brings its own CR LF and the loop below adds one more per item. A memo with lines
    // "A" and "B" gives "A\r\nB\r\n" and then another CR LF; with the empty item after it, two
    // blank lines stand before the second heading.
    QString memoText;
    for (const QString& line : memoLines())
        memoText += line + kCrLf;
    const QStringList items = {
        QStringLiteral("****** Mensagem Exibida ******"),
        memoText,
        QString(),
        QStringLiteral("****** Mensagem Técnica ******"),
        sMensagemTecnica,
    };
    QString text;
    for (const QString& item : items)
        text += item + kCrLf;
    return text;
}

void TF_Erro::Copiarinformaestcnicas1Click() { QGuiApplication::clipboard()->setText(informacoesTecnicas()); }
