// The settings as stored: defaults and the first-run rule, and a round trip through the store.
#include "QelRegistryEnhanced.h"
#include "RegistryStore.h"
#include "StoredSettings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// The members are initialised in declaration order: dir first, then the stores over its path, then
// the store over them, so this order must not change; SetUp opens the program key before each
// test.
class StoredSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { TStoredSettings::OpenProgramKey(store); }
    QTemporaryDir dir;
    TRegistryStores stores{dir.path()};
    TQelRegistryEnhanced store{stores};
};

TEST_F(StoredSettingsTest, FirstRunDefaults)
{
    TStoredSettings settings(store);
    // Even on the first run, TypeNames holds the twelve original types.
    EXPECT_EQ(settings.TypeNames.size(), 12);
    for (const THashTypeInfo& info : HashCatalogue()) {
        const bool expected = info.Type == htCRC32 || info.Type == htMD5 || info.Type == htSHA1;
        EXPECT_EQ(settings.HashTypeChecked(QString::fromLatin1(info.Name)), expected) << info.Name;
    }
    EXPECT_EQ(settings.CaseIndex, 1);
    EXPECT_EQ(settings.HashCase(), THashCase::Upper);
    EXPECT_EQ(settings.FileSizeWarningThreshold(), 10);
    EXPECT_TRUE(settings.IncludeFileNameInHashFile());
    EXPECT_TRUE(settings.IgnoreBinaryModeInHashFile());
    EXPECT_FALSE(settings.RememberLastOpenedFile());
    // Type names are matched with their case, so "sha1" is unknown and gives nullopt.
    EXPECT_EQ(settings.HashTypeChecked(QStringLiteral("sha1")), std::nullopt);
}

TEST_F(StoredSettingsTest, OlderPerTypeValuesAreReadOnceAndDeleted)
{
    // A per-type value from an older layout is read once when the settings are constructed and
    // removed from the store at the same time; types it does not name keep their defaults.
    store.SetValue(QStringLiteral("Options\\MD5"), false);
    TStoredSettings settings(store);
    EXPECT_EQ(settings.HashTypeChecked(QStringLiteral("MD5")), false);
    EXPECT_EQ(settings.HashTypeChecked(QStringLiteral("CRC32")), true);
    EXPECT_FALSE(store.ValueExists(QStringLiteral("Options\\MD5")));
    settings.Save();
    EXPECT_TRUE(store.KeyExists(QStringLiteral("HashTypes")));
}

TEST_F(StoredSettingsTest, SavedSettingsComeBackAndAStoredListDecidesWhichTypesExist)
{
    {
        TStoredSettings settings(store);
        settings.TypeChecked[QStringLiteral("Tiger")] = true;
        settings.CaseIndex = 0;
        settings.Threshold = 3000;
        settings.IncludeFileName = false;
        settings.RememberLastFile = true;
        settings.Save();
        // The last opened file is written straight into the store after Save, and it has to come
        // back through LastOpenedFile.
        store.SetValue(QStringLiteral("LastOpenedFile"), QStringLiteral("/tmp/x.iso"));
    }
    // Once Haval's value is deleted, Haval is no longer a known type, so it reads as nullopt
    // rather than unchecked.
    store.DeleteValue(QStringLiteral("HashTypes\\Haval"));
    // A second registry over the same stores reads only what was saved, not the first object's
    // state.
    TQelRegistryEnhanced again(stores);
    TStoredSettings::OpenProgramKey(again);
    TStoredSettings settings(again);
    EXPECT_EQ(settings.HashTypeChecked(QStringLiteral("Tiger")), true);
    EXPECT_EQ(settings.HashTypeChecked(QStringLiteral("Haval")), std::nullopt);
    EXPECT_EQ(settings.CaseIndex, 0);
    // CaseIndex 0 selects lower case, while the default index 1 selects upper case.
    EXPECT_EQ(settings.HashCase(), THashCase::Lower);
    EXPECT_EQ(settings.FileSizeWarningThreshold(), 3000);
    EXPECT_FALSE(settings.IncludeFileNameInHashFile());
    EXPECT_TRUE(settings.RememberLastOpenedFile());
    EXPECT_EQ(settings.LastOpenedFile(), QStringLiteral("/tmp/x.iso"));
}

TEST_F(StoredSettingsTest, TheNewerTypesAreStoredBesideTheTwelveWhichKeepTheirForm)
{
    {
        TStoredSettings settings(store);
        settings.MoreTypeChecked[QStringLiteral("BLAKE3")] = true;
        settings.MoreTypeChecked[QStringLiteral("SHA3-256")] = true;
        settings.Save();
    }
    // The twelve's key holds the twelve alone, as older versions wrote and read it.
    QStringList twelve;
    store.GetValueNames(QStringLiteral("HashTypes"), twelve);
    twelve.sort();
    QStringList expected;
    for (const THashTypeInfo& info : HashCatalogue())
        if (IsOriginalHashType(info.Type)) expected << QString::fromLatin1(info.Name);
    expected.sort();
    // HashTypes holds exactly the original types, with MD5 stored as 1.
    EXPECT_EQ(twelve, expected);
    EXPECT_EQ(store.GetValueDefault(QStringLiteral("HashTypes\\MD5"), 0).toInt(), 1);
    // The newer types go into one comma-separated value instead of HashTypes.
    EXPECT_EQ(store.GetValueDefault(QStringLiteral("MoreHashTypes"), QString()).toString(),
              QStringLiteral("BLAKE3,SHA3-256"));

    // Read back; a name a later version may add is ignored, a type not named is unchecked.
    store.SetValue(QStringLiteral("MoreHashTypes"), QStringLiteral("BLAKE3,K12,SHA3-256"));
    TStoredSettings settings(store);
    EXPECT_EQ(settings.TypeNames.size(), 12);
    EXPECT_EQ(settings.HashTypeChecked(QStringLiteral("BLAKE3")), true);
    EXPECT_EQ(settings.HashTypeChecked(QStringLiteral("SHA3-256")), true);
    EXPECT_EQ(settings.HashTypeChecked(QStringLiteral("XXH128")), false);
    EXPECT_EQ(settings.HashTypeChecked(QStringLiteral("K12")), std::nullopt);
    EXPECT_EQ(settings.HashTypeChecked(QStringLiteral("MD5")), true);

    // A store an older version wrote, without the value: every newer type is unchecked, none unknown.
    store.DeleteValue(QStringLiteral("MoreHashTypes"));
    const TStoredSettings older(store);
    // Without the MoreHashTypes value, each type outside the original twelve reads as false, never
    // nullopt.
    for (const THashTypeInfo& info : HashCatalogue())
        if (!IsOriginalHashType(info.Type))
            EXPECT_EQ(older.HashTypeChecked(QString::fromLatin1(info.Name)), false) << info.Name;
}

} // namespace
