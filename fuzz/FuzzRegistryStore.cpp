// Settings-store files of any content: parsed, or kept aside, never a crash.
#include "FuzzCommon.h"
#include "RegistryStore.h"

#include <QDir>

// The store folder is emptied and made again for each input, so files left by an earlier run
// cannot carry into this one. Earlier runs may leave corrupt copies moved aside.
FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    QDir folder(fuzz::Folder().filePath(QStringLiteral("store")));
    folder.removeRecursively();
    folder.mkpath(QStringLiteral("."));
    fuzz::WriteInput(Data, Size, QStringLiteral("store/HKEY_CURRENT_USER.reg"));
    TRegistryStore store(folder.path(), TRegistryHive::CurrentUser);
    // Only a tree that parsed is written back out. This runs the writer over whatever the parser
    // accepted.
    if (const auto tree = store.ReadTree(QString())) (void)TRegistryStore::Serialize(TRegistryHive::CurrentUser, *tree);
    (void)store.ValueNames(QStringLiteral("Software\\Norvane\\Tessaly"));
    return 0;
}
