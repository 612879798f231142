/*
 * Builds the menu bar in two passes: BuildDesignedMenu lays out View and Help, then InjectMenu
 * puts the Tracker menu first and inserts more entries among the designed ones, finding them by
 * object name. So InjectMenu depends on the names the first pass set and must run after it. Each
 * entry's object name is the handle other code connects by.
 */
#include "app/MainMenu.h"

#include <QMenu>
#include <QMenuBar>

namespace {
// An empty key sequence leaves the entry without a shortcut.
QAction* AddEntry(QMenu* menu, const QString& sCaption, const char* name, const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(sCaption);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    return action;
}

// Only separators that later code looks up get a name; mmiFullScreenSep is the anchor InjectMenu
// inserts before.
QAction* AddSeparator(QMenu* menu, const char* name = nullptr) {
    QAction* separator = menu->addSeparator();
    if (name)
        separator->setObjectName(QLatin1String(name));
    return separator;
}
} // namespace

void BuildDesignedMenu(QMenuBar& bar) {
    bar.setObjectName(QStringLiteral("mbMain"));
    QMenu* view = bar.addMenu(QStringLiteral("View"));
    view->setObjectName(QStringLiteral("mmiView"));
    AddEntry(view, QStringLiteral("Toggle Layout Mode"), "mmiLayoutMode");
    AddSeparator(view);
    QMenu* background = view->addMenu(QStringLiteral("Background Image"));
    // A submenu is reached through its menu action, so the name goes on that action.
    background->menuAction()->setObjectName(QStringLiteral("MenuItem2"));
    AddEntry(background, QStringLiteral("Load Image..."), "miLoadBackgroundImage");
    AddSeparator(background);
    AddEntry(background, QStringLiteral("Clear Image..."), "miClearBackgroundImage");
    AddSeparator(background);
    AddEntry(background, QStringLiteral("Center Image"), "miCenterBackgroundImage");
    AddEntry(background, QStringLiteral("Stretch Image To Fit"), "miStretchBackgroundImage");
    AddEntry(background, QStringLiteral("Fade Image"), "miFadeBackgroundImage");
    AddSeparator(background);
    AddEntry(background, QStringLiteral("Reset Image"), "miResetBackgroundImage");
    AddSeparator(view);
    QMenu* colors = view->addMenu(QStringLiteral("Colors"));
    colors->menuAction()->setObjectName(QStringLiteral("MenuItem11"));
    AddEntry(colors, QStringLiteral("Text..."), "miSetTextColor");
    AddEntry(colors, QStringLiteral("Background..."), "miSetBackgroundColor");
    AddEntry(colors, QStringLiteral("Edit Box Background..."), "miSetEditBoxBackgroundColor");
    AddEntry(colors, QStringLiteral("Photo Border..."), "miSetImageBorderColor");
    AddSeparator(colors);
    AddEntry(colors, QStringLiteral("Reset Colors"), "miResetColors");
    AddSeparator(view);
    AddEntry(view, QStringLiteral("Reset Layout..."), "miResetLayout");
    AddSeparator(view, "mmiFullScreenSep");
    AddEntry(view, QStringLiteral("Full Screen"), "mmiFullScreen", QKeySequence(Qt::CTRL | Qt::Key_F));

    QMenu* help = bar.addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("mmiHelp"));
    AddEntry(help, QStringLiteral("View Status Log..."), "mmiViewStatusLog");
    AddSeparator(help);
    AddEntry(help, QStringLiteral("Server Address..."), "mmiServerAddress");
}

// The four lookups below are used without checks, so BuildDesignedMenu must have filled this bar
// first.
void InjectMenu(QMenuBar& bar) {
    // Parented to the bar, so later recursive findChild calls on the bar also reach the Tracker
    // entries.
    auto* mmiTracker = new QMenu(QStringLiteral("Tracker"), &bar);
    mmiTracker->setObjectName(QStringLiteral("mmiTrackerMenu"));
    mmiTracker->menuAction()->setObjectName(QStringLiteral("mmiTracker"));
    // Inserting before the first action puts Tracker leftmost; on an empty bar value(0) is null
    // and the menu is appended.
    bar.insertMenu(bar.actions().value(0), mmiTracker);

    AddEntry(mmiTracker, QStringLiteral("New Events Wizard..."), "mmiNewEventsWizard",
             QKeySequence(Qt::CTRL | Qt::Key_N));
    AddEntry(mmiTracker, QStringLiteral("Sync Events..."), "mmiSyncEvents");
    AddSeparator(mmiTracker, "mmiSep1");
    AddEntry(mmiTracker, QStringLiteral("Enable CardSN Field"), "mmiEnableCardSNField");
    AddSeparator(mmiTracker, "mmiSep2");
    AddEntry(mmiTracker, QStringLiteral("Go Online"), "mmiGoOnline");
    AddSeparator(mmiTracker, "mmiSep3");
    AddEntry(mmiTracker, QStringLiteral("Select Smart Card Reader..."), "mmiSelectSmartCardReader");
    AddSeparator(mmiTracker, "mmiSep4");
    AddEntry(mmiTracker, QStringLiteral("Clear Cached Photos"), "mmiClearCachedPhotos");
    AddEntry(mmiTracker, QStringLiteral("Clear Events..."), "mmiClearEvents");
    AddSeparator(mmiTracker, "mmiSep5");
    AddEntry(mmiTracker, QStringLiteral("Exit"), "mmiExit");

    // The layout toggle gets Ctrl+L only here; Ctrl+N and Ctrl+F are the other shortcuts.
    bar.findChild<QAction*>(QStringLiteral("mmiLayoutMode"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    QMenu* view = bar.findChild<QMenu*>(QStringLiteral("mmiView"));
    // Parented to the View menu, which owns it; it starts checked.
    QAction* sounds = new QAction(QStringLiteral("Sounds"), view);
    sounds->setObjectName(QStringLiteral("mmiSounds"));
    sounds->setCheckable(true);
    sounds->setChecked(true);
    QAction* fullScreenSep = bar.findChild<QAction*>(QStringLiteral("mmiFullScreenSep"));
    // Both go before the full-screen separator, so View ends with Reset Layout, separator, Sounds,
    // separator, Full Screen.
    view->insertSeparator(fullScreenSep)->setObjectName(QStringLiteral("mmiSoundsSep"));
    view->insertAction(fullScreenSep, sounds);
    QMenu* help = bar.findChild<QMenu*>(QStringLiteral("mmiHelp"));
    // Appended after Server Address, so About and Check for Updates end the Help menu.
    AddSeparator(help, "mmiSep6");
    AddEntry(help, QStringLiteral("About Attendra"), "mmiAbout");
    AddEntry(help, QStringLiteral("Check for Updates..."), "mmiUpdate");
}
