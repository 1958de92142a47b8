// The clock and nonce seams of LinkState as the parameter engines use them.
#include <gtest/gtest.h>

#include <QDateTime>

#include "params/ParGPRS.h"
#include "params/ParamTable.h"
#include "params/ReadExchange.h"
#include "params/Records.h"
#include "RecordsTestUtil.h"
#include "AppState.h"

namespace {

QByteArray recordData(const QByteArray &blob, const char *header, int len)
{
    const qsizetype at = blob.indexOf(QByteArray(header, 8));
    return at < 0 ? QByteArray() : blob.mid(at + 8, len);
}

} // namespace

// The blob's TIME and YRLP records, the PC date text and the default
// leap-year flag all come from the one clock in LinkState.
TEST(LinkClock, ParamBlobAndDefaultsTakeTheTimeFromTheLinkClock)
{
    struct Case {
        QDateTime now;
        QByteArray time;  // hour, minute, second, weekday (0 Sunday), day, month, year % 100
        char yrlp;
        const char *text;
    } cases[] = {
        {QDateTime(QDate(2028, 2, 29), QTime(13, 45, 10)), QByteArray("\x0D\x2D\x0A\x02\x1D\x02\x1C", 7), '\xFF',
         "29/02/2028 13:45:10"},
        {QDateTime(QDate(2027, 12, 31), QTime(23, 59, 58)), QByteArray("\x17\x3B\x3A\x05\x1F\x0C\x1B", 7), '\x00',
         "31/12/2027 23:59:58"},
    };
    for (const auto &c : cases) {
        AppState st;
        st.link.Clock = [&] { return c.now; };
        params::InitDefaults(st);
        EXPECT_EQ(st.par.ParamSetDefault.YRLP, c.yrlp != 0) << c.text;
        rt::Load(st);
        params::BuildParamBlob(st);
        const QByteArray blob = rt::Blob(st);
        EXPECT_EQ(recordData(blob, "TIME\x00\x01\x07\x00", 7), c.time) << c.text;
        EXPECT_EQ(recordData(blob, "YRLP\x00\x01\x01\x00", 1), QByteArray(1, c.yrlp)) << c.text;
        EXPECT_EQ(st.link.PcDateTime, QString::fromLatin1(c.text));
    }
}

TEST(LinkNonce, HandshakeSendsThePcNonceOfTheLinkSource)
{
    AppState st;
    st.link.NonceSource = [] { return 0x0A0B0C0Du; };
    params::MsgHandshake(st);
    const std::array<uint8_t, 4> expected{0x0D, 0x0C, 0x0B, 0x0A};
    EXPECT_EQ(st.link.scr.PcNonce, expected);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), st.link.TxBuf.begin() + 7));
}
