#pragma once

#include <QSortFilterProxyModel>
#include <QStringList>
#include <vector>

class CursorListModel;

// A text as the search compares it: lower case, accents and other marks dropped, a few letters
// spelt out ("Zoë" and "ZOE" give "zoe", "Øster" gives "oster", "Straße" gives "strasse").
QString SearchFolded(const QString& sText);

// The rows of a cursor list whose named fields hold every word of the search text, anywhere,
// whatever the case and accents. The rows keep the list's own order; the table, its cursor,
// its sort and its event are never touched, so everything that reads the table (export, draw,
// check-in) sees all of it.
class ListSearchFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit ListSearchFilter(CursorListModel& source, QObject* parent = nullptr);

    // The fields a search looks in; none means the list is never filtered.
    void SetSearchFields(const QStringList& fields);
    void SetSearchText(const QString& sText);
    QString SearchText() const { return m_text; }
    bool Searching() const { return !m_words.isEmpty(); }
    // While the list is out of sight every row passes and no text is read: a check-in at the door
    // does not wait for a search nobody sees. Shown again, the search applies anew.
    void SetSuspended(bool bSuspended);
    // Rows shown and rows of the list.
    int ShownRows() const { return rowCount(); }
    int AllRows() const;

Q_SIGNALS:
    void CountChanged(int shown, int all);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    void BuildKeys() const;
    void ForgetKeys() { m_keysValid = false; }
    void AnnounceCount();

    CursorListModel& m_source;
    QVector<int> m_fieldIndexes;
    QString m_text;
    QStringList m_words;
    bool m_suspended = false;
    // One folded text per source row, made once per change of the rows, not per keystroke.
    mutable std::vector<QString> m_keys;
    mutable bool m_keysValid = false;
};
