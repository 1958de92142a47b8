/*
 * Checks the default parameter set that InitDefaults writes into ParamSetDefault, working from a
 * date, IdentText and CodiceCorrente. Every test builds its own AppState and passes the date
 * itself, so no result depends on the PC clock. Inputs are set in ParamState first, then
 * InitDefaults runs, and then the caller copies ParamSetDefault into ParamSet and ParamSetRead, as
 * the last test does.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "AppState.h"

namespace {

TEST(ParamSetDefaults, KeyFields)
{
    AppState st;
    ParamState &par = st.par;
    params::InitDefaults(st, QDate(2026, 12, 16));
    const ParGPRS &d = par.ParamSetDefault;

    EXPECT_EQ(d.TXNr, 3);
    EXPECT_EQ(d.ASTO, 25);
    EXPECT_EQ(d.RPTO, 50);
    EXPECT_EQ(d.DTTO, (std::array<int32_t, 3>{180, 180, 180}));
    EXPECT_EQ(d.SYNT, (std::array<int32_t, 4>{0, 120, 240, 2880}));
    EXPECT_EQ(d.CLTR, 3);
    EXPECT_EQ(d.CLDL, 6);
    EXPECT_EQ(d.INTPAn, (std::array<uint8_t, 4>{3, 3, 3, 3}));
    EXPECT_EQ(d.INTPImpianto, (std::array<uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(d.INLO[3], 10);
    EXPECT_EQ(d.INHI[0], 90);
    EXPECT_EQ(d.INHY, 5);
    EXPECT_EQ(d.INFL[11], 200);
    EXPECT_EQ(d.ACDL, 10);
    EXPECT_EQ(d.BTLO, 104);
    EXPECT_EQ(d.BTFL, 96);
    EXPECT_EQ(d.OUTT[7], 200);
    EXPECT_EQ(d.GPipNome, (std::array<bool, 2>{true, true}));
    EXPECT_TRUE(d.GPRS);
    EXPECT_EQ(d.SMSn, 2);
    EXPECT_EQ(d.SMSt, 240);
    EXPECT_EQ(d.CNTO, (std::array<int32_t, 3>{14, 14, 14}));
    EXPECT_EQ(d.INPL, (std::array<bool, 4>{true, true, true, true}));
    // The four arrays are each sampled at a different index, so a default written to the first
    // element alone would fail here.
    EXPECT_TRUE(d.ISSWBit0[0] && d.ISSWBit1[1] && d.TxFineMancato[2] && d.Rifasamento[3]);
    EXPECT_TRUE(d.TPsm && d.BTsm && d.ACsm && d.GPls && d.LSpr);
    EXPECT_FALSE(d.GPao || d.JAMM || d.GPdn[0] || d.GPdn[1]);
    EXPECT_EQ(d.BTdl, 90);
    EXPECT_EQ(d.DPdl, 220);
    EXPECT_EQ(d.MNPL, 75);
    EXPECT_EQ(d.DCMN, 3);
    EXPECT_EQ(d.CBST, 71);
    EXPECT_EQ(d.GPcn, 3);
    EXPECT_EQ(d.GPfm[0], QByteArray("255.255.255.255"));
    EXPECT_EQ(d.GPfm[1], QByteArray("255.255.255.255"));
    EXPECT_TRUE(d.GPfw[0].isEmpty() && d.TELc[6].isEmpty() && d.MLfr.isEmpty());
    EXPECT_EQ(d.Isteresi, 3);
    EXPECT_EQ(d.Protocollo, 0);

    // Version defaults: an ID3 board with the LAN group but not the 3.10 group.
    EXPECT_EQ(d.VersioneMaggiore, 0);
    EXPECT_EQ(d.VersioneMinore, 1);
    EXPECT_TRUE(d.AbilitaID3);
    EXPECT_TRUE(d.AbilitaFw3);
    EXPECT_FALSE(d.AbilitaFw310);
    EXPECT_FALSE(d.PerifericaLAN);

    // Day, month and years since 2000, one byte each: 16/12/2026 gives 16, 12, 26.
    EXPECT_EQ(d.DataDefault, (std::array<uint8_t, 3>{16, 12, 26}));
    EXPECT_FALSE(d.YRLP);  // 2026
}

TEST(ParamSetDefaults, LeapYearByRuleOfFourAndDateBounds)
{
    struct Case { QDate date; bool yrlp; std::array<uint8_t, 3> data; };
    // The hold applies to the stored year byte, not to the leap rule. 2300 is a multiple of four
    // and gives true although 2255 is not; 1999 gives false although 2000 would give true. YRLP
    // must therefore be worked out from the year as passed in.
    const Case cases[] = {
        {QDate(2024, 2, 29), true, {29, 2, 24}},
        {QDate(2100, 1, 1), true, {1, 1, 100}},   // no century exception
        {QDate(2027, 7, 31), false, {31, 7, 27}},
        {QDate(1999, 5, 3), false, {3, 5, 0}},     // year held at 2000
        {QDate(2300, 5, 3), true, {3, 5, 255}},    // year held at 2255
    };
    for (const Case &c : cases) {
        AppState st;
        ParamState &par = st.par;
        params::InitDefaults(st, c.date);
        EXPECT_EQ(par.ParamSetDefault.YRLP, c.yrlp) << c.date.toString().toStdString();
        EXPECT_EQ(par.ParamSetDefault.DataDefault, c.data) << c.date.toString().toStdString();
    }
}

TEST(ParamSetDefaults, IdentAndCode)
{
    AppState st;
    ParamState &par = st.par;
    params::InitDefaults(st, QDate(2026, 1, 1));
    EXPECT_EQ(par.IdentText, QStringLiteral("00000000"));
    EXPECT_EQ(par.ParamSetDefault.IdentBytes, (std::array<uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(par.ParamSetDefault.PeriphCode, 0u);

    // Eight hex digits make four bytes, two digits each, and lower case is accepted: "a20302fe"
    // becomes A2 03 02 FE. The parsed bytes go to ParamSet as well as to the defaults.
    par.IdentText = QStringLiteral("a20302fe");
    par.CodiceCorrente = 123456;
    params::InitDefaults(st, QDate(2026, 1, 1));
    const std::array<uint8_t, 4> id{0xA2, 0x03, 0x02, 0xFE};
    EXPECT_EQ(par.ParamSet.IdentBytes, id);
    EXPECT_EQ(par.ParamSetDefault.IdentBytes, id);
    EXPECT_EQ(par.ParamSetDefault.PeriphCode, 123456u);

    // A malformed text keeps the previous Ident, and the defaults take it.
    for (const char *bad : {"A20302F", "A20302FE0", "A20302FG"}) {
        // Seven digits, nine digits, and eight characters with a G that is not hex. The same
        // AppState serves all three, so the bytes expected are those of the last good text.
        par.IdentText = QString::fromLatin1(bad);
        params::InitDefaults(st, QDate(2026, 1, 1));
        EXPECT_EQ(par.ParamSet.IdentBytes, id) << bad;
        EXPECT_EQ(par.ParamSetDefault.IdentBytes, id) << bad;
    }
}

TEST(ParamSetDefaults, ReopeningRestoresEveryDefault)
{
    AppState st;
    ParamState &par = st.par;
    const QDate today(2026, 12, 16);
    params::InitDefaults(st, today);
    par.ParamSet = par.ParamSetDefault;
    par.ParamSetRead = par.ParamSetDefault;
    // A copy by value, kept as the reference for the comparison after the edits.
    const ParGPRS first = par.ParamSet;

    // The user types texts and changes values; the copies must not share texts.
    par.ParamSet.TELc[0] = "0123456789";
    par.ParamSet.GPfm[1] = "255.0.0.0";
    par.ParamSet.ASTO = 40;
    // A value deep inside nested arrays, to show that restoring reaches more than the plain
    // fields.
    par.ParamSet.Fasce[3][6][3][3] = 59;
    // QByteArray shares its data until one side is written, so typing into ParamSet must detach it
    // and leave the other two sets as they were.
    EXPECT_EQ(par.ParamSetRead.GPfm[1], QByteArray("255.255.255.255"));
    EXPECT_TRUE(par.ParamSetDefault.TELc[0].isEmpty());

    params::InitDefaults(st, today);
    par.ParamSet = par.ParamSetDefault;
    par.ParamSetRead = par.ParamSetDefault;
    // Comparing whole sets covers the typed texts, ASTO and Fasce in one check.
    EXPECT_TRUE(par.ParamSet == first);
    EXPECT_TRUE(par.ParamSetRead == par.ParamSet);
}

}  // namespace
