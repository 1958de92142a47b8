#include "params/PutOffRead.h"

#include <algorithm>

#include "params/ParamCommands.h"
#include "params/ReadExchange.h"
#include "AppState.h"

namespace params {

namespace {

const QString kBusy = QStringLiteral("LETTURA RIMANDATA: PERIFERICA OCCUPATA");
const QString CRLF = QStringLiteral("\r\n");

using Wait = PutOffReadState::Wait;

// The window over the editor that the due read waits for.
Wait windowOpen(AppState &st)
{
    if (st.shell.FormAperti.FASCE)
        return Wait::Calendar;
    if (st.shell.FormAperti.DBMSH)
        return Wait::Archive;
    if (!Ui(st).readWaitsFor().isEmpty())
        return Wait::Question;
    return Wait::None;
}

QString waitText(AppState &st, Wait w)
{
    switch (w) {
    case Wait::Calendar: return kBusy + CRLF + QStringLiteral("La lettura partirà alla chiusura del calendario.");
    case Wait::Archive: return kBusy + CRLF + QStringLiteral("La lettura partirà alla chiusura dell'archivio.");
    case Wait::Question: return kBusy + CRLF + Ui(st).readWaitsFor();
    case Wait::None: break;
    }
    return kBusy;
}

// The countdown as it stands, in whole seconds (a tick is 50 ms).
QString armedText(const AppState &st)
{
    const int s = std::max(1, (st.shell.ContaRilettura + 19) / 20);
    return kBusy + CRLF + QStringLiteral("La lettura partirà tra ") + QString::number(s)
           + (s == 1 ? QStringLiteral(" secondo...") : QStringLiteral(" secondi..."));
}

// The set as the person's edits leave it: what the calendar's own load and
// close make of a set nobody touched is no edit. Its load sets the four
// elements of its two band options alike, as its boxes store them.
ParGPRS asEdited(ParGPRS p)
{
    p.Rifasamento.fill(p.Rifasamento[0]);
    p.TxFineMancato.fill(p.TxFineMancato[0]);
    // Its close stores a vacation that is not valid as four 255.
    for (auto &plant : p.Ferie)
        for (auto &e : plant) {
            const bool valid = e[0] >= 1 && e[0] <= 31 && e[2] >= 1 && e[2] <= 31 && e[1] >= 1 && e[1] <= 12
                               && e[3] >= 1 && e[3] <= 12;
            if (!valid)
                e = {255, 255, 255, 255};
        }
    return p;
}

ReadVerdict putOff(AppState &st)
{
    auto &sh = st.shell;
    auto &p = st.ex.PutOff;
    // A countdown already running runs on; each click asks for the board's
    // set over the set as it is now.
    if (sh.ContaRilettura == 0)
        sh.ContaRilettura = 100;
    sh.SequenzaK.clear();
    p.Armed = true;
    p.WaitingFor = Wait::None;
    p.SetAtClick = st.par.ParamSet;
    // The time left of the countdown that runs on.
    SetWarning(st, armedText(st));
    return ReadVerdict::PutOff;
}

}  // namespace

void DropPutOffRead(AppState &st)
{
    st.shell.ContaRilettura = 0;
    st.ex.PutOff = {};
}

ReadVerdict AskReadRule(AppState &st, ReadAsk who, bool editUnderWay)
{
    auto &p = st.ex.PutOff;
    if (who == ReadAsk::Tick) {
        if (!p.Armed)
            return ReadVerdict::Nothing;
        // A run the person started holds the line and the set: it is theirs.
        if (!st.ex.Cmd.cmdREAD || st.ex.UnderWay()) {
            DropPutOffRead(st);
            return ReadVerdict::Dropped;
        }
        // The set as the person left it since the click: a read now would
        // put the board's values back over it.
        if (editUnderWay || asEdited(st.par.ParamSet) != asEdited(p.SetAtClick)) {
            DropPutOffRead(st);
            SetWarning(st, QStringLiteral("LETTURA RIMANDATA ANNULLATA: PARAMETRI MODIFICATI") + CRLF
                               + QStringLiteral("Premere <Leggi parametri> per leggere la periferica."));
            return ReadVerdict::Dropped;
        }
        if (const Wait w = windowOpen(st); w != Wait::None) {
            st.shell.ContaRilettura = 1;  // asked again at the next tick
            if (p.WaitingFor != w)
                SetWarning(st, waitText(st, w));
            p.WaitingFor = w;
            return ReadVerdict::Wait;
        }
    }
    st.shell.BlockDelayElapsed = false;
    // Six single "K" in a row: the board is busy, the read waits 5 s; when
    // due, once more if six more have come meanwhile.
    if (st.shell.SequenzaK.size() == 6)
        return putOff(st);
    DropPutOffRead(st);
    return ReadVerdict::Start;
}

void PutOffReadDue(AppState &st, bool editUnderWay)
{
    if (AskReadRule(st, ReadAsk::Tick, editUnderWay) == ReadVerdict::Start)
        StartRead(st);
}

bool TellPutOffRead(AppState &st)
{
    auto &p = st.ex.PutOff;
    if (!p.Armed)
        return false;
    const Wait w = windowOpen(st);
    p.WaitingFor = w;
    SetWarning(st, w == Wait::None ? armedText(st) : waitText(st, w));
    return true;
}

}  // namespace params
