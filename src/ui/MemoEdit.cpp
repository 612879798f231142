/*
 * Tracks user edits separately from text set by the program. ShowText raises m_showing to hide its
 * own change from TextChanged, which marks the edit and trims overlong input, and focus loss
 * reports it.
 */
#include "ui/MemoEdit.h"

MemoEdit::MemoEdit(int maxLength, QWidget* parent) : QPlainTextEdit(parent), m_maxLength(maxLength) {
    connect(this, &QPlainTextEdit::textChanged, this, &MemoEdit::TextChanged);
}

void MemoEdit::ShowText(const QString& sText) {
    m_edited = false;
    if (toPlainText() == sText)
        return;
    m_showing = true;
    setPlainText(sText);
    m_showing = false;
}

void MemoEdit::TextChanged() {
    if (m_showing)
        return;
    m_edited = true;
    if (toPlainText().size() <= m_maxLength)
        return;
    // Cut what was typed or pasted beyond the field's length.
    setPlainText(toPlainText().left(m_maxLength));
    moveCursor(QTextCursor::End);
}

void MemoEdit::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    if (m_edited)
        Q_EMIT EditingFinished();
}
