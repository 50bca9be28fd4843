#pragma once
// The window tests' hook on boxes, modal windows and print dialogs (forms/base/dialogs.h), for
// the test's lifetime:
//   - a message box is recorded and answered: OK, or for a Yes/No question the next of
//     `answers` ("Yes"/"No"; Yes when none is left);
//   - a modal window goes to `onWindow` (rejected when there is none) and is counted;
//   - a print dialog prints into the PDF file `printFile` names and is accepted (without
//     `printFile` it is recorded and answered like a box);
//   - a failure that reaches the guard's handler is recorded as its text.
//
//   testsupport::DialogRecorder hook([](QWidget& window) { static_cast<QDialog&>(window).accept(); });
//   w->B_Visualiza->click();
//   EXPECT_EQ(hook.texts(), QStringList{"Não há dados para a Impressão do Relatório!"});
//   EXPECT_TRUE(hook.errors.isEmpty()) << hook.errors.join('\n').toStdString();
#include <QDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/guard.h"
#include "forms/base/dialogs.h"

namespace testsupport {

class DialogRecorder {
public:
    using WindowHandler = std::function<void(QWidget& window)>;

    explicit DialogRecorder(WindowHandler onWindow = {})
        : m_onWindow(std::move(onWindow)), m_scope([this](const quira::DialogRequest& r) { return answer(r); })
    {
        quira::setExceptionHandler([this](std::exception_ptr e) { errors << QString::fromUtf8(quira::exceptionText(e)); });
    }
    ~DialogRecorder() { quira::setExceptionHandler({}); }
    DialogRecorder(const DialogRecorder&) = delete;
    DialogRecorder& operator=(const DialogRecorder&) = delete;

    std::vector<quira::DialogRequest> boxes;
    QStringList errors;
    QStringList answers;
    int windows = 0;
    std::function<QString()> printFile;

    QStringList texts() const
    {
        QStringList t;
        for (const auto& b : boxes)
            t << b.text;
        return t;
    }

private:
    quira::DialogAnswer answer(const quira::DialogRequest& r)
    {
        if (r.kind == quira::DialogKind::ModalWindow) {
            ++windows;
            if (m_onWindow)
                m_onWindow(*r.window);
            else
                static_cast<QDialog*>(r.window)->reject();
            return {};
        }
        if (r.kind == quira::DialogKind::PrintDialog && printFile) {
            auto* dialog = static_cast<QPrintDialog*>(r.window);
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(printFile());
            quira::DialogAnswer a;
            a.result = QDialog::Accepted;
            return a;
        }
        boxes.push_back(r);
        if (r.buttons & quira::MessageButton::Yes) {
            const QString next = answers.isEmpty() ? QStringLiteral("Yes") : answers.takeFirst();
            return quira::DialogAnswer::pressing(next == QStringLiteral("No") ? quira::MessageButton::No
                                                                              : quira::MessageButton::Yes);
        }
        return quira::DialogAnswer::pressing(quira::MessageButton::OK);
    }

    WindowHandler m_onWindow;
    quira::DialogHookScope m_scope;
};

}  // namespace testsupport
