#pragma once
// A stored parameter set brought back into the parameter window: the row the
// archive window handed over (ArchiveBlob / ArchiveLen, DbCodice, DbIdent,
// DbVersione) decoded into ParamSet, and the question when it belongs to
// another board's code. No widgets: the window acts through ArchivePanelUi
// and ExchangeUi.
#include <cstdint>
#include <QString>

struct AppState;

namespace archive {

class ArchivePanelUi;

// The code box's background when it shows the code of a stored board other
// than the connected one (red 240, green 128, blue 128).
inline constexpr quint32 kForeignCodeColor = 8421616;

// The archive window's "Periferica di riferimento" (txtCodeConn, six digits,
// and txtIdentConn, empty when there is no 8-character Ident): opened from
// the parameter window, the board it read (the code and Ident received,
// txtCodeLista and txtIDLista), so that "Salva" stores the set under that
// board; otherwise CodiceCorrente and IdentText.
void ReferenceBoard(const AppState &st, QString &code, QString &ident);

// The board the event viewer starts from: the board of the last parameter
// read (the code and Ident of its handshake) when one was read, otherwise
// CodiceCorrente as six digits and IdentText (the all-zero Ident when it has
// not 8 characters).
void LastBoardRead(const AppState &st, QString &code, QString &ident);

// The board of the present link: its code as six digits and its Ident, as
// the link's handshake reply gave them.
void LinkedBoard(AppState &st, QString &code, QString &ident);

// formProgGPRS.WaitReadDataBase (result): nothing for 0. Otherwise the
// panel's notices close and the duplicate-Ident mode ends, then the blob
// is walked into ParamSet (ParamSetRead holding the set as it was), the
// connected board's PIN (after a read) and the FWnt bytes are kept, and:
// a set that does not decode asks question 2 ("non sono validi"); one of the
// connected board's code marks what differs; one of another code asks
// question 3 (whose answer marks the whole set).
void WaitReadDataBase(AppState &st, ArchivePanelUi &ui, int16_t result);

// The answer to question 3 by its caption: "Sì" keeps the connected board's
// code and Ident, any other shows the stored board's (the one the question
// named). Either marks every entry of the table to be programmed.
void AnswerCopyQuestion(AppState &st, ArchivePanelUi &ui, const QString &caption, const QString &storedCode,
                        const QString &storedIdent);

// The main window's text while the editor shows archived values.
QString ConsultationText();

}  // namespace archive
