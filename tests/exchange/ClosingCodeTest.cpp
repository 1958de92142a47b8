// The board's code in the identity boxes and the closing line: a code with
// more than six digits is never turned into "000000", a raw code keeps its
// padded form, and the commands come back only once the closing step is done.
#include <gtest/gtest.h>

#include "BoardRig.h"
#include "params/ExchangeStates.h"

using testsupport::BoardRig;
namespace ExState = params::ExState;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// A board of seven digits: the read says so, the run sends no closing line.
TEST(ClosingCode, CodeOfSevenDigitsIsNeverZeros)
{
    BoardRig rig;
    ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10"), QStringLiteral("--code"),
                           QStringLiteral("1234567")}));
    ASSERT_TRUE(rig.fullRead());
    ASSERT_TRUE(rig.st.ex.EsitoOk);
    EXPECT_EQ(rig.st.ex.tbMyCode, QStringLiteral("1234567"));
    EXPECT_EQ(rig.st.ex.txtCodeLista, QStringLiteral("1234567"));
    const QString note = QStringLiteral("ATTENZIONE: IL CODICE DELLA PERIFERICA \"1234567\" NON SI PUÒ SCRIVERE IN 6 CIFRE.");
    EXPECT_EQ(rig.labels.last(),
              QStringLiteral("LETTURA ESEGUITA. APPARATO IMPOSTATO PER COLLEGARSI IN RETE (GPRS-LAN) CON PROTOCOLLO ID3.")
                  + CRLF + note);

    ASSERT_TRUE(rig.program());
    EXPECT_TRUE(rig.boardTextLines().isEmpty());
    EXPECT_EQ(rig.labels.last(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!") + CRLF + note
                                     + QStringLiteral(" RIGA DI CHIUSURA NON INVIATA."));
    EXPECT_EQ(rig.st.ex.tbMyCode, QStringLiteral("1234567"));
}

// A raw code (top byte above 12) shows as "?????" and goes out padded as "0?????".
TEST(ClosingCode, RawCodeKeepsItsPaddedForm)
{
    BoardRig rig;
    ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10"), QStringLiteral("--code"),
                           QString::number(0x0D000001u)}));
    ASSERT_TRUE(rig.fullRead());
    ASSERT_TRUE(rig.st.ex.EsitoOk);
    EXPECT_TRUE(rig.st.link.CodeIsRaw);
    EXPECT_EQ(rig.st.ex.tbMyCode, QStringLiteral("0?????"));
    ASSERT_TRUE(rig.program());
    ASSERT_EQ(rig.boardTextLines().size(), 1) << rig.labels.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(rig.boardTextLines()[0].startsWith(QStringLiteral("OVER 0????? "))) << rig.boardTextLines()[0].toStdString();
}

// The Ident of the closing line and of the archive copy is 8 hexadecimal
// digits whatever the engines were handed (an archive row's odd Ident, say):
// one in lower case goes out in upper case, anything else gives way to the
// board's own Ident. Both the line sent and the set archived carry it.
TEST(ClosingCode, TheIdentIsAlwaysEightHexDigits)
{
    const struct {
        const char *held;
        const char *sent;
    } cases[] = {{"0a1b2c3d", "0A1B2C3D"}, {"12", "4C3B2A19"}, {"", "4C3B2A19"}, {"0A1B2C3G", "4C3B2A19"},
                 {"0A1B2C3D9", "4C3B2A19"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.held);
        BoardRig rig;
        ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")}));
        ASSERT_TRUE(rig.fullRead());
        QString archived;
        rig.ui.onSave = [&] { archived = rig.st.ex.tbOmissis; };
        rig.st.ex.tbOmissis = QString::fromLatin1(c.held);
        ASSERT_TRUE(rig.program());
        ASSERT_EQ(rig.boardTextLines().size(), 1);
        EXPECT_EQ(rig.boardTextLines()[0].trimmed(), QStringLiteral("OVER 123456 ") + QString::fromLatin1(c.sent)
                                                         + QStringLiteral(" 000")
                                                         + (rig.st.par.ParamSet.GPls ? " L" : " D"));
        EXPECT_EQ(archived, QString::fromLatin1(c.sent));
        EXPECT_EQ(rig.st.ex.tbOmissis, QString::fromLatin1(c.sent));
    }
}

// The outcome of a run is shown at once, but READ and PROGRAM stay off until
// the closing line has gone and the pause after it has run out.
TEST(ClosingCode, CommandsComeBackAfterTheClosingStep)
{
    BoardRig rig;
    ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")}));
    ASSERT_TRUE(rig.fullRead());
    ASSERT_TRUE(params::cmdPROG_Click(rig.st));
    ASSERT_TRUE(rig.runUntil([&] { return rig.st.ex.ExchangeState == ExState::ClosingLineOk; }, 3000));
    EXPECT_EQ(rig.labels.last(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
    EXPECT_FALSE(rig.st.ex.Cmd.cmdREAD);
    EXPECT_FALSE(rig.st.ex.Cmd.cmdPROG);
    ASSERT_TRUE(rig.runUntil([&] { return rig.st.ex.ExchangeState == ExState::ClosingPause; }, 10));
    EXPECT_FALSE(rig.st.ex.Cmd.cmdREAD);
    EXPECT_EQ(rig.boardTextLines().size(), 1);
    ASSERT_TRUE(rig.runUntil([&] { return rig.st.ex.ExchangeState == ExState::Idle; }, 10));
    EXPECT_TRUE(rig.st.ex.Cmd.cmdREAD);
    EXPECT_TRUE(rig.st.ex.Cmd.cmdPROG);
}

}  // namespace
