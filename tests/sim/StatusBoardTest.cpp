// The board's status writes and live values, on its own status memory.
#include <gtest/gtest.h>

#include "Memory.h"
#include "StatusBoard.h"

namespace {

using namespace simboard;

TEST(StatusBoardWrite, ElementsOf128StayAndOthersAreRefusedWhole)
{
    struct Case {
        const char *code;
        QByteArray data;
        char letter;
        QByteArray after;  // the item's data afterwards
    };
    // Each row starts from a fresh statusMemory(), so no row sees another's write. In the first,
    // byte 0 becomes ff, byte 1 keeps its ff behind an 0x80 (128), and the last byte is written as
    // 00. The 07 in the second row gets 'F' and the data stays as it was; so do the two bytes sent
    // for a count of 4.
    const Case cases[] = {
        {"OTst", QByteArray::fromHex("ff80808080808000"), 'O', QByteArray::fromHex("ffff000000000000")},
        {"OTst", QByteArray::fromHex("8080808080808007"), 'F', QByteArray::fromHex("00ff000000000000")},
        {"TOTc", QByteArray::fromHex("00548080"), '+', QByteArray::fromHex("00ff0000")},
        {"TOTc", QByteArray::fromHex("ff808080"), 'F', QByteArray::fromHex("ff000000")},
        {"TOTc", QByteArray::fromHex("0054"), 'F', QByteArray::fromHex("ff000000")},
    };
    for (const Case &c : cases) {
        Memory m = statusMemory();
        QString note;
        const Record w{QByteArray(c.code), 0, uint8_t(std::string_view(c.code) == "OTst" ? 8 : 4), c.data};
        EXPECT_EQ(status::applyWrite(m, w, note), c.letter) << c.data.toHex().toStdString();
        EXPECT_EQ(m.find(c.code)->data, c.after) << c.data.toHex().toStdString();
    }
    Memory m = statusMemory();
    QString note;
    // For INst the result is 0 instead of a letter.
    EXPECT_EQ(status::applyWrite(m, Record{"INst", 0, 8, QByteArray(8, '\0')}, note), 0);
}

TEST(StatusBoardLive, LevelsMoveAndThresholdsFollow)
{
    Memory m = statusMemory();
    QList<QByteArray> seen;
    for (qint64 s = 0; s < 7; ++s) {
        status::refresh(m, s * 1'000'000);
        const QByteArray lv = m.find("ANlv")->data;
        const QByteArray th = m.find("ANst")->data;
        seen << lv;
        for (int k = 0; k < 4; ++k) {
            // The cast matters where char is signed: a level of 200 would read as -56 and count as
            // below 20. The bounds 20 and 190 themselves give 0.
            const int v = uint8_t(lv[k]);
            EXPECT_EQ(uint8_t(th[k]), v < 20 ? 32 : v > 190 ? 64 : 0);
        }
    }
    EXPECT_NE(seen.first(), seen.last());
}

}  // namespace
