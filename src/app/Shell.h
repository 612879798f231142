#pragma once

#include <QString>

// Modal results the program's callers compare against.
enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

enum class MsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

enum MsgDlgButton : unsigned { mbOK = 1u, mbYes = 2u, mbNo = 4u, mbCancel = 8u };
using MsgDlgButtons = unsigned;
constexpr MsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;

// What the program's logic may ask of the screen: the status line, message boxes and
// the modal dialogs. The main window implements it; tests script it.
class Shell {
public:
    virtual ~Shell() = default;

    virtual void Status(const QString& sStatus, bool bLog) = 0;
    virtual int CustomMessageDlg(const QString& Msg, MsgDlgType DlgType, MsgDlgButtons Buttons,
                                 MsgDlgButton DefaultButton, const QString& Cap) = 0;
};
