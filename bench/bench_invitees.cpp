// A guest list of 20,000 invitees: loading the CSV file into the import dialog (target 1 s),
// and importing it into an event that already holds 20,000 invitations, its grid on screen,
// including the save at the end (target 1 s).
#include "BenchFigures.h"
#include "EventTables.h"

#include "events/InvitationList.h"
#include "events/InvitationsListModel.h"
#include "events/InvitationsView.h"
#include "events/InviteeCsv.h"
#include "events/UnitFormImportInvitees.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

namespace {
constexpr int kInvitees = 20000;

QByteArray GuestList(int first, int count) {
    QByteArray csv("MEM_NO,KEY_CODE,USERNAME,EMAIL,REGISTRATION_DATE,COMPANY\r\n");
    for (int i = first; i < first + count; ++i)
        csv += QStringLiteral(
                   "M%1,A%2,agent%1,\"Agent %1, Realtor\" <agent%1@example.test>,1/%3/2026,Realty %4\r\n")
                   .arg(i)
                   .arg(qint64(i) * 7, 9, 10, QLatin1Char('0'))
                   .arg(i % 28 + 1)
                   .arg(i % 97)
                   .toUtf8();
    return csv;
}
} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    EventTables tables;
    if (!tables.loaded)
        return 1;
    DataModule& dm = tables.dm;
    tables.AddEvent(QStringLiteral("OTHER"), QStringLiteral("Other event"), QDate(2026, 3, 1), {});
    tables.AddEvent(QStringLiteral("E1"), QStringLiteral("Open house"), QDate(2026, 3, 14), {});
    InvitationList list(dm, tables.shell);
    InvitationsView view(dm, list);
    list.SetFreezeView([&view](bool bFrozen) { view.Model().Freeze(bFrozen); });
    view.resize(700, 500);
    view.show();

    // The event's existing list and a list of another event, as a sync would leave them.
    for (const char* sEventID : {"E1", "OTHER"}) {
        auto invitations = dm.cdsInvitations.Clone();
        for (int i = 0; i < kInvitees; ++i)
            AddRecord(*invitations,
                      {{"EventID", sEventID},
                       {"ExternalID", QStringLiteral("OLD%1").arg(i)},
                       {"CardSN", QStringLiteral("B%1").arg(qint64(i) * 7, 9, 10, QLatin1Char('0'))},
                       {"Uploaded", true}});
    }
    dm.SaveNow();
    dm.cdsEvents.Locate(QStringLiteral("EventID"), QStringLiteral("E1"), LocateMode::Exact);
    QApplication::processEvents();

    const QString path = tables.dir.filePath(QStringLiteral("guests.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(GuestList(1, kInvitees)) < 0)
        return 2;
    file.close();

    TfrmImportInvitees dialog(tables.shell);
    dialog.Init();
    dialog.resize(596, 400);
    dialog.show();
    QElapsedTimer timer;
    timer.start();
    dialog.LoadFile(path);
    QApplication::processEvents();
    Report("load a CSV of 20,000 invitees into the dialog", timer.nsecsElapsed() / 1e6, 1000);
    const QStringList lines = dialog.Lines();
    if (lines.size() != kInvitees)
        return 3;

    tables.shell.importAnswers.enqueue({mrOk, lines});
    timer.restart();
    list.DoImportInvitees();
    QApplication::processEvents();
    Report("import them into an event of 20,000 invitations, saved", timer.nsecsElapsed() / 1e6, 1000);
    std::printf("%s\n", qPrintable(tables.shell.LastStatus()));

    // Doubling the quotes of a value made of nothing else grows with its length, not its square.
    const QString quotes(10 * 1024 * 1024, QLatin1Char('"'));
    timer.restart();
    const QString joined = JoinCsvLine({quotes});
    Report("join a value of 10 MB of double quotes", timer.nsecsElapsed() / 1e6, 1000);
    if (joined.size() != 2 * quotes.size() + 2)
        return 5;
    return view.Model().rowCount() == 2 * kInvitees ? 0 : 4;
}
