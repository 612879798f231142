#pragma once

#include <QPlainTextEdit>

// A multi-line entry box that holds at most a given number of characters and says when the
// user leaves it, like a one-line box's editingFinished.
class MemoEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    MemoEdit(int maxLength, QWidget* parent = nullptr);

    // Shows a text from the program: no length cut, not counted as an edit.
    void ShowText(const QString& sText);
    // The user changed the text since it was shown or last committed.
    bool IsEdited() const { return m_edited; }
    void MarkCommitted() { m_edited = false; }

Q_SIGNALS:
    // The user leaves the box after changing its text.
    void EditingFinished();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void TextChanged();

    int m_maxLength;
    bool m_showing = false;
    bool m_edited = false;
};
