/*
 * Builds a fixed-size, non-modal window with a label above a bar running from 0 to 100; callers
 * move the bar and set the text through the public widget pointers.
 */
#include "server/UnitFormDownloadProgress.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TfrmDownloadProgress::TfrmDownloadProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("frmDownloadProgress"));
    setWindowTitle(QStringLiteral("Attendra Progress"));
    setModal(false);
    Label1 = new QLabel(QStringLiteral("Progress"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setMinimumWidth(300);
    auto* column = new QVBoxLayout(this);
    column->addWidget(Label1);
    column->addWidget(ProgressBar1);
    column->setSizeConstraint(QLayout::SetFixedSize);
}
