// Manifests of any content: listing and matching every line for every listed name.
#include "FuzzCommon.h"
#include "Manifest.h"

FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QStringList lines = manifest::LoadLines(fuzz::WriteInput(Data, Size, QStringLiteral("package.mf")));
    for (const QString& line : lines)
        if (const auto name = manifest::ListedName(line))
            for (const QString& other : lines)
                for (THashType type : manifest::ManifestTypes)
                    (void)manifest::MatchHash(other, type, *name);
    return 0;
}
