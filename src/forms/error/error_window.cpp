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

const QString kCrLf = QStringLiteral("\r\n");

// Lines as a memo takes a text: CR LF, CR or LF end a line, and a break at the very end
// opens no further line.
QStringList splitLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(breaks);
    if (lines.size() > 1 && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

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

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setPixmap(quira::errorBackgroundPicture(QSize(479, 208)));
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setPixmap(quira::errorIconPicture(QSize(53, 57)));
    Image2->setAttribute(Qt::WA_TranslucentBackground);
    Image2->setAttribute(Qt::WA_TransparentForMouseEvents);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setTabChangesFocus(true);
    Memo1->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { background: transparent; color: #000080; }"
        "QScrollBar:vertical { width: 8px; background: transparent; margin: 0; }"
        "QScrollBar::handle:vertical { background: #b9c5da; border-radius: 4px; min-height: 18px; }"
        "QScrollBar::handle:vertical:hover { background: #8ea0bf; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    Memo1->viewport()->setAutoFillBackground(false);
    QFont memoFont = Memo1->font();
    memoFont.setPointSizeF(9.5);
    Memo1->setFont(memoFont);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setStyleSheet(QStringLiteral(
        "QToolButton { color: #000080; font-weight: bold; border: 1px solid #8ea0bf; border-radius: 4px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e3e9f4); }"
        "QToolButton:hover { border-color: #2f5b99;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #d3def0); }"
        "QToolButton:pressed { background: #c6d4ec; }"
        "QToolButton:focus { border: 1px solid #1c3766; }"));
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { quira::guarded([this] { SpeedButton1Click(); }); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = new QAction(QStringLiteral("Copiar informações técnicas"), this);
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = new QAction(QStringLiteral("Fechar"), this);
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Fechar1->setShortcutContext(Qt::WindowShortcut);
    PopupMenu1->addAction(Copiarinformaestcnicas1);
    PopupMenu1->addAction(Fechar1);
    addAction(Fechar1);  // Enter closes without the menu open
    connect(Copiarinformaestcnicas1, &QAction::triggered, this,
            [this] { quira::guarded([this] { Copiarinformaestcnicas1Click(); }); });
    connect(Fechar1, &QAction::triggered, this, [this] { quira::guarded([this] { SpeedButton1Click(); }); });
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(Memo1->mapToGlobal(at)); });

    SpeedButton1->setFocus();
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
    runStatement(QStringLiteral("select pkg_inconsistencia_contabil.grava_inconsistencia()"));

    // The clearing step runs whatever happens to the viewer; a failure of the viewer is
    // raised again after it.
    std::exception_ptr viewerFailure;
    {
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
    sMensagemTecnica = message;
    QString shown;
    try {
        db::Query query;
        query.sql() << QStringLiteral("select pkg_erro.mensagem_erro(:1) mensagem from dual");
        query.paramByName(QStringLiteral("1")).asString(message);
        query.open();
        shown = query.fieldByName(QStringLiteral("mensagem")).asString();
    } catch (...) {
        // The translation failed (lost connection, no database yet): the technical text is
        // better than no message at all.
        shown = message;
    }
    setMemoText(shown);
    showCentred();
}

void TF_Erro::setMemoText(const QString& text)
{
    Memo1->setPlainText(splitLines(text).join(QLatin1Char('\n')));
    Memo1->moveCursor(QTextCursor::Start);
}

void TF_Erro::showCentred()
{
    if (isVisible()) {
        // A failure while the window is already up: it shows the newest text.
        raise();
        return;
    }
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    SpeedButton1->setFocus();
    quira::execModal(this);
}

void TF_Erro::SpeedButton1Click() { done(QDialog::Accepted); }

QStringList TF_Erro::memoLines() const
{
    const QString text = Memo1->toPlainText();
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

QString TF_Erro::informacoesTecnicas() const
{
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
