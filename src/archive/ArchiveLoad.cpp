/*
 * Brings an archived parameter set into the parameter window and settles which board's code and
 * Ident go with it. WaitReadDataBase walks the blob over the live ParamSet, with a copy of the
 * parameter state to fall back on, then either marks the differences at once or raises a question.
 * In the second case the stored code and Ident wait in st.arc.Panel, and AnswerCopyQuestion
 * finishes the work once a caption is picked. The three board functions hand back a code and Ident
 * pair through their reference arguments.
 */
#include "archive/ArchiveLoad.h"

#include "AppState.h"
#include "archive/ParamArchiving.h"
#include "link/Conversions.h"
#include "params/CheckVariati.h"
#include "params/LinkOps.h"
#include "params/Records.h"

namespace archive {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kEight = QString(8, QLatin1Char(' '));

ExchangeUi *exUi(AppState &st) { return st.ex.ui; }

void refreshEditor(AppState &st)
{
    // The pointer may be null: the values already set in st.ex then stand without a window to show
    // them.
    if (ExchangeUi *u = exUi(st)) {
        u->identityBoxesChanged();
        u->AggiornaGsm();
    }
}

}  // namespace

QString ConsultationText()
{
    return QStringLiteral("PARAMETRI MOSTRATI SOLO PER CONSULTAZIONE. PER INVIARLI ALLA PERIFERICA PRIMA OCCORRE") +
           kCrLf +
           QStringLiteral("EFFETTUARE UNA CONNESSIONE CON TELELETTURA. Alcuni parametri mostrati potrebbero non") +
           kCrLf +
           QStringLiteral("essere disponibili a seconda della <Versione> di Fw a bordo della periferica. ");
}

void ReferenceBoard(const AppState &st, QString &code, QString &ident)
{
    const bool fromEditor = st.arc.ChiamanteArchivio == 1 && st.shell.FormAperti.ProgGPRS;
    code = fromEditor ? st.ex.txtCodeLista : QString::number(st.par.CodiceCorrente);
    // PadCode6 works on the string in place and reports whether it could; an editor text it
    // refuses gives way to CodiceCorrente.
    if (!PadCode6(code)) {
        code = QString::number(st.par.CodiceCorrente);
        PadCode6(code);
    }
    ident = fromEditor ? st.ex.txtIDLista : st.par.IdentText;
    // Code and Ident fall back separately: an editor Ident of 7 characters is replaced by
    // IdentText, while the editor's code stays.
    if (ident.size() != 8)
        ident = st.par.IdentText.size() == 8 ? st.par.IdentText : QString();
}

void LastBoardRead(const AppState &st, QString &code, QString &ident)
{
    // A copy, because PadCode6 changes its argument and st is const here.
    QString read = st.ex.txtCodeLista;
    const QString &readIdent = st.ex.txtIDLista;
    // Code and Ident are taken together or not at all, so the pair never mixes the board read with
    // the current one.
    if (PadCode6(read) && readIdent.size() == 8 && readIdent != QLatin1String("00000000")) {
        code = read;
        ident = readIdent;
        return;
    }
    code = QString::number(st.par.CodiceCorrente);
    PadCode6(code);
    ident = st.par.IdentText.size() == 8 ? st.par.IdentText : QStringLiteral("00000000");
}

void LinkedBoard(AppState &st, QString &code, QString &ident)
{
    code = QString::number(st.par.ParamSet.PeriphCode);
    PadCode6(code);
    params::IdentToHex(st, ident);
}

void WaitReadDataBase(AppState &st, ArchivePanelUi &ui, int16_t result)
{
    if (result == 0)
        return;
    // The stored set replaces the one the panel speaks of: its notices
    // close and the duplicate-Ident mode ends. A question still open keeps
    // the set it asks about (the archive window refuses before it gets here).
    if (!AskPanel(st, ui, PanelCommand::ArchiveLoad))
        return;
    ParGPRS &set = st.par.ParamSet;
    // A set that stops decoding half way would leave a mix of the stored
    // and the shown values, marks and capabilities: it changes nothing.
    const ParamState before = st.par;
    // Must come before the walk, which overwrites ParamSet: the PINN and FWnt put back below are
    // taken from this copy.
    st.par.ParamSetRead = set;
    const bool decoded = params::WalkArchiveBlob(st);
    if (decoded) {
        // Every record of the stored set: a whole set again.
        st.par.ParamSetIncomplete = false;
        if (st.ex.ArchiveView) {
            // Nothing was read: the stored version decides what applies.
            set.VersioneFw = st.arc.DbVersione;
            // Works on st.par, so the stored VersioneFw has to be in the set first.
            params::DecodificaVersione(st.par);
        } else {
            set.PINN = st.par.ParamSetRead.PINN;  // the connected board's SIM PIN stays
        }
    }
    set.FWnt = st.par.ParamSetRead.FWnt;

    if (!decoded) {
        // Puts back ParamSetRead as well as ParamSet; `set` stays valid, since the assignment
        // fills the same object.
        st.par = before;
        WarnPanel p;
        p.question = kWarnLoadNotValid;
        p.text = QStringLiteral("I parametri selezionati dal file archivio") + kCrLf +
                 QStringLiteral("della periferica con codice: ") + st.arc.DbCodice + kCrLf +
                 QStringLiteral("non sono validi !");
        p.captions = {QString(), QStringLiteral("Ok"), QString()};
        ShowWarn(st, ui, p);
        return;
    }
    // Compared as text, so both codes need the same leading zeros to count as one board.
    if (st.ex.txtCodeLista == st.arc.DbCodice) {
        st.ex.tbMyCode = st.arc.DbCodice;
        st.ex.tbOmissis = st.arc.DbIdent;
        refreshEditor(st);
        if (st.ex.ArchiveView)
            st.shell.setWarning(ConsultationText());
        params::ControllaVariati(st.par, true);
    } else {
        WarnPanel p;
        p.question = kWarnLoadCopy;
        p.text = QStringLiteral("Copia parametri dalla periferica con codice:") + kCrLf + kEight + st.arc.DbCodice +
                 kCrLf + QStringLiteral("sulla periferica con codice:") + kCrLf + kEight + st.ex.txtCodeLista + kCrLf +
                 QStringLiteral("Se la risposta è <No>, il <Codice> mostrato sarà "
                                "quello della periferica letta dall'archivio.") +
                 kCrLf + QStringLiteral("Se la risposta è <Sì>, verrà mantenuto il <Codice> originale.") + kCrLf;
        if (!st.ex.ArchiveView)
            p.text += QStringLiteral("NOTA: PIN E IDENT RESTANO INVARIATI!");
        p.captions = {QStringLiteral("Sì"), QString(), QStringLiteral("No")};
        // The stored board is noted only when ShowWarn accepts the panel, so that a refused
        // question does not replace the board noted for another.
        if (ShowWarn(st, ui, p)) {
            // The stored board the question names, for its answer.
            st.arc.Panel.Codice = st.arc.DbCodice;
            st.arc.Panel.Ident = st.arc.DbIdent;
        }
    }
    ui.MostraGenerali();
}

void AnswerCopyQuestion(AppState &st, ArchivePanelUi &ui, const QString &caption, const QString &storedCode,
                        const QString &storedIdent)
{
    if (caption == QStringLiteral("Sì")) {
        st.ex.tbMyCode = st.ex.txtCodeLista;
        st.ex.tbOmissis = st.ex.txtIDLista;
        // The number drops the leading zeros of the text: 000111 gives 111.
        st.par.ParamSet.PeriphCode = st.ex.tbMyCode.toUInt();
        ui.codeBoxForeign(false);
    } else {
        st.ex.tbMyCode = storedCode;
        st.ex.tbOmissis = storedIdent;
        ui.codeBoxForeign(true);
    }
    refreshEditor(st);
    // Bounded by both the declared length and the table's real size: a length of 40 over 32
    // entries marks 32.
    for (int i = 0; i < int(st.par.ParamTableLen) && i < int(st.par.ParamTable.size()); ++i)
        st.par.ParamTable[size_t(i)].Modified = true;
    if (st.ex.ArchiveView)
        st.shell.setWarning(ConsultationText());
}

}  // namespace archive
