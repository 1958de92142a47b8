/*
 * Builds the fixed Italian texts for the help boxes of the parameter window. Four of them are
 * lists of literal lines handed to Lines, which decodes and joins them. ApnHelpText is put
 * together differently: it takes three of its names from GestorePreset in Tab12Rules, so the box
 * shows the same values that StoreGestore stores. No state is kept between calls; each call builds
 * a new string, so the order of calls does not matter.
 */
#include "editor/rules/HelpTexts.h"

#include <QStringList>

#include "editor/rules/Tab12Rules.h"

namespace editor {

namespace {

// The line break goes between lines and not after the last one: three strings give two breaks. An
// empty string in the list becomes a blank line, which is how the texts separate their paragraphs.
QString Lines(std::initializer_list<const char *> lines)
{
    QStringList l;
    // The literals hold accented letters, so they must reach this point as UTF-8 bytes; in another
    // encoding those letters would come out wrong.
    for (const char *s : lines)
        l << QString::fromUtf8(s);
    return l.join(QStringLiteral("\r\n"));
}

}  // namespace

QString RetryWaitHelpText()
{
    // The 5 and 10 seconds are plain text, tied to no constant or check, so a change to the
    // accepted wait has to be made here by hand.
    return Lines({
        "E' il tempo che la periferica attende per avere la",
        "conferma di ricezione da parte del server remoto",
        "prima di ripetere il messaggio.",
        "Il tempo tipico programmato è di 5 secondi.",
        "In alcune condizioni posono essere necessari tempi",
        "più lunghi: il massimo tempo programmabile non può",
        "superare i 10 secondi.",
    });
}

QString ConnectionModeHelpText()
{
    return Lines({
        "CONNESSIONE TRADIZIONALE.",
        "La periferica si connette con il Server remoto quando ha eventi da trasmettere, per un",
        "tempo limitato. Terminato lo scambio chiude la connessione. Di norma, la periferica",
        "può essere interrogata solo con un sollecito (squillo) verso il suo numero GSM.",
        "",
        "CONNESSIONE IN ENTRATA E USCITA.",
        "La periferica si connette come Client con il Server remoto, invia le proprie informazioni e",
        "quindi chiude la connessione disponendosi in stato di ascolto. Il server memorizza l'indirizzo IP",
        "della periferica ed in qualsiasi momento, se l'indirizzo IP è raggiungibile, può interrogarla.",
        "NON TUTTI I GESTORI CONSENTONO QUESTO TIPO DI FUNZIONAMENTO!",
        "",
        "ALWAYS CONNECT.",
        "La periferica chiama il server della centrale operativa e mantiene la connessione per il tempo",
        "programmato, trasmettendo messaggi di esistenza in vita con frequenza di pochi minuti.",
        "Questa modalità è significativa se il tempo di permanenza è di molte ore; in questo stato la",
        "periferica è sempre immediatamente raggiungibile.",
    });
}

QString SimApnHelpText()
{
    return Lines({
        "Si consiglia l'utilizzo di SIM M2M a cui è stato annullato il codice PIN.",
        "",
        "L'utilizzo della rete GPRS è possibile solo se si imposta correttamente il nome",
        "dell'APN (Access Point Name) dichiarato dal Gestore della SIM, in base al tipo",
        "di contratto stipulato.",
        "La modifica da remoto dei parametri di rete e percorso (APN, Nome Host, Porta)",
        "va fatta con grande attenzione: un errore di impostazione potrebbe determinare",
        "il venir meno delle possibilità di connessione con la conseguente necessità di",
        "un intervento sul posto per ripristinare i parametri corretti.",
    });
}

QString PeripheralCodeHelpText()
{
    // The leading spaces belong to the text and pass through the join unchanged; they set the
    // index and code ranges under their headings. The worked code splits as 01 + 1567, two digits
    // of index followed by four of code.
    return Lines({
        "Se la periferica deve essere collegata ad una Centrale del tipo",
        "ORBA MAXI o ORBA MINI, predisposta alla gestione GPRS ID3,",
        "il codice di 6 cifre va composto in questo modo:",
        "",
        "    Codice: xxYYYY  [6 cifre]",
        "",
        "    dove:   <xx> è un indice compreso tra",
        "                    01...04 per serie ORBA MAXI",
        "                    01...08 per serie ORBA MINI",
        "",
        "                <YYYY> è un codice compreso tra",
        "                    0001...2000 per serie ORBA MAXI",
        "                    0001...4000 per serie ORBA MINI",
        "",
        "Esempio di Codice: 011567 [indice 01, codice 1567]",
        "",
        "Il campo <Canale> va sempre impostato a 0",
    });
}

QString ApnHelpText()
{
    // The operator and APN are converted as Latin-1, enough for the plain ASCII names passed here.
    // Each entry ends with its own line break, so the closing paragraph's leading break produces a
    // blank line.
    auto line = [](const char *op, const QByteArray &apn) {
        return QString::fromLatin1(op) + QStringLiteral(": ") + QString::fromLatin1(apn) + QStringLiteral("\r\n");
    };
    // The numbers given to GestorePreset are entries of the operator list, not positions in this
    // box, which shows entry 3 before entry 2; renumbering that list means changing them here too.
    // The two names written out are not presets, so GestoreEntryForApn returns 0 for them.
    return QStringLiteral("APN comuni noti a Gennaio 2013\r\n\r\n") + line("Vodafone", GestorePreset(1))
           + line("Vodafone", "web.omnitel.it") + line("Tim", GestorePreset(3)) + line("Wind", GestorePreset(2))
           + line("CoopVoce", "internet.coopvoce.it")
           + QStringLiteral("\r\nIn ogni caso, l'unico riferimento valido è quanto scritto\r\n"
                            "nel contratto stipulato con il gestore della SIM");
}

}  // namespace editor
