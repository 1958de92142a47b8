#pragma once
#include <array>
#include <functional>
#include <cstdint>
#include <QByteArray>
#include <QString>

#include "params/ExchangeStates.h"
#include "params/PutOffRead.h"

// What the read and programming exchanges show or ask of the parameter
// window (status texts go to the main window's label through ShellState). The engines run without
// widgets: a test or the window installs an implementation; every member
// has a harmless default so an engine runs with none installed.
class ExchangeUi {
public:
    virtual ~ExchangeUi() = default;
    // The command buttons changed enabling (flags in ExchangeVars::Cmd).
    virtual void commandsChanged() {}
    // formProgGPRS.AggiornaGsm: every page refreshed from ParamSet.
    virtual void AggiornaGsm() {}
    // AggiornaGsm, then `after` once the pages show the set: at once, or,
    // when the refresh has to wait (a help box holds the pages), right after
    // the refresh has run.
    virtual void AggiornaGsmThen(const std::function<void()> &after)
    {
        AggiornaGsm();
        after();
    }
    // formProgGPRS.AbilitaCartelle: pages and tab strip enabled.
    virtual void AbilitaCartelle() {}
    // GSM-ID2 refusal of READ: lablCENTRO emptied, chkGSM unchecked (no Click).
    virtual void clearGsmChoice() {}
    // After a complete ID3 read: the archive question (local archive).
    virtual void askArchiveSave() {}
    // READ or PROGRAM starts: the set the inline panel speaks of is
    // replaced, so every question and notice closes and the duplicate-Ident
    // mode ends.
    virtual void closePanel() {}
    // After a good programming run: store ParamText in the archive.
    virtual void saveProgrammedSet() {}
    // A programming run has ended well (its outcome is being shown).
    virtual void programmedOk() {}
    // What a due put-off read waits for in the window (a question to be
    // answered), in words for the status; empty when nothing holds it.
    virtual QString readWaitsFor() const { return {}; }
    // tbMyCode / tbPIN colour alignment after a complete read.
    virtual void markReadColours() {}
    // An engine wrote the identity fields below (tbMyCode, tbOmissis,
    // txtCodeLista, txtIDLista): the window's boxes show them again.
    virtual void identityBoxesChanged() {}
    // The window's own 50 ms timer switched on or off.
    virtual void timerOndaChanged(bool /*enabled*/) {}
    // The current tab of tbsPROG (1..7).
    virtual int currentTab() const { return 1; }
    // PROGRAM refusals 3 and 4: the server and LAN address boxes.
    virtual bool CheckQuery() { return true; }
    virtual bool CheckIpLan() { return true; }
    // PROGRAM: the channel and the address boxes stored into ParamSet.
    virtual void SalvaIndirizzi() {}
};

// Which command buttons of the parameter window are enabled.
struct ExchangeCommands {
    bool cmdREAD = true;
    bool cmdPROG = false;
    bool cmdBOOT = false;
    bool qxRdWrFile = true;
    bool qxButtons_close = true;
};

// Read and programming exchange bookkeeping.
struct ExchangeVars {
    int16_t ExchangeState = params::ExState::Idle;  // values and ranges: params/ExchangeStates.h
    int16_t ExpectedRxLen = 0;     // bytes the current request waits for
    bool RxGracePending = false;   // a reply failed late in its wait: 4 more ticks
    int RxGraceLen = 0;            // bytes received when the grace was last granted
    QByteArray RxFollowing;        // what came behind the reply just taken (a frame of the board's own)
    QByteArray RxTail;             // a frame behind the reply that the chunk cut: the next one completes it
    int AckDopoLink = 0;           // status messages that came ahead of the handshake reply, acknowledged once linked
    long RxBytesLooked = 0;        // received bytes the reply waits have looked at (a count for the benches)
    bool StatusInAckWait = false;  // a status message came in this write's acknowledgement wait
    int StatusGraceLen = 0;        // bytes behind that message when its grace was last granted
    // The entry just stored was sent more than once: the board may still
    // acknowledge its other sends (AcksOwed of them), and the next entry
    // waits for those.
    bool SecondAckWait = false;
    int AcksOwed = 0;
    bool ReadDone = false;         // a read has ended; TimerOnda reports it
    bool ProgDone = false;         // a programming run has ended; TimerOnda reports it
    bool EsitoOk = false;          // verdict on the last reply examined
    bool KeepTimerOnda = false;    // keeps TimerOnda running
    bool ReadAllPending = true;    // after the handshake, read version and whole set
    bool ArchiveView = true;       // the values shown do not come from a completed read
    int16_t ProgTabIndex = 0;      // tab last shown (1..7); outlives the window
    int LastReplyLen = 0;          // length of the last reply FineAttesa accepted
    bool ModoID3 = false;          // set at the window's load, never cleared
    bool TimerOndaEnabled = false; // formProgGPRS.TimerOnda enabled

    // A read whose records did not all arrive or decode: reported apart from a
    // full success, and the as-read copy is not taken.
    bool CodeNot6 = false;         // the code just read has no six-digit form
    bool ReadIncomplete = false;
    int MissingIndex = -1;

    // The identity boxes of the window (the code and Ident boxes of tab 1,
    // the handshake's code and Ident in frameGarbage) as the engines, the
    // closing line and the archive read them. The window keeps its boxes and
    // these fields in step both ways (identityBoxesChanged above).
    QString txtIDLista;            // Ident received in the handshake, 8 hex digits
    QString txtCodeLista;          // code received in the handshake, 6 digits
    QString tbMyCode;              // code box of tab 1, 6 digits
    QString tbOmissis;             // Ident box of tab 1, 8 hex digits

    // PROGRAM on a link that went down (the port's device left and came
    // back): a handshake first, then the run, on the board that was read.
    // What the handshake overwrites of the set is kept here for the run,
    // and given back when a handshake of READ or PROGRAM fails.
    struct Kept {
        uint32_t PeriphCode = 0;
        uint8_t PeriphAddr = 0;
        bool ModoGsm = false;
    };
    struct {
        bool Pending = false;
        Kept Set, SetRead;               // of ParamSet and ParamSetRead
        std::array<uint8_t, 4> IdentBytes{};  // of ParamSet
    } Relink;

    // The read a busy board put off: its one owner is params/PutOffRead.
    params::PutOffReadState PutOff;

    ExchangeCommands Cmd;
    ExchangeUi *ui = nullptr;      // not owned

    // A read, a restart or a programming run is under way: the state word is
    // off idle, or an end is set that the running TimerOnda has still to show.
    // An end set with the timer off is shown by nobody and counts for nothing.
    bool UnderWay() const
    {
        namespace X = params::ExState;
        if (X::IsWriteState(ExchangeState) || (X::IsReadState(ExchangeState) && ExchangeState != X::Idle))
            return true;
        return TimerOndaEnabled && (ReadDone || ProgDone);
    }
};
