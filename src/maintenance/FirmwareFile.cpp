/*
 * Takes a firmware file from the user's choice to a checked image in memory, in two steps that
 * share st.upl.fw. SelectFile asks for a path, and chooseStep keeps the opened file and its
 * measured size there, then the one-shot timer is armed. LoadSelectedFile later reads that same
 * open file into FwImage and compares its CRC with the four bytes at its head. The load closes the
 * file whatever the outcome, so another load needs a new choice first.
 */
#include "maintenance/FirmwareFile.h"

#include <QFile>
#include <algorithm>
#include <climits>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AppState.h"
#include "link/Crc.h"
#include "link/Port.h"
#include "link/Send.h"
#include "maintenance/MaintStates.h"
#include "maintenance/TargetEngine.h"

namespace maintenance {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

UpLoadUi &uiOf(AppState &st)
{
    // One shared fallback object stands in when no window is attached, so callers need no null
    // test.
    static UpLoadUi none;
    return st.upl.ui ? *st.upl.ui : none;
}

FirmwareChoice make(const char *title, const char *description, const char *pattern)
{
    FirmwareChoice c;
    c.title = QString::fromUtf8(title);
    c.description = QString::fromUtf8(description);
    c.pattern = QString::fromUtf8(pattern);
    // For the LAN kind this gives "FW LAN (FW-LAN-*.BIN)|FW-LAN-*.BIN|".
    c.storedFilter = c.description + QLatin1Char('|') + c.pattern + QLatin1Char('|');
    return c;
}


void closeFile(FirmwareState &fw)
{
    fw.FwFileNumber.reset();
}

// Opens path for reading when it is a regular file, without waiting on a
// FIFO or a device: the open does not block, and what was opened (not what
// the name pointed to a moment earlier) is checked. Its size into size.
std::shared_ptr<QFile> openRegular(const QString &path, qint64 &size)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {};
    struct stat sb {};
    if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
        ::close(fd);
        return {};
    }
    auto file = std::make_shared<QFile>();
    // AutoCloseHandle ties the descriptor to the QFile, so dropping the last shared_ptr closes it.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    size = sb.st_size;
    return file;
}

// The choice: the dialog, then up to three measurements of the file.
bool chooseStep(AppState &st)
{
    FirmwareState &fw = st.upl.fw;
    const FirmwareChoice c = ChoiceFor(st.par.ParamSet);
    const QString path = uiOf(st).chooseFile(c.title, c.dialogFilter(), st.upl.DialogFolder);
    if (path.isEmpty()) {
        // Lets SelectFile tell a dismissed dialog from a file that could not be accepted, since
        // both return false.
        fw.FwSelCancelled = true;
        return false;
    }
    // Only a file over the limit is opened and measured again; an unreadable one ends the loop at
    // once.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        qint64 size = 0;
        auto file = openRegular(path, size);
        if (!file) {
            // Not a regular file, or not readable: refused now, not at the load.
            closeFile(fw);
            fw.FwFileSize = 0;
            return false;
        }
        // Clamped before narrowing: a file of 4294967296 bytes would otherwise wrap to 0 and pass
        // the limit test below.
        fw.FwFileSize = int32_t(std::min<qint64>(size, INT32_MAX));
        if (fw.FwFileSize <= FwFileLimit) {
            fw.FwFileNumber = file;
            fw.FwFileName = path;
            return true;
        }
        closeFile(fw);
    }
    uiOf(st).messageBox(TextFileTooLong(), QStringLiteral("Attenzione"));
    return false;
}

// The load: the image filled from the file kept open, then its CRC checked.
bool loadStep(AppState &st)
{
    FirmwareState &fw = st.upl.fw;
    // Bytes past the end of a short file stay 0xFF, and those up to CrcLastIndex count in the CRC.
    fw.FwImage.fill(char(0xFF), FirmwareState::FwMaxSize + 1);
    bool readOk = false;
    if (fw.FwFileNumber && fw.FwFileNumber->isOpen()) {
        // Read to the end (one byte past the limit at most): a file whose
        // length changed since it was measured is refused, and the length
        // is what was read.
        const QByteArray data = fw.FwFileNumber->read(qint64(FwFileLimit) + 1);
        readOk = data.size() == fw.FwFileSize && data.size() <= FwFileLimit;
        fw.FwFileSize = int32_t(data.size());
        if (readOk)
            std::copy_n(data.constData(), data.size(), fw.FwImage.data());
    }
    closeFile(fw);

    uint8_t stored[4];
    // The stored CRC is set aside and blanked in the image. After a refusal these four bytes stay
    // 0xFF; they are put back only once the check has passed.
    for (int i = 0; i < 4; ++i) {
        stored[i] = uint8_t(fw.FwImage[i]);
        fw.FwImage[i] = char(0xFF);
    }
    CalcFileCRC(fw, FirmwareState::CrcLastIndex);
    bool same = true;
    // The file holds its CRC lowest byte first, while FwCrc has the highest first, hence the
    // reversed index. For 0x12345678 the file starts 78 56 34 12 and FwCrc is 12 34 56 78.
    for (int i = 0; i < 4; ++i)
        same = same && stored[i] == fw.FwCrc[3 - i];
    if (!readOk || !same)
        return false;
    // With its head restored, the image again matches the file byte for byte.
    for (int i = 0; i < 4; ++i)
        fw.FwImage[i] = char(stored[i]);
    return true;
}

} // namespace

QString FirmwareChoice::dialogFilter() const
{
    // The description's own bracket is cut off and the real pattern put in its place: "FW
    // GSM-GPRS-LAN (FW-GLAN-*.BIN)" with pattern "FW-GLANX-*.BIN" becomes "FW GSM-GPRS-LAN
    // (FW-GLANX-*.BIN)".
    const qsizetype bracket = description.indexOf(QLatin1Char('('));
    const QString text = (bracket < 0 ? description : description.left(bracket)).trimmed();
    return text + QStringLiteral(" (") + pattern + QLatin1Char(')');
}

FirmwareChoice ChoiceFor(bool abilitaFw3, bool abilitaFw310, bool perifericaLan)
{
    // abilitaFw310 matters only here, with abilitaFw3 set and perifericaLan clear; by itself it
    // still ends in the GSM-GPRS choice.
    if (abilitaFw3 && !perifericaLan) {
        if (abilitaFw310)
            return make("File per up load FW GSM-GPRS-LAN", "FW GSM-GPRS-LAN (FW-GLAN-*.BIN)", "FW-GLANX-*.BIN");
        return make("File per up load FW GSM-GPRS-LAN", "FW GSM-GPRS-LAN (FW-GLAN-*.BIN)", "FW-GLAN-*.BIN");
    }
    if (perifericaLan)
        return make("File per up load FW per NORVX-LAN 8+8", "FW LAN (FW-LAN-*.BIN)", "FW-LAN-*.BIN");
    return make("File per up load FW Norv GSM-GPRS", "FW GSM-GPRS (FW-GPRS-*.BIN)", "FW-GPRS-*.BIN");
}

FirmwareChoice ChoiceFor(const ParGPRS &set)
{
    return ChoiceFor(set.AbilitaFw3, set.AbilitaFw310, set.PerifericaLAN);
}

bool LoadFirmware(AppState &st, bool choose)
{
    // Cleared for both steps, so a cancel from an earlier choice is not taken for this one.
    st.upl.fw.FwSelCancelled = false;
    return choose ? chooseStep(st) : loadStep(st);
}

bool CalcFileCRC(FirmwareState &fw, int32_t lastIndex)
{
    // Keeps the CRC from running past the end of the image when lastIndex is larger.
    const int32_t last = std::min<int32_t>(lastIndex, int32_t(fw.FwImage.size()) - 1);
    // Starts after the four stored CRC bytes. Indices 4..last are last - 3 bytes, so last = 128000
    // gives 127997.
    const uint32_t r = Id3Crc(reinterpret_cast<const uint8_t *>(fw.FwImage.constData()) + 4, last - 3);
    for (int i = 0; i < 4; ++i)
        fw.FwCrc[i] = uint8_t(r >> (8 * (3 - i)));
    // The result carries no verdict; loadStep does the comparison.
    return true;
}

bool SelectFile(AppState &st)
{
    UpLoadState &u = st.upl;
    if (UpLoadStep::IsRunning(st.maint.PassoUpLoad))
        return false;
    u.cmdUpLoad[0] = u.cmdUpLoad[1] = u.cmdUpLoad[3] = false;
    u.fw.FwFileName.clear();
    // Nothing would be sent now: the boxes say so until a file is accepted.
    u.cmdUpLoad[2] = false;
    u.tbNameFile.clear();
    u.lablSIZE = QStringLiteral("-");
    u.lablUpLoad = QStringLiteral("LETTURA E CONTROLLO DEL FILE") + kCrLf + kCrLf + QStringLiteral("...attendere...");
    u.lablUpLoadCentred = true;
    // Puts the waiting text on screen before LoadFirmware opens the dialog.
    uiOf(st).refresh();

    const bool ok = LoadFirmware(st, true);
    if (ok) {
        // The buttons turned off above stay off here; LoadSelectedFile turns 0 and 1 back on,
        // whether the load succeeds or not.
        u.Timer1Enabled = true;
        u.tbNameFile = u.fw.FwFileName;
    } else {
        u.lablUpLoadCentred = true;
        // A cancel leaves lablROM as it was; a failed read resets it.
        if (u.fw.FwSelCancelled) {
            u.lablUpLoad = QStringLiteral("PROCEDURA INTERROTTA");
        } else {
            u.lablUpLoad = QStringLiteral("ERRORE NELLA PROCEDURA DI LETTURA");
            u.lablSIZE = u.lablROM = QStringLiteral("-");
        }
        u.cmdUpLoad[0] = u.cmdUpLoad[1] = true;
        st.shell.AttesaInCorso = false;
    }
    u.fw.FwSelCancelled = false;
    uiOf(st).refresh();
    return ok;
}

bool LoadSelectedFile(AppState &st)
{
    UpLoadState &u = st.upl;
    // Disarmed before the load, so the timer gives one load per accepted file.
    u.Timer1Enabled = false;
    const bool ok = LoadFirmware(st, false);
    if (ok) {
        u.lablUpLoad = TextFileValid();
        if (!PortOpen(st))
            u.lablUpLoad += kCrLf + QStringLiteral("[Prima scegliere ed aprire la porta seriale!]");
        u.lablUpLoadCentred = false;
        // This is the count of bytes actually read, which loadStep stored over the measured size.
        u.lablSIZE = QString::number(u.fw.FwFileSize);
        u.lablROM = QStringLiteral("-");
        u.cmdUpLoad[0] = u.cmdUpLoad[1] = true;
        // Chosen again while the board waits connected: this file is the one sent.
        u.cmdUpLoad[2] = u.UpLoadConnesso;
        uiOf(st).refresh();
        uiOf(st).focusButton(1);
        return true;
    }
    // The same text covers a failed CRC, a changed length and a load with no file open.
    u.lablUpLoad = QStringLiteral("IL FORMATO DEL FILE NON E' VALIDO!");
    u.lablUpLoadCentred = true;
    u.lablSIZE = u.lablROM = QStringLiteral("-");
    Beeps(st.link, 2);
    // The refused image must never be sent: the selection goes.
    u.fw.FwFileName.clear();
    u.tbNameFile.clear();
    u.cmdUpLoad[2] = false;
    u.cmdUpLoad[0] = u.cmdUpLoad[1] = true;
    uiOf(st).refresh();
    return false;
}

QString TextFileTooLong()
{
    return QStringLiteral("Il file selezionato non è nel formato corretto");
}

QString TextFileValid()
{
    return QStringLiteral("FILE VALIDO PRONTO PER UP LOAD.") + kCrLf + kCrLf + QStringLiteral("Accertarsi che la scheda sia:")
         + kCrLf + QStringLiteral("1- COLLEGATA MEDIANTE CAVO SERIALE") + kCrLf + QStringLiteral("2- FORNITA DI ALIMENTAZIONE")
         + kCrLf + kCrLf + QStringLiteral("Per mettere la scheda nello stato di attesa up load:") + kCrLf
         + QStringLiteral("   DOPO IL RESET (o subito dopo aver dato alimentazione)") + kCrLf
         + QStringLiteral("   PREMERE IL PULSANTE <SERV> E TENERLO PREMUTO") + kCrLf
         + QStringLiteral("   FINO A CHE SUI LED <RSSI> E <SIS> NON INIZIA UN") + kCrLf
         + QStringLiteral("   LAMPEGGIO ALTERNATO A LUCE ROSSA.");
}

} // namespace maintenance
