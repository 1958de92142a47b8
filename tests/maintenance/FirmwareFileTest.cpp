// The firmware file: what the choice and the load accept, what they refuse
// and with which texts, the image they leave, and the names offered per
// board kind.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "AppState.h"
#include "FakePort.h"
#include "FirmwareFiles.h"
#include "maintenance/FirmwareFile.h"
#include "maintenance/MaintStates.h"

using testsupport::firmwareFile;
using testsupport::selectAndLoad;
using testsupport::WindowStub;
using testsupport::writeFile;
using maintenance::LoadSelectedFile;
using maintenance::SelectFile;

namespace {

// The four leading bytes hold the CRC, so this file is a CRC with nothing behind it. Changing its
// last byte to 83 is enough to have it refused.
const QByteArray kFourGood = QByteArray::fromHex("E623F882");

// What stands at the chosen path when it is not a file of bytes.
enum class NotAFile { No, Folder, Fifo, Device, Dangling };

// One row of the outcome table. A row has either a bytes function or a notAFile kind, and loaded
// can be true only where chosen is, since the load is not tried after a refused choice.
struct FileCase {
    const char *name;
    // A function that returns no bytes makes an empty file, which is not the same as a null
    // function.
    std::function<QByteArray()> bytes;  // null: see notAFile
    bool chosen;                        // the choice accepts it
    bool loaded;                        // the load finds it valid
    const char *label;                  // lablUpLoad afterwards (first line)
    NotAFile notAFile = NotAFile::No;
};

// The stub window stands in for the file dialog, the message boxes and the focus, so a test picks
// a file by setting ui.path. The port starts open because a closed one adds a second line to the
// label.
class FirmwareFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    AppState st;
    WindowStub ui;
    testsupport::CountingBeeper beeper;
    testsupport::FakePort port;

    void SetUp() override
    {
        st.link.beeper = &beeper;
        st.link.PortaSeriale = &port;
        port.opened = true;
        // Lives inside UpLoadState: a test that replaces st.upl with a new one must set this
        // pointer again.
        st.upl.ui = &ui;
    }
    QString put(const char *name, const QByteArray &bytes)
    {
        const QString p = dir.filePath(QString::fromLatin1(name));
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
        EXPECT_TRUE(writeFile(p, bytes));
        return p;
    }
};

// Each row goes through the choice and then, if that accepts it, the load. The two refuse
// different things: the choice turns away files over 128001 bytes and paths that are not regular
// files, the load turns away contents whose CRC does not match.
TEST_F(FirmwareFileTest, EachKindOfFileEndsWithItsOutcome)
{
    const QByteArray valid = firmwareFile(3000, 7);
    QByteArray wrongCrc = valid;
    // Byte 1 belongs to the stored CRC, so the contents are intact and only the CRC is wrong.
    wrongCrc[1] = char(wrongCrc[1] ^ 0x01);
    const QList<FileCase> cases = {
        {"valid", [&] { return valid; }, true, true, "FILE VALIDO PRONTO PER UP LOAD."},
        {"largest", [] { return firmwareFile(128001, 3); }, true, true, "FILE VALIDO PRONTO PER UP LOAD."},
        {"four-bytes-good", [] { return kFourGood; }, true, true, "FILE VALIDO PRONTO PER UP LOAD."},
        {"crc-wrong", [&] { return wrongCrc; }, true, false, "IL FORMATO DEL FILE NON E' VALIDO!"},
        {"four-bytes-bad", [] { return QByteArray::fromHex("E623F883"); }, true, false,
         "IL FORMATO DEL FILE NON E' VALIDO!"},
        {"three-bytes", [] { return QByteArray::fromHex("E623F8"); }, true, false, "IL FORMATO DEL FILE NON E' VALIDO!"},
        {"empty", [] { return QByteArray(); }, true, false, "IL FORMATO DEL FILE NON E' VALIDO!"},
        {"too-long", [] { return firmwareFile(128002, 3); }, false, false, "ERRORE NELLA PROCEDURA DI LETTURA"},
        // Refused when chosen, without the dialog's length message and
        // without waiting for a writer (a FIFO) or reading a device forever.
        {"folder", nullptr, false, false, "ERRORE NELLA PROCEDURA DI LETTURA", NotAFile::Folder},
        {"fifo", nullptr, false, false, "ERRORE NELLA PROCEDURA DI LETTURA", NotAFile::Fifo},
        {"device", nullptr, false, false, "ERRORE NELLA PROCEDURA DI LETTURA", NotAFile::Device},
        {"unreadable", nullptr, false, false, "ERRORE NELLA PROCEDURA DI LETTURA", NotAFile::Dangling},
    };
    for (const FileCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the row before left, such as its file name, label and image, which could
        // otherwise pass for this row's outcome.
        st.upl = UpLoadState();
        st.upl.ui = &ui;
        ui.boxes.clear();
        beeper.count = 0;
        QString path;
        QByteArray bytes;
        if (c.bytes) {
            bytes = c.bytes();
            path = put(c.name, bytes);
        } else {
            path = dir.filePath(QString::fromLatin1(c.name));
            // mkfifo and symlink take the path in the file system's own encoding, not as a
            // QString.
            const QByteArray native = QFile::encodeName(path);
            switch (c.notAFile) {
            case NotAFile::Folder: ASSERT_TRUE(QDir().mkpath(path)); break;
            // Nobody opens the other end, so an ordinary blocking open for reading would hang the
            // test here.
            case NotAFile::Fifo: ASSERT_EQ(::mkfifo(native.constData(), 0600), 0); break;
            // Takes the place of the path in the temporary folder; reading it to the end would
            // never finish.
            case NotAFile::Device: path = QStringLiteral("/dev/zero"); break;
            case NotAFile::Dangling:
                // The link's target is never created, so the name exists but cannot be opened.
                ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath(QStringLiteral("gone"))).constData(), native.constData()), 0);
                break;
            case NotAFile::No: break;
            }
        }
        ui.path = path;
        EXPECT_EQ(SelectFile(st), c.chosen);
        if (c.chosen) {
            EXPECT_TRUE(st.upl.Timer1Enabled);
        }
        // Called directly, where the program would start it from the timer that the choice has
        // just enabled.
        const bool loaded = c.chosen && LoadSelectedFile(st);
        EXPECT_EQ(loaded, c.loaded);
        EXPECT_EQ(st.upl.lablUpLoad.split(QStringLiteral("\r\n")).first(), QString::fromLatin1(c.label));
        const auto &img = st.upl.fw.FwImage;
        // The image keeps its full size whatever the file's length and whether or not a file was
        // loaded.
        ASSERT_EQ(img.size(), 128001);
        if (c.loaded) {
            EXPECT_EQ(st.upl.fw.FwFileName, path);
            EXPECT_EQ(st.upl.fw.FwFileSize, bytes.size());
            EXPECT_EQ(st.upl.lablSIZE, QString::number(bytes.size()));
            EXPECT_EQ(img.left(bytes.size()), bytes);
            // The rest of the image is FF: after the 3000-byte file that makes 125001 bytes, after
            // the largest file none.
            EXPECT_EQ(img.mid(bytes.size()), QByteArray(128001 - bytes.size(), char(0xFF)));
            EXPECT_EQ(beeper.count, 0);
            EXPECT_TRUE(ui.boxes.isEmpty());
        } else {
            EXPECT_TRUE(st.upl.fw.FwFileName.isEmpty()) << "a refused file stays selected";
            // Button 2 stays off without a valid file, while 0 and 1 stay on so that the user can
            // go on from a refusal.
            EXPECT_FALSE(st.upl.cmdUpLoad[2]);
            EXPECT_EQ(st.upl.lablSIZE, QStringLiteral("-"));
            EXPECT_TRUE(st.upl.cmdUpLoad[0] && st.upl.cmdUpLoad[1]);
        }
        // Here the load did run and refused the contents: it beeps twice, and the image must not
        // keep the start of the bad file.
        if (c.chosen && !c.loaded) {
            EXPECT_EQ(beeper.count, 2);
            EXPECT_EQ(img.left(4), QByteArray(4, char(0xFF)));
        }
        if (!c.chosen) {
            EXPECT_FALSE(st.upl.Timer1Enabled) << "no load follows a refused choice";
            // No file may stay open after a refused choice.
            EXPECT_EQ(st.upl.fw.FwFileNumber, nullptr);
        }
        // Folders, FIFOs, devices and dangling links are refused with the label alone; the message
        // box belongs to the file that is too long.
        if (!c.chosen && c.notAFile != NotAFile::No) {
            EXPECT_TRUE(ui.boxes.isEmpty());
            EXPECT_EQ(beeper.count, 0);
        }
        if (!c.chosen && c.notAFile == NotAFile::No) {
            ASSERT_EQ(ui.boxes.size(), 1);
            EXPECT_EQ(ui.boxes[0].first, QStringLiteral("Il file selezionato non è nel formato corretto"));
            EXPECT_EQ(ui.boxes[0].second, QStringLiteral("Attenzione"));
            EXPECT_EQ(beeper.count, 0);
        }
    }
}

// The offsets are the first and last covered bytes, then the first uncovered byte and the last
// byte of the file. The file has 0x1C000 + 500 bytes, so 499 of them follow index 0x1C000.
TEST_F(FirmwareFileTest, TheCrcCoversIndices4To0x1BFFFOnly)
{
    const QByteArray good = firmwareFile(0x1C000 + 500, 11);
    for (int at : {4, 0x1BFFF, 0x1C000, 0x1C000 + 499}) {
        SCOPED_TRACE(at);
        QByteArray f = good;
        // XOR with a value other than zero is sure to change the byte.
        f[at] = char(f[at] ^ 0x5A);
        const bool covered = at <= 0x1BFFF;
        EXPECT_EQ(selectAndLoad(st, ui, put("long.bin", f)), !covered);
        if (!covered) {
            EXPECT_EQ(st.upl.fw.FwImage.left(f.size()), f) << "the uncovered tail is loaded as it is";
        }
    }
}

// The load must compare the length it reads with the one noted at the choice. Both changed files
// keep everything up to 0x1BFFF, so their CRC still matches and only the length gives them away.
TEST_F(FirmwareFileTest, AFileWhoseLengthChangedAfterTheChoiceIsRefused)
{
    // Long enough for a tail the CRC does not cover: the CRC alone would
    // not see the change.
    const QByteArray good = firmwareFile(0x1C000 + 200, 13);
    struct Case {
        const char *name;
        QByteArray onDisk;  // what the file holds when it is loaded
    };
    // The chosen file has 114888 bytes. The grown one has 115188, still under the limit of 128001,
    // and the shrunk one 114788, still past the covered range, so neither can be refused for
    // another reason.
    const Case cases[] = {
        {"grown", good + QByteArray(300, char(0x5A))},
        {"shrunk", good.left(good.size() - 100)},
        {"same length", good},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        st.upl = UpLoadState();
        st.upl.ui = &ui;
        beeper.count = 0;
        ui.path = put("changing.bin", good);
        ASSERT_TRUE(SelectFile(st));
        ASSERT_EQ(st.upl.fw.FwFileSize, good.size());
        // Must come after SelectFile has noted the length and before the load reads the file.
        ASSERT_TRUE(writeFile(ui.path, c.onDisk));  // rewritten in place, through another handle
        const bool same = c.onDisk == good;
        EXPECT_EQ(LoadSelectedFile(st), same);
        // Holds even for a refused file: the length from the choice is overwritten before the
        // verdict.
        EXPECT_EQ(st.upl.fw.FwFileSize, c.onDisk.size()) << "the length is what was read";
        if (same) {
            EXPECT_EQ(st.upl.fw.FwImage.left(good.size()), good);
            EXPECT_EQ(st.upl.lablSIZE, QString::number(good.size()));
        } else {
            EXPECT_EQ(st.upl.lablUpLoad, QStringLiteral("IL FORMATO DEL FILE NON E' VALIDO!"));
            EXPECT_TRUE(st.upl.fw.FwFileName.isEmpty());
            EXPECT_EQ(beeper.count, 2);
        }
    }
}

// An empty path from the dialog means that the user cancelled.
TEST_F(FirmwareFileTest, CancelAndAClosedPortShowTheirTexts)
{
    ui.path.clear();
    EXPECT_FALSE(SelectFile(st));
    EXPECT_EQ(st.upl.lablUpLoad, QStringLiteral("PROCEDURA INTERROTTA"));
    EXPECT_FALSE(st.upl.fw.FwSelCancelled) << "cleared once the outcome is shown";
    EXPECT_FALSE(st.upl.Timer1Enabled);

    port.opened = false;
    // A closed port does not stop the load: the file is accepted, the label gains a line asking
    // for the port, and the focus moves once, to index 1.
    EXPECT_TRUE(selectAndLoad(st, ui, put("ok.bin", firmwareFile(100))));
    EXPECT_TRUE(st.upl.lablUpLoad.endsWith(QStringLiteral("\r\n[Prima scegliere ed aprire la porta seriale!]")));
    EXPECT_EQ(ui.focus, QList<int>{1});
}

// The running upload takes its blocks from FwImage, so a new choice must be turned away before it
// touches the image.
TEST_F(FirmwareFileTest, NoNewImageWhileAnUploadRuns)
{
    ASSERT_TRUE(selectAndLoad(st, ui, put("a.bin", firmwareFile(2000, 1))));
    const QByteArray image = st.upl.fw.FwImage;
    st.maint.PassoUpLoad = maintenance::UpLoadStep::BlockReply;
    ui.path = put("b.bin", firmwareFile(2000, 2));
    EXPECT_FALSE(SelectFile(st));
    EXPECT_EQ(st.upl.fw.FwImage, image);
    // The one title is from the first file's choice.
    EXPECT_TRUE(ui.dialogTitles.size() == 1) << "the dialog does not even open";
}

// The LAN flag decides first, whatever the other two say. Without it fw3 picks the GSM-GPRS-LAN
// files, and fw310 matters only together with fw3: alone it gives the same row as no flag at all.
TEST(FirmwareChoiceTest, TheBoardKindChoosesTheFilesOffered)
{
    struct Row {
        bool fw3, fw310, lan;
        const char *title, *stored, *dialog;
    };
    const Row rows[] = {
        {false, false, false, "File per up load FW Norv GSM-GPRS", "FW GSM-GPRS (FW-GPRS-*.BIN)|FW-GPRS-*.BIN|",
         "FW GSM-GPRS (FW-GPRS-*.BIN)"},
        {false, true, false, "File per up load FW Norv GSM-GPRS", "FW GSM-GPRS (FW-GPRS-*.BIN)|FW-GPRS-*.BIN|",
         "FW GSM-GPRS (FW-GPRS-*.BIN)"},
        {true, false, false, "File per up load FW GSM-GPRS-LAN", "FW GSM-GPRS-LAN (FW-GLAN-*.BIN)|FW-GLAN-*.BIN|",
         "FW GSM-GPRS-LAN (FW-GLAN-*.BIN)"},
        {true, true, false, "File per up load FW GSM-GPRS-LAN", "FW GSM-GPRS-LAN (FW-GLAN-*.BIN)|FW-GLANX-*.BIN|",
         "FW GSM-GPRS-LAN (FW-GLANX-*.BIN)"},
        {true, true, true, "File per up load FW per NORVX-LAN 8+8", "FW LAN (FW-LAN-*.BIN)|FW-LAN-*.BIN|",
         "FW LAN (FW-LAN-*.BIN)"},
        {false, false, true, "File per up load FW per NORVX-LAN 8+8", "FW LAN (FW-LAN-*.BIN)|FW-LAN-*.BIN|",
         "FW LAN (FW-LAN-*.BIN)"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.stored);
        const auto c = maintenance::ChoiceFor(r.fw3, r.fw310, r.lan);
        EXPECT_EQ(c.title, QString::fromLatin1(r.title));
        EXPECT_EQ(c.storedFilter, QString::fromLatin1(r.stored));
        // The dialog's filter takes its pattern from the part after the bar, not from the brackets
        // of the stored text. With fw3 and fw310 the stored text shows FW-GLAN-*.BIN, yet the
        // dialog offers FW-GLANX-*.BIN.
        EXPECT_EQ(c.dialogFilter(), QString::fromLatin1(r.dialog));
    }
}

// Shows that SelectFile takes the board kind from ParamSet. The choice is cancelled, since only
// what the dialog was asked for counts here.
TEST_F(FirmwareFileTest, TheDialogAsksForTheBoardsFiles)
{
    st.par.ParamSet.PerifericaLAN = true;
    ui.path.clear();
    SelectFile(st);
    ASSERT_EQ(ui.dialogFilters.size(), 1);
    EXPECT_EQ(ui.dialogFilters[0], QStringLiteral("FW LAN (FW-LAN-*.BIN)"));
    EXPECT_EQ(ui.dialogTitles[0], QStringLiteral("File per up load FW per NORVX-LAN 8+8"));
}

} // namespace
