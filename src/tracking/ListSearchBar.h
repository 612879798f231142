#pragma once

#include <QWidget>

class CursorTableView;
class QLabel;
class QLineEdit;

// The search box above a list: typing filters the list's rows at once, Esc empties the box, and
// the label beside it counts the rows shown ("12 of 480").
class ListSearchBar : public QWidget {
    Q_OBJECT
public:
    // sPlaceholder says what the box looks in.
    ListSearchBar(CursorTableView& list, const QString& sPlaceholder, QWidget* parent = nullptr);

    // Puts the cursor in the box with its text selected, ready for a new search.
    void Reach();
    void Clear();

    QLineEdit* edtSearch = nullptr;
    QLabel* lblSearchCount = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowCount(int shown, int all);

    CursorTableView& m_list;
};
