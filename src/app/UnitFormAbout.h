/*
 * Declares the about dialog, whose title and version texts are filled in through SetTexts.
 */
#pragma once

#include <QDialog>

class QLabel;

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* owner);

    void SetTexts(const QString& sTitle, const QString& sVersion);

private:
    QLabel* lblTitle;
    QLabel* lblVersion;
};
