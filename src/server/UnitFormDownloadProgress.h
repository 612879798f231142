#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

// Shows how far a long reply has come; it has no buttons and closes when the transfer ends.
class TfrmDownloadProgress : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDownloadProgress(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
};
