#include "maintenance/LeftWaiting.h"

#include "AppState.h"
#include "maintenance/TargetSteps.h"
#include "maintenance/UpLoad.h"
#include "maintenance/UpLoadWindow.h"

namespace maintenance {

LeftIn BoardLeftIn(const AppState &st)
{
    // A transfer under way is no question: every close waits for its end.
    if (TransferUnderWay(st))
        return LeftIn::Nothing;
    if (BoardWaitsInUpLoad(st))
        return LeftIn::UpLoadMode;
    // The board stays transparent with the maintenance window closed.
    if (steps::StillTransparent(st))
        return LeftIn::Transparent;
    return LeftIn::Nothing;
}

QString TextCloseQuestion(LeftIn left)
{
    const QString crLf = QStringLiteral("\r\n");
    const QString ask = crLf + crLf + QStringLiteral("Chiudere comunque il programma?");
    switch (left) {
    case LeftIn::Nothing:
        break;
    case LeftIn::UpLoadMode:
        return TextBoardWaitsInUpLoad() + ask;
    case LeftIn::Transparent:
        return QStringLiteral("LA PERIFERICA RESTA <TRASPARENTE> PER IL TEST MODEM: PASSA AL MODEM I CARATTERI DELLA "
                              "LINEA SERIALE.")
               + crLf + QStringLiteral("PER TORNARE ALLE NORMALI FUNZIONI PREMERE IL PULSANTE DI RESET DELLA PERIFERICA.")
               + ask;
    }
    return {};
}

QString TextResetReminder(const QString &ended)
{
    return ended + QStringLiteral("  RICORDARSI DI PREMERE IL\r\nPULSANTE DI RESET DELLA PERIFERICA PER TORNARE ALLE "
                                  "NORMALI FUNZIONI.");
}

QString TextTestEnded(const AppState &st)
{
    const QString ended = QStringLiteral("FUNZIONE DI TEST TERMINATA");
    const QString crLf = QStringLiteral("\r\n");
    // The upload window's words on the board were written as it closed.
    if (st.maint.UpLoadEseguito || st.maint.UpLoadInAttesa)
        return st.shell.warning() + crLf + ended;
    if (steps::StillTransparent(st)) {
        // The scan window's own reminder, when it closed first, is kept.
        const QString reminder = TextResetReminder(QString());
        const QString said = st.shell.warning();
        return (said.contains(reminder.trimmed()) ? said : TextResetReminder(QStringLiteral("TEST MODEM TERMINATO.")))
               + crLf + ended;
    }
    return ended;
}

}  // namespace maintenance
