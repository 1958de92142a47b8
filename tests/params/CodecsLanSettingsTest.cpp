// The three configuration values the LAN and e-mail encoders use: kept in the
// settings store with their defaults, or in an in-memory copy for tests.
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "params/CodecSettings.h"

namespace {

// The shell keeps its settings in the same store.
const QString kTitle = QStringLiteral("Programmazione e Test GSM-GPRS-LAN  v.2.85");

// The QSettings paths and the CodecSettings override apply to the whole process, so both are set
// anew before each test: the paths lead into a temporary directory that the fixture owns, and no
// override is active.
class CodecSettingsStore : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion returns from SetUp at once, so the paths are not changed when the
        // directory could not be created.
        ASSERT_TRUE(dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        params::CodecSettings::SetOverride(nullptr);
    }
    // An override left by one test would reach the next; TearDown runs even when an assertion
    // ended the test early.
    void TearDown() override { params::CodecSettings::SetOverride(nullptr); }
    QTemporaryDir dir;
};

TEST_F(CodecSettingsStore, EmptyStoreGivesTheDefaults)
{
    const CodecSettingValues v = params::CodecSettings::Current();
    EXPECT_EQ(v.LanBoardPassword, "73925184");
    EXPECT_TRUE(v.DefaultSenderLocalPart.endsWith('@'));
    EXPECT_TRUE(v.DefaultSenderDomainSuffix.startsWith('.'));
    EXPECT_EQ(v, params::CodecSettings::Defaults());
}

TEST_F(CodecSettingsStore, StoredValuesAreReadBackFromGroupProperties)
{
    CodecSettingValues v{"1234", "board@", ".site.example"};
    params::CodecSettings::Store(v);
    EXPECT_EQ(params::CodecSettings::Current(), v);
    // A separate QSettings object reads the raw keys, so the test pins the group and key names and
    // not just that Store and Current agree.
    QSettings s(kTitle, kTitle);
    EXPECT_EQ(s.value("Properties/LanBoardPassword").toString(), "1234");
    EXPECT_EQ(s.value("Properties/DefaultSenderLocalPart").toString(), "board@");
    EXPECT_EQ(s.value("Properties/DefaultSenderDomainSuffix").toString(), ".site.example");
}

TEST_F(CodecSettingsStore, OverrideNeverTouchesTheStore)
{
    CodecSettingValues mem{"abc", "x@", ".y"};
    params::CodecSettings::SetOverride(&mem);
    EXPECT_TRUE(params::CodecSettings::HasOverride());
    EXPECT_EQ(params::CodecSettings::Current(), mem);
    mem.LanBoardPassword = "zzz";
    params::CodecSettings::Store(mem);
    EXPECT_EQ(params::CodecSettings::Current().LanBoardPassword, "zzz");
    params::CodecSettings::SetOverride(nullptr);
    // Store wrote to the in-memory values while the override was active, so with it gone the
    // defaults come back and the key is still missing.
    EXPECT_EQ(params::CodecSettings::Current(), params::CodecSettings::Defaults());
    QSettings s(kTitle, kTitle);
    EXPECT_FALSE(s.contains("Properties/LanBoardPassword"));
}

}  // namespace
