/*
 * Finds the modal window Qt reports as active and ends it, rejecting a dialog so that its exec()
 * returns a cancel result.
 */
#include "app/ModalWindows.h"

#include <QApplication>
#include <QDialog>

bool CancelActiveModalWindow() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
    return true;
}
