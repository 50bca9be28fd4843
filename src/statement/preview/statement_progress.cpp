#include "statement/preview/statement_progress.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QWidget>
#include <algorithm>

#include "core/language.h"

namespace quira {
namespace {

// How long the socket is watched before events are processed again.
constexpr int kPollMs = 25;
// Generation processes events at most this often.
constexpr int kGenerationEventsMs = 50;
// A cancel request is repeated at most this often while statements still run.
constexpr int kCancelRepeatMs = 200;

// The dialog's texts in the interface languages (1 Portuguese, 2 Spanish, 3 English).
enum class Text { Preparing, Querying, Page, Cancel };
QString text(Text which)
{
    static const char* const rows[][3] = {
        {"Preparando o relatório...", "Preparando el informe...", "Preparing the report..."},
        {"Consultando o banco de dados...", "Consultando la base de datos...", "Querying the database..."},
        {"Gerando a página %1...", "Generando la página %1...", "Generating page %1..."},
        {"Cancelar", "Cancelar", "Cancel"},
    };
    const int language = std::clamp(ActiveLanguage::instance().textLanguage(), 1, 3);
    return QString::fromUtf8(rows[int(which)][language - 1]);
}

}  // namespace

StatementProgress::StatementProgress(QWidget* parent, NoticeHandler showNotice, int showAfterMs)
    : m_parent(parent), m_showNotice(std::move(showNotice)), m_showAfterMs(showAfterMs), m_waitScope(this)
{
    m_clock.start();
    m_sinceEvents.start();
    m_label = text(Text::Preparing);
}

StatementProgress::~StatementProgress()
{
    delete m_dialog;
}

bool StatementProgress::shown() const
{
    return m_dialog && m_dialog->isVisible();
}

void StatementProgress::notice(const StatementMessage& message)
{
    if (m_showNotice)
        m_showNotice(message);
}

void StatementProgress::setLabel(const QString& text)
{
    m_label = text;
    if (m_dialog)
        m_dialog->setLabelText(text);
}

void StatementProgress::querying(const QString&)
{
    setLabel(text(Text::Querying));
    if (m_dialog)
        m_dialog->setRange(0, 0);
}

void StatementProgress::page(int page)
{
    if (page != m_page) {
        m_page = page;
        setLabel(text(Text::Page).arg(page));
    }
    if (m_sinceEvents.elapsed() >= kGenerationEventsMs) {
        m_sinceEvents.restart();
        tick();
    }
    if (m_cancelled)
        throw StatementCancelled();
}

void StatementProgress::wait(PGconn* conn)
{
    m_waitingOn = conn;
    if (m_cancelled)
        sendCancel();
    db::waitForSocket(conn, kPollMs);
    tick();
    m_waitingOn = nullptr;
}

void StatementProgress::cancel()
{
    m_cancelled = true;
    if (m_waitingOn)
        sendCancel();
}

void StatementProgress::sendCancel()
{
    // The statement under way stops on the server and its failure ends the run as cancelled.
    // A request that arrived between two statements is repeated for the next one.
    if (m_lastCancel.isValid() && m_lastCancel.elapsed() < kCancelRepeatMs)
        return;
    m_lastCancel.start();
    db::requestCancel(m_waitingOn);
}

void StatementProgress::tick()
{
    if (!m_dialog && !m_cancelled && m_clock.elapsed() >= m_showAfterMs) {
        m_dialog = new QProgressDialog(m_parent);
        m_dialog->setObjectName(QStringLiteral("StatementProgress"));
        // The statement window's caption, in its language.
        if (m_parent)
            m_dialog->setWindowTitle(m_parent->windowTitle());
        m_dialog->setLabelText(m_label);
        m_dialog->setCancelButtonText(text(Text::Cancel));
        m_dialog->setRange(0, 0);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setWindowModality(Qt::ApplicationModal);
        connect(m_dialog, &QProgressDialog::canceled, this, [this] { cancel(); });
        m_dialog->show();
    }
    // Input reaches only the modal dialog once it shows; before that, none is processed.
    QCoreApplication::processEvents(shown() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

}  // namespace quira
