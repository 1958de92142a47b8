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
    if (st.shell.FormAperti.Target && steps::StillTransparent(st))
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

}  // namespace maintenance
