// How the archive's failures are told to the person: in words, with what to
// do about them. The engine's numbers stay in ArchiveResult for the code that
// tells failures apart; no window shows them.
#include "archive/ArchiveStore.h"

#include <QDateTime>
#include "archive/SqliteCodes.h"

using namespace archive::sqlite;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A file that cannot be used as it is: only a sound copy helps. A file held
// by another program is sound: it opens once the other program lets it go.
bool FileUnusable(const ArchiveResult &r)
{
    if (r.Kind == ArchiveFailure::CannotOpen)
        return !r.Description.contains(ArchiveFailureDescription(kSqliteBusy, QString()));
    const int primary = r.Number & 0xFF;
    return r.Kind == ArchiveFailure::Other && (primary == kSqliteCorrupt || primary == kSqliteNotADb);
}

QString DescriptionOf(const ArchiveResult &r)
{
    return r.Description.isEmpty() ? QStringLiteral("Operazione sull'archivio non riuscita.") : r.Description;
}

}  // namespace

QString ArchiveFailureAdvice(const ArchiveResult &r, const QString &redo)
{
    if (r.Kind == ArchiveFailure::NullValue)
        return QStringLiteral("Cancellare il record e salvare di nuovo i parametri della periferica.");
    if (r.Kind == ArchiveFailure::FileNotFound)
        return QStringLiteral("Ripristinare il file dell'archivio nella sua cartella, poi ") + redo;
    if (FileUnusable(r))
        return QStringLiteral("Sostituire il file con una copia integra dell'archivio, poi ") + redo;
    if (r.Kind == ArchiveFailure::Other && (r.Number & 0xFF) == kSqliteReadOnly)
        return QStringLiteral("Togliere la sola lettura al file dell'archivio, poi ") + redo;
    return QStringLiteral("Rimuovere la causa indicata, poi ") + redo;
}

QString ArchiveFailureWords(const ArchiveResult &r, const QString &headline, const QString &redo)
{
    return headline + kCrLf + DescriptionOf(r) + kCrLf + ArchiveFailureAdvice(r, redo);
}

QString ArchiveErrorText(const ArchiveResult &r, const QString &redo)
{
    switch (r.Kind) {
    case ArchiveFailure::EmptySet:
        return QStringLiteral("RICHIESTA NON VALIDA.\r\nNON CI SONO DATI DA SALVARE!");
    case ArchiveFailure::RowGone:
        return ArchiveRowGoneText(true);
    case ArchiveFailure::NullValue:
        return QStringLiteral("ATTENZIONE: Presenza di campi con valore <NULLO> all'interno della tabella!") + kCrLf +
               ArchiveFailureAdvice(r, redo);
    default:
        return QStringLiteral("ATTENZIONE: ") + DescriptionOf(r) + kCrLf + ArchiveFailureAdvice(r, redo);
    }
}

QString ArchiveRowGoneText(bool untouched)
{
    return QStringLiteral("ATTENZIONE: IL RECORD SELEZIONATO NON E' PIU' PRESENTE NELL'ARCHIVIO!") + kCrLf +
           QStringLiteral("È stato cancellato o sostituito da un altro programma.") + kCrLf +
           (untouched ? QStringLiteral("Nessun record è stato modificato. ") : QString()) +
           QStringLiteral("La tabella è stata aggiornata: selezionare di nuovo la periferica.");
}

// --- fixed texts ----------------------------------------------------------------

QString ArchiveDateText(const QDateTime &now)
{
    // The Italian short date and time whatever the machine's locale: all
    // digits, so no month name of another language reaches the archive.
    return now.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString ArchiveFailureDescription(int code, const QString &engineText)
{
    // Extended codes carry the primary one in their low byte.
    switch (code & 0xFF) {
    case kSqliteReadOnly:
        return QStringLiteral("Il file dell'archivio è in sola lettura: non è possibile salvare.");
    case kSqliteCorrupt:
    case kSqliteNotADb:
        return QStringLiteral("Il file dell'archivio è danneggiato.");
    case kSqliteBusy:
    case kSqliteLocked:
        return QStringLiteral("L'archivio è in uso da un altro programma: riprovare tra poco.");
    case kSqliteFull:
        return QStringLiteral("Disco pieno: non è possibile scrivere nell'archivio.");
    case kSqliteCantOpen:
        return QStringLiteral("Impossibile aprire il file dell'archivio.");
    case kSqliteIoErr:
        return QStringLiteral("Errore di lettura o scrittura sul file dell'archivio.");
    default:
        return engineText;
    }
}

QString IdentDuplicatoTextParam()
{
    return QStringLiteral("IDENT DUPLICATO!\r\n"
                          "Il valore di Ident risulta già utilizzato da un'altra periferica! \r\n"
                          "Per salvare i parametri con le nuove impostazioni:\r\n"
                          "1- Aprire l'archivio parametri\r\n"
                          "2- Cancellare la vecchia periferica\r\n"
                          "3- Salvare i parametri della nuova periferica");
}

QString IdentDuplicatoTextArchivio()
{
    return QStringLiteral("ATTENZIONE: IDENT DUPLICATO!\r\n"
                          "Il valore di Ident risulta già utilizzato da un'altra periferica! \r\n"
                          "Per salvare comunque i nuovi parametri occorre prima cancellare\r\n"
                          "il record già esistente.");
}
