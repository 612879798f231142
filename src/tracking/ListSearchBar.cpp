/*
 * Puts a search box and a count label side by side. Every text change is passed to the list's
 * SetSearchText. The filter's CountChanged signal rewrites the label as "shown of all".
 */
#include "tracking/ListSearchBar.h"

#include "tracking/CursorTableView.h"
#include "tracking/ListSearch.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

ListSearchBar::ListSearchBar(CursorTableView& list, const QString& sPlaceholder, QWidget* parent)
    : QWidget(parent), m_list(list) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 2);
    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setPlaceholderText(sPlaceholder);
    edtSearch->setClearButtonEnabled(true);
    edtSearch->installEventFilter(this);
    lblSearchCount = new QLabel(this);
    lblSearchCount->setObjectName(QStringLiteral("lblSearchCount"));
    row->addWidget(edtSearch, 1);
    row->addWidget(lblSearchCount);

    ListSearchFilter& filter = m_list.Search();
    connect(edtSearch, &QLineEdit::textChanged, this,
            [this](const QString& sText) { m_list.SetSearchText(sText); });
    connect(&filter, &ListSearchFilter::CountChanged, this, &ListSearchBar::ShowCount);
    // No CountChanged has fired yet, so the label is filled once here from the filter's current
    // counts.
    ShowCount(filter.ShownRows(), filter.AllRows());
}

void ListSearchBar::ShowCount(int shown, int all) {
    lblSearchCount->setText(QStringLiteral("%1 of %2").arg(shown).arg(all));
}

void ListSearchBar::Reach() {
    edtSearch->setFocus(Qt::ShortcutFocusReason);
    edtSearch->selectAll();
}

void ListSearchBar::Clear() {
    // Clearing emits textChanged, so the filter sees the empty text through the connection above.
    edtSearch->clear();
}

bool ListSearchBar::eventFilter(QObject* watched, QEvent* event) {
    // Esc is consumed only when there is text to remove. When the box is already empty, Esc goes
    // on to the usual handling.
    if (watched == edtSearch && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !edtSearch->text().isEmpty()) {
        Clear();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
