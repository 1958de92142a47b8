// The server and LAN address rules: the verdict beside a server field, the
// LAN format check, and what the save routines store and mark.
#include <gtest/gtest.h>

#include "Marks.h"

#include "editor/rules/Addresses.h"
#include "CaseNames.h"

using editor::ServerVerdict;

namespace {

// Exercises the address rules as plain functions, with no window involved. A table runs the server
// verdict and the LAN check on the same text; the other tests fill AddressBoxes or ParamState,
// call a check or save routine and look at the result. Saved values land in ParamSet, and Marked
// gives the codes of the parameters marked as changed, where a value equal to the one in
// ParamSetRead leaves no mark. Marks gather in a ParamState, so each save scenario starts with a
// fresh one.
struct AddressCase {
    const char *text;
    ServerVerdict server;
    bool lan;  // accepted as a LAN address
};
// GoogleTest finds this by argument-dependent lookup and prints the quoted text in its messages
// instead of the struct's raw bytes.
void PrintTo(const AddressCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }

class AddressVerdict : public ::testing::TestWithParam<AddressCase> {};

// Both checks run for each row, as EXPECT does not stop the test. In the table the LAN check
// accepts exactly the rows whose verdict is Ip; bad addresses, names and empty text are all
// refused.
TEST_P(AddressVerdict, ServerVerdictAndLanCheck)
{
    const AddressCase &c = GetParam();
    EXPECT_EQ(editor::ClassifyServer(c.text), c.server) << c.text;
    EXPECT_EQ(editor::CheckIpLan(c.text), c.lan) << c.text;
}

// The InvalidIp rows all have three dots, no letters and at most 15 characters. So
// "1.2.3.999999999", 15 long, is a bad address, while "192.168.100.1000", 16 long, is a name.
// Three or five parts also make a name, as in "255.255.255" and "1.2.3.4.5".
INSTANTIATE_TEST_SUITE_P(
    Table, AddressVerdict,
    ::testing::Values(
        AddressCase{"192.168.1.10", ServerVerdict::Ip, true},
        AddressCase{"255.255.255.0", ServerVerdict::Ip, true},
        AddressCase{"0.0.0.0", ServerVerdict::Ip, true},
        // Each part up to 255; 256 in any place is no address.
        AddressCase{"255.1.1.255", ServerVerdict::Ip, true},
        AddressCase{"10.0.0.256", ServerVerdict::InvalidIp, false},
        AddressCase{"256.0.0.1", ServerVerdict::InvalidIp, false},
        AddressCase{"1.256.1.1", ServerVerdict::InvalidIp, false},
        AddressCase{"192.168.1.300", ServerVerdict::InvalidIp, false},
        AddressCase{"300.1.1.", ServerVerdict::InvalidIp, false},
        // Empty parts: no address, and not a name either.
        AddressCase{"10..1.1", ServerVerdict::InvalidIp, false},
        AddressCase{"10.1.1.", ServerVerdict::InvalidIp, false},
        AddressCase{".10.1.1", ServerVerdict::InvalidIp, false},
        AddressCase{"1...1111", ServerVerdict::InvalidIp, false},
        // A part that does not fit 16 bits is simply too big.
        AddressCase{"1.2.3.999999999", ServerVerdict::InvalidIp, false},
        AddressCase{"1.2.3.4095", ServerVerdict::InvalidIp, false},
        AddressCase{"1.2.3.4.5", ServerVerdict::HostName, false},
        AddressCase{"a.1.1.1", ServerVerdict::HostName, false},
        AddressCase{"1.1.1.a", ServerVerdict::HostName, false},
        AddressCase{"vigilanza.example.it", ServerVerdict::HostName, false},
        // Too long for an address: read as a name before its parts are looked at.
        AddressCase{"192.168.100.1000", ServerVerdict::HostName, false},
        AddressCase{"255.255.255", ServerVerdict::HostName, false},
        AddressCase{"", ServerVerdict::Empty, false}),
                         [](const ::testing::TestParamInfo<AddressCase> &i) {
                             // GoogleTest wants unique case names made of letters, digits and
                             // underscores, so the dotted text cannot be used as it stands.
                             return testsupport::CaseNameText(i.param.text, i.index);
                         });

TEST(AddressRules, CheckIfIPReadsDigitsOnlyAndNeverOverflows)
{
    EXPECT_EQ(editor::CheckIfIP(""), 0);
    EXPECT_EQ(editor::CheckIfIP("255"), 255);
    EXPECT_EQ(editor::CheckIfIP("1a"), 4095);
    EXPECT_EQ(editor::CheckIfIP("-1"), 4095);
    EXPECT_EQ(editor::CheckIfIP("999999999999"), 32767);
}

// Of the two verdicts tried on each question, only InvalidIp counts as an error and only HostName
// asks for DNS.
TEST(AddressRules, VerdictLabelAndDnsBox)
{
    EXPECT_STREQ(editor::VerdictText(ServerVerdict::Ip), "Indirizzo IP");
    EXPECT_STREQ(editor::VerdictText(ServerVerdict::InvalidIp), "Indirizzo IP non valido");
    EXPECT_STREQ(editor::VerdictText(ServerVerdict::HostName), "Nome Host alfanumerico");
    EXPECT_STREQ(editor::VerdictText(ServerVerdict::Empty), "");
    EXPECT_TRUE(editor::VerdictIsError(ServerVerdict::InvalidIp));
    EXPECT_FALSE(editor::VerdictIsError(ServerVerdict::HostName));
    EXPECT_TRUE(editor::VerdictWantsDns(ServerVerdict::HostName));
    EXPECT_FALSE(editor::VerdictWantsDns(ServerVerdict::Ip));
}

// The bad address is tried in the second place and then in the first, beside a good host name, so
// a check that looked at one server only would fail here.
TEST(AddressRules, EitherBadServerRefusesAndAnEmptyOneDoesNot)
{
    ParGPRS p;
    p.GPip = {"192.168.1.10", ""};
    EXPECT_TRUE(editor::ServersAcceptable(p));
    p.GPip[1] = "10..1.1";
    EXPECT_FALSE(editor::ServersAcceptable(p));
    p.GPip = {"300.1.1.", "host.example.it"};
    EXPECT_FALSE(editor::ServersAcceptable(p));
}

// Boxes left empty pass, all four or just some. The closing dot of "1.1.1.1." adds a fifth, empty
// part, and that single box is enough to refuse the whole set.
TEST(AddressRules, LanBoxesRefuseOnlyAFilledBadBox)
{
    editor::AddressBoxes b;
    EXPECT_TRUE(editor::LanBoxesAcceptable(b));
    b.tbLAN = {"192.168.0.5", "255.255.255.0", "", ""};
    EXPECT_TRUE(editor::LanBoxesAcceptable(b));
    b.tbLAN[3] = "1.1.1.1.";
    EXPECT_FALSE(editor::LanBoxesAcceptable(b));
}

// Server i uses firewall box 2*i for the address and 2*i+1 for the mask: server 0 has boxes 0 and
// 1, server 1 has 2 and 3. A named server overwrites the old firewall address, and an empty mask
// becomes 255.255.255.255. GPip is not among the marks, although tbDNS[0] holds a new address.
TEST(AddressRules, ServerSaveCopiesTheFirewallAndDefaultsTheMask)
{
    ParamState par;
    editor::AddressBoxes b;
    b.tbDNS[0] = "10.0.0.7";
    b.tbIPFw[0] = "old";
    editor::SalvaIndirizzoServer(par, b, 0);
    EXPECT_EQ(b.tbIPFw[0], "10.0.0.7");
    EXPECT_EQ(b.tbIPFw[1], "255.255.255.255");
    EXPECT_EQ(par.ParamSet.GPfw[0], "10.0.0.7");
    EXPECT_EQ(par.ParamSet.GPfm[0], "255.255.255.255");
    EXPECT_EQ(Marked(par), (std::vector<int>{ParIdx::GPfw, ParIdx::GPfm}));

    // An empty server leaves its firewall fields as typed; the same values mark nothing.
    ParamState quiet;
    editor::AddressBoxes e;
    e.tbIPFw[3] = "255.0.0.0";
    // With the read set already holding the typed mask, the save still stores it in ParamSet but
    // finds no difference to mark.
    quiet.ParamSetRead.GPfm[1] = "255.0.0.0";
    editor::SalvaIndirizzoServer(quiet, e, 1);
    EXPECT_EQ(e.tbIPFw[2], "");
    EXPECT_EQ(quiet.ParamSet.GPfm[1], "255.0.0.0");
    EXPECT_TRUE(Marked(quiet).empty());
}

// PROGRAM's address save works on the set, whatever the Ethernet box: with
// it off the boxes show no LAN or mail address, and none is wiped.
TEST(AddressRules, ProgramSaveKeepsEveryAddressOfTheSet)
{
    for (const bool lan : {false, true}) {
        SCOPED_TRACE(lan ? "Ethernet on" : "Ethernet off");
        ParamState par;
        // A reference, not a copy: the checks after the save read through it what the save left in
        // the set.
        auto &ps = par.ParamSet;
        ps.WRKmLan = lan;
        ps.GPip = {"10.0.0.7", ""};
        ps.TCPH = "192.168.1.50";
        ps.TCPM = "255.255.255.0";
        ps.TCPG = "192.168.1.254";
        ps.TCPD = "192.168.1.1";
        ps.MLip = "smtp.example.it";
        ps.MLto = {"centrale@example.it", "tecnico@example.it"};
        // Copied once all the fields are filled, so the two sets start equal and any mark comes
        // from the save itself.
        par.ParamSetRead = ps;
        const editor::AddressBoxes b = editor::SalvaIndirizzi(par);
        // Only the firewall of the server named follows it.
        EXPECT_EQ(b.tbIPFw[0], "10.0.0.7");
        EXPECT_EQ(b.tbIPFw[1], "255.255.255.255");
        EXPECT_EQ(ps.GPfw[0], "10.0.0.7");
        EXPECT_EQ(Marked(par), (std::vector<int>{ParIdx::GPfw, ParIdx::GPfm}));
        EXPECT_EQ(ps.TCPH, "192.168.1.50");
        EXPECT_EQ(ps.TCPM, "255.255.255.0");
        EXPECT_EQ(ps.TCPG, "192.168.1.254");
        EXPECT_EQ(ps.TCPD, "192.168.1.1");
        EXPECT_EQ(ps.MLip, "smtp.example.it");
        EXPECT_EQ(ps.MLto[0], "centrale@example.it");
        EXPECT_EQ(ps.MLto[1], "tecnico@example.it");
    }
}

// A pointer to member cannot name one element of an array, so the two MLto rows leave field null
// and give the element's index in mlto instead.
struct SaveCase {
    int which;  // 0..2 mail boxes (tbDNS 2..4), 3..6 LAN boxes 0..3
    QByteArray ParGPRS::*field;
    int mlto;   // element of MLto, or -1
    int code;
};

// Row 4, for example, fills tbLAN[1], saves LAN box 1 and expects TCPM; row 1 fills tbDNS[3],
// saves box 3 and expects MLto[0]. The mail boxes start at index 2 because 0 and 1 belong to the
// servers. Both MLto elements share one code.
TEST(AddressRules, EachBoxStoresItsFieldAndMarksOnlyItsCode)
{
    const SaveCase cases[] = {
        {0, &ParGPRS::MLip, -1, ParIdx::MLip}, {1, nullptr, 0, ParIdx::MLto}, {2, nullptr, 1, ParIdx::MLto},
        {3, &ParGPRS::TCPH, -1, ParIdx::TCPH}, {4, &ParGPRS::TCPM, -1, ParIdx::TCPM},
        {5, &ParGPRS::TCPG, -1, ParIdx::TCPG}, {6, &ParGPRS::TCPD, -1, ParIdx::TCPD},
    };
    for (const auto &c : cases) {
        ParamState par;
        editor::AddressBoxes b;
        const QByteArray v = "10.1.2.3";
        if (c.which < 3) {
            b.tbDNS[size_t(2 + c.which)] = v;
            editor::SalvaIndirizzoServer(par, b, 2 + c.which);
        } else {
            b.tbLAN[size_t(c.which - 3)] = v;
            editor::SalvaIndirizzoLan(par, b, c.which - 3);
        }
        const QByteArray stored = c.field ? par.ParamSet.*c.field : par.ParamSet.MLto[size_t(c.mlto)];
        EXPECT_EQ(stored, v) << c.which;
        EXPECT_EQ(Marked(par), std::vector<int>{c.code}) << c.which;
    }
}

// Forty characters is the longest text taken. At 41 the call returns false, and the stored name
// and the marks stay as they were; the refusal is tried first, so the empty list of marks speaks
// for it alone.
TEST(AddressRules, AServerBoxOverFortyCharactersIsRefused)
{
    ParamState par;
    par.ParamSet.GPip[1] = "kept.example.it";
    EXPECT_FALSE(editor::StoreDnsBox(par, 1, QByteArray(41, 'a')));
    EXPECT_EQ(par.ParamSet.GPip[1], "kept.example.it");
    EXPECT_EQ(editor::StoredDnsText(par.ParamSet, 1), "kept.example.it");
    EXPECT_TRUE(Marked(par).empty());
    EXPECT_TRUE(editor::StoreDnsBox(par, 1, QByteArray(40, 'a')));
    EXPECT_EQ(Marked(par), std::vector<int>{ParIdx::GPip});
}

}  // namespace
