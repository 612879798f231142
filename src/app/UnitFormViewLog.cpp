/*
 * A separate top-level window that shows a read-only copy of the status log. ShowLog replaces the
 * whole text and brings the window forward, and AppendLine adds single lines after that. Closing
 * the window empties the text, so what it shows next starts from the next ShowLog call.
 */
#include "app/UnitFormViewLog.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmViewLog::TfrmViewLog(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("frmViewLog"));
    setWindowTitle(QStringLiteral("View Status Log"));
    resize(600, 400);
    memLog = new QPlainTextEdit(this);
    memLog->setObjectName(QStringLiteral("memLog"));
    memLog->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(memLog);
}

// The text is set before the window is shown, so it never appears with stale content.
void TfrmViewLog::ShowLog(const QString& sLogText) {
    memLog->setPlainText(sLogText);
    show();
    raise();
    activateWindow();
}

void TfrmViewLog::AppendLine(const QString& sLine) {
    memLog->appendPlainText(sLine);
}

QString TfrmViewLog::Text() const {
    return memLog->toPlainText();
}

// Focus goes to the text box each time the window is shown, so it can be scrolled with the
// keyboard straight away.
void TfrmViewLog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    memLog->setFocus();
}

void TfrmViewLog::closeEvent(QCloseEvent* event) {
    memLog->clear();
    QWidget::closeEvent(event);
}
