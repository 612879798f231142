#pragma once

#include <QWidget>

class QPlainTextEdit;

// Shows the status log of this run; follows it live while open.
class TfrmViewLog : public QWidget {
    Q_OBJECT
public:
    explicit TfrmViewLog(QWidget* owner);

    void ShowLog(const QString& sLogText);
    void AppendLine(const QString& sLine);
    QString Text() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPlainTextEdit* memLog;
};
