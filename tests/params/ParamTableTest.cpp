/*
 * Checks the parameter table: IniSubject builds it from the capability flags in ParamSet,
 * IniPending marks the entries that await a reply, and FindParam turns a four-letter code into an
 * index. The table keeps 78 entries whatever the board; the flags change NumParam, the length of
 * the leading part that applies, and the sizes of some entries. A load therefore fills ParamSet
 * first, builds the table next and sets the Pending marks last.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <QDate>

#include "params/ExchangeVars.h"
#include "AppState.h"

namespace {

// What the parameter window's load step does.
void loadWindow(AppState &st)
{
    ParamState &par = st.par;
    ExchangeVars &ex = st.ex;
    params::InitDefaults(st, QDate(2026, 12, 16));
    // IniSubject takes the capability flags from ParamSet, so the defaults must be copied before
    // the table is built.
    par.ParamSet = par.ParamSetDefault;
    par.ParamSetRead = par.ParamSetDefault;
    IniSubject(par, ex, true);
    IniPending(par);
}

// The ParIdx constants index the table directly, so moving or inserting a code would make them
// point at the wrong entry.
TEST(ParamTable, CodesInOrder)
{
    AppState st;
    ParamState &par = st.par;
    ExchangeVars &ex = st.ex;
    // Zeroed first, so that the 23 expected below can only come from the load.
    ex.ExpectedRxLen = 0;
    loadWindow(st);

    // Entry i starts at character 4 * i: DTTO, entry 8, is at offset 32.
    const char *codes =
        "TELcTELFPCD3NETCCHANTXNrASTORPTODTTOSYNTCLTRCLDLLFTOINTPINLOINHIINHYINFLISDLINDL"
        "ACDLBTLOBTFLOUTMOUTTOUSYYRLPCALDPINNIDNRGPapGPipGPptGPRSSMSnSMStTIMETCONCNTOINPL"
        "ISSWPERCVERSTPsmBTsmACsmBTdlFWntDPdlGPlsGPaoJAMMMNPLDCMNCBSTGPfwGPfmGPdnLSprGPpr"
        "GPcnIPlfTCPHTCPDTCPGTCPMMLipMLtoMLfrMLmdMLusMLpwWRKmALsmTCbtINOPSPswCMRo";
    // These two stop the test on failure, because the loop below reads four characters for each of
    // the 78 entries.
    ASSERT_EQ(std::strlen(codes), 78u * 4);
    ASSERT_EQ(par.ParamTableLen, 78);
    for (int i = 0; i < 78; ++i)
        EXPECT_EQ(par.ParamTable[i].codeBytes(), QByteArray(codes + 4 * i, 4)) << "entry " << i;
    // The array has room beyond the 78 entries; slots 78 to 80 must keep a code of four zero
    // bytes.
    for (int i = 78; i < 81; ++i)
        EXPECT_EQ(par.ParamTable[i].codeBytes(), QByteArray(4, '\0'));

    // Default flags: 73 apply; every entry awaits its reply but TIME.
    EXPECT_EQ(par.NumParam, 73);
    EXPECT_EQ(ex.ExpectedRxLen, 23);
    // Pending covers the whole table, entries 73 to 77 included, although NumParam leaves them
    // out.
    for (int i = 0; i < 78; ++i)
        EXPECT_EQ(par.ParamTable[i].Pending, i != ParIdx::TIME) << "entry " << i;

    // A few entries whose text or size is easy to get wrong.
    EXPECT_EQ(par.ParamTable[ParIdx::INPL].Descr, QStringLiteral("Polarità applicata agli ingressi (INPL)"));
    EXPECT_EQ(par.ParamTable[ParIdx::MNPL].Descr, QStringLiteral(" Livello rumore jammer (MNpl) "));
    EXPECT_EQ(par.ParamTable[ParIdx::TXNr].Descr, QStringLiteral("N° retry gsm (TXNR)"));
    // Spaces and spellings exactly as the window shows them.
    const std::pair<int, const char *> texts[] = {
        {ParIdx::TELF, "Opzioni dei numeri  (TELF)"},
        {ParIdx::IDNR, "Protocollo (INDR)"},
        {ParIdx::JAMM, "Jammer mode (JAMM) "},
        {ParIdx::GPfm, "Maschere firewall 1 e 2 (GPfm) "},
        {ParIdx::LSpr, "Priorità Listen su IP n° 1 (LSpr)"},
        {ParIdx::GPpr, "Indirizzo porte Listen  IP 1- IP 2 (GPpr)"},
        {ParIdx::TCPG, "Indirizzo IP GATEAWAY x LAN - TCPG"},
        {ParIdx::MLfr, "MAIL FROM (Codice del mittente)- MLfr"},
        {ParIdx::SPsw, "Password Scheda LAN (SPsw) "},
        {ParIdx::CMRo, "Numero foto"},
    };
    // The literals are UTF-8 and hold characters such as à and °; read as Latin-1, each of these
    // would turn into two characters.
    for (const auto &[i, t] : texts)
        EXPECT_EQ(par.ParamTable[i].Descr, QString::fromUtf8(t)) << "entry " << i;
    EXPECT_EQ(par.ParamTable[ParIdx::INLO].First, 8);
    EXPECT_EQ(par.ParamTable[ParIdx::INHI].Count, 4);
    // These lengths are 23 plus the data bytes: CALD 23 + 141 = 164, INDL with twelve two-byte
    // values 23 + 24 = 47.
    EXPECT_EQ(par.ParamTable[ParIdx::CALD].ReplyLen, 164);
    EXPECT_EQ(par.ParamTable[ParIdx::TELc].ReplyLen, 30);
    EXPECT_EQ(par.ParamTable[ParIdx::VERS].ReplyLen, 29);
    EXPECT_EQ(par.ParamTable[ParIdx::INDL].ReplyLen, 47);
    EXPECT_EQ(par.ParamTable[ParIdx::SPsw].Count, 8);
}

TEST(ParamTable, CapabilityFlagsChooseSizesAndPrefix)
{
    struct Case {
        bool id3, fw3, fw310, lan;
        int numParam;
        int dtto, synt, cnto, ip;  // Count of DTTO, SYNT, CNTO, GPip/GPpt
    };
    // Each row adds one flag to the row before, and NumParam grows with it. The step from 75 to 78
    // brings in the last three entries, INOP, SPsw and CMRo.
    const Case cases[] = {
        {false, false, false, false, 55, 1, 1, 1, 1},  // GSM-ID2
        {true, false, false, false, 62, 1, 1, 1, 2},   // 2.x
        {true, true, false, false, 73, 1, 1, 1, 2},    // 3.0x
        {true, true, true, false, 75, 3, 4, 3, 2},     // 3.10
        {true, true, true, true, 78, 3, 4, 3, 2},      // LAN board
    };
    for (const Case &c : cases) {
        ParamState par;
        ExchangeVars ex;
        // Only the flags are set, without InitDefaults, so the table is shown to follow from them
        // alone.
        par.ParamSet.AbilitaID3 = c.id3;
        par.ParamSet.AbilitaFw3 = c.fw3;
        par.ParamSet.AbilitaFw310 = c.fw310;
        par.ParamSet.PerifericaLAN = c.lan;
        IniSubject(par, ex, true);
        // NumParam differs in every row, so it is enough to name the failing case.
        SCOPED_TRACE(c.numParam);
        EXPECT_EQ(par.NumParam, c.numParam);
        EXPECT_EQ(par.ParamTableLen, 78);
        EXPECT_EQ(par.ParamTable[ParIdx::DTTO].Count, c.dtto);
        EXPECT_EQ(par.ParamTable[ParIdx::SYNT].Count, c.synt);
        EXPECT_EQ(par.ParamTable[ParIdx::CNTO].Count, c.cnto);
        // Two bytes per value on top of 23: one DTTO value gives 25, three give 29, and four SYNT
        // values give 31.
        EXPECT_EQ(par.ParamTable[ParIdx::DTTO].ReplyLen, c.fw310 ? 29 : 25);
        EXPECT_EQ(par.ParamTable[ParIdx::SYNT].ReplyLen, c.fw310 ? 31 : 25);
        EXPECT_EQ(par.ParamTable[ParIdx::CNTO].ReplyLen, c.fw310 ? 29 : 25);
        EXPECT_EQ(par.ParamTable[ParIdx::GPip].Count, c.ip);
        EXPECT_EQ(par.ParamTable[ParIdx::GPpt].Count, c.ip);
        // Stays at 24 whether Count is 1 or 2, unlike the numeric entries above.
        EXPECT_EQ(par.ParamTable[ParIdx::GPip].ReplyLen, 24);
    }
}

TEST(ParamTable, RebuildKeepsPendingAndClearsModifiedOnlyWhenAsked)
{
    AppState st;
    ParamState &par = st.par;
    ExchangeVars &ex = st.ex;
    loadWindow(st);
    par.ParamTable[ParIdx::ASTO].Modified = true;
    // Entry 77 lies outside the 73 that apply at this point, so its mark shows that a rebuild
    // treats the whole table alike.
    par.ParamTable[ParIdx::CMRo].Modified = true;
    par.ParamTable[ParIdx::PINN].Pending = false;
    par.ParamSet.ASTO = 40;

    // Rebuilt for a LAN board without clearing: marks and order stay.
    par.ParamSet.AbilitaFw310 = true;
    // With both flags on, NumParam goes from 73 to 78 in the rebuild.
    par.ParamSet.PerifericaLAN = true;
    IniSubject(par, ex, false);
    EXPECT_TRUE(par.ParamTable[ParIdx::ASTO].Modified);
    EXPECT_TRUE(par.ParamTable[ParIdx::CMRo].Modified);
    EXPECT_EQ(par.ParamTable[ParIdx::ASTO].codeBytes(), QByteArray("ASTO"));
    EXPECT_EQ(par.NumParam, 78);

    IniSubject(par, ex, true);
    for (int i = 0; i < 78; ++i)
        EXPECT_FALSE(par.ParamTable[i].Modified) << "entry " << i;
    // Neither rebuild touches Pending: PINN stays answered and GPap still waits. Only IniPending
    // sets the marks anew in the load.
    EXPECT_FALSE(par.ParamTable[ParIdx::PINN].Pending);
    EXPECT_TRUE(par.ParamTable[ParIdx::GPap].Pending);
    EXPECT_EQ(par.ParamSet.ASTO, 40);
}

TEST(ParamTable, FindParamIsCaseSensitive)
{
    ParamState par;
    ExchangeVars ex;
    // A miss gives -1, on an unbuilt table too, so a caller must test the result before using it
    // as an index.
    EXPECT_EQ(FindParam(par, "TELc"), -1);  // table not built yet
    IniSubject(par, ex, true);
    EXPECT_EQ(FindParam(par, "TELc"), ParIdx::TELc);
    EXPECT_EQ(FindParam(par, "TELC"), -1);
    EXPECT_EQ(FindParam(par, "GPpr"), ParIdx::GPpr);
    EXPECT_EQ(FindParam(par, "CMRo"), ParIdx::CMRo);
    EXPECT_EQ(FindParam(par, "MNPL"), ParIdx::MNPL);
    // A null code counts as not found and is not read.
    EXPECT_EQ(FindParam(par, nullptr), -1);
}

}  // namespace
