// periph-sim's command line as the program and the in-process board read it.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "Arguments.h"
#include "Printers.h"

using namespace simboard;

namespace {

// The expected codes and addresses are read from the profile itself, so no test repeats them as
// numbers. An unknown name fails the test but doesn't stop it; p is then returned as the lookup
// left it.
ProfileInfo profileNamed(const char *name)
{
    ProfileInfo p;
    EXPECT_TRUE(profileByName(QString::fromLatin1(name), p));
    return p;
}

struct GoodCase {
    const char *name;
    QStringList args;
    // Looks at the parsed Setup; it runs after parsing has succeeded, because the assertion in the
    // test leaves first.
    std::function<void(const Setup &)> check;
};

class GoodArguments : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodArguments, GiveTheBoardTheirOptions)
{
    simboard::Setup s;
    QString error;
    ASSERT_TRUE(parseArguments(GetParam().args, s, error)) << error.toStdString();
    GetParam().check(s);
}

// The Help case puts an unknown --bogus after --help and still has to parse, so what follows
// --help must not turn the request for help into an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, GoodArguments,
    ::testing::Values(
        GoodCase{"DefaultIsGprs310", {},
                 [](const Setup &s) {
                     EXPECT_EQ(s.options.code, profileNamed("GPRS 3.10").code);
                     EXPECT_EQ(s.options.bootMs, 1500);
                     EXPECT_FALSE(s.ignoreStdin);
                 }},
        GoodCase{"ProfileCodeAndIdent",
                 {"--profile", "LAN", "--code", "4294967295", "--ident", "0A1B2C3D"},
                 [](const Setup &s) {
                     // 4294967295 is 2^32 - 1, the largest code that 32 bits hold; the refused
                     // case below is one more.
                     EXPECT_EQ(s.options.code, 0xFFFFFFFFu);
                     EXPECT_EQ(s.options.address, profileNamed("LAN").address);
                     // The digits are taken in pairs in the order written: 0A is the first byte
                     // and 3D the last.
                     EXPECT_EQ(s.options.ident, (std::array<uint8_t, 4>{0x0A, 0x1B, 0x2C, 0x3D}));
                 }},
        GoodCase{"FaultsAddUp",
                 {"--fault", "silence", "--fault", "close-after=3", "--fault", "refuse-write=TIME:U"},
                 [](const Setup &s) {
                     EXPECT_TRUE(s.options.faults.silence);
                     // A repeated --fault adds to the earlier ones: close-after=3 must leave
                     // silence set.
                     EXPECT_EQ(s.options.faults.closeAfter, 3);
                     EXPECT_EQ(s.options.faults.refuseWriteCode, QByteArray("TIME"));
                     // The text splits at the colon: TIME is the record whose write is refused, U
                     // the letter of the refusal.
                     EXPECT_EQ(s.options.faults.refuseLetter, 'U');
                 }},
        GoodCase{"LineAndProgramOptions",
                 {"--pace", "19200", "--boot-ms", "0", "--log", "/tmp/x.log", "--ignore-stdin", "--spont-every",
                  "20000"},
                 [](const Setup &s) {
                     EXPECT_EQ(s.spontEveryMs, 20000);
                     EXPECT_EQ(s.options.paceBaud, 19200);
                     EXPECT_EQ(s.options.bootMs, 0);
                     EXPECT_EQ(s.logPath, QStringLiteral("/tmp/x.log"));
                     EXPECT_TRUE(s.ignoreStdin);
                 }},
        GoodCase{"Help", {"--profile", "LAN", "--help", "--bogus"},
                 [](const Setup &s) { EXPECT_TRUE(s.help); }}),
    [](const ::testing::TestParamInfo<GoodCase> &i) { return std::string(i.param.name); });

struct BadCase {
    const char *name;
    QStringList args;
    const char *error;
    // Tells an argument that isn't known at all from a known one with a wrong or missing value; of
    // the cases below the first has it true.
    bool badUsage;
};

class BadArguments : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadArguments, AreRefusedWithTheirReason)
{
    simboard::Setup s;
    QString error;
    // Starts as the opposite of the expected value, so a parser that leaves the flag untouched
    // fails the comparison below.
    bool badUsage = !GetParam().badUsage;
    EXPECT_FALSE(parseArguments(GetParam().args, s, error, &badUsage));
    // The whole text is compared, so a change of wording in the parser has to be made in this
    // table too.
    EXPECT_EQ(error, QString::fromUtf8(GetParam().error));
    EXPECT_EQ(badUsage, GetParam().badUsage);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadArguments,
    ::testing::Values(BadCase{"UnknownArgument", {"--bogus"}, "unknown argument --bogus", true},
                      BadCase{"MissingValue", {"--profile", "LAN", "--code"}, "--code needs a value", false},
                      BadCase{"CodeTooLarge", {"--code", "4294967296"}, "--code wants a number 0..4294967295", false},
                      BadCase{"NegativePace", {"--pace", "-1"}, "--pace wants a baud rate", false},
                      BadCase{"BootNotANumber", {"--boot-ms", "x"}, "--boot-ms wants milliseconds", false},
                      BadCase{"SpontNegative", {"--spont-every", "-5"}, "--spont-every wants milliseconds", false},
                      BadCase{"ShortIdent", {"--ident", "0A1B2C"}, "--ident wants 8 hexadecimal digits", false},
                      BadCase{"UnknownProfile", {"--profile", "ISDN"}, "unknown profile \"ISDN\"", false},
                      BadCase{"MissingBlob", {"--blob", "/nonexistent/set.bin"}, "cannot read /nonexistent/set.bin",
                              false}),
    [](const ::testing::TestParamInfo<BadCase> &i) { return std::string(i.param.name); });

// A blob names the board: its PCD3 and CHAN records give the code and the
// address, and --code still wins over the blob.
TEST(BlobArgument, TakesCodeAndAddressFromTheRecords)
{
    Memory mem = profileMemory(Profile::Gsm30x);
    // Sets the address in CHAN to 7, so that the check below shows it was read from the blob.
    ASSERT_TRUE(mem.replace(Record{"CHAN", 0, 1, QByteArray(1, char(7))}));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("set.bin"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(mem.toBlob());
    // Closing writes out what QFile still buffers; without it the parser could read a short or
    // empty file.
    f.close();

    simboard::Setup s;
    QString error;
    ASSERT_TRUE(parseArguments({QStringLiteral("--blob"), path}, s, error)) << error.toStdString();
    EXPECT_EQ(s.options.code, profileNamed("GSM 3.0x").code);
    EXPECT_EQ(s.options.address, 7);
    EXPECT_EQ(s.options.memory.toBlob(), mem.toBlob());
    // Parses into the same Setup, which still holds the blob's code from the first call; 12 has to
    // replace it.
    ASSERT_TRUE(parseArguments({QStringLiteral("--blob"), path, QStringLiteral("--code"), QStringLiteral("12")}, s,
                               error));
    EXPECT_EQ(s.options.code, 12u);
}

}  // namespace
