// Reading and writing the workbench settings in the settings store.
#include "StoredSettings.h"
#include "OptionDefaults.h"
#include "QelRegistryEnhanced.h"

#include <algorithm>

namespace {

// The checked types of those added after the first twelve, by name, separated by commas.
const char MoreTypesValue[] = "MoreHashTypes";

} // namespace

// Only points the store at StoreKey. Load and Save below, and the trustedsigners functions, name
// paths such as "Options\\HashCase" with no root of their own, so they land under whatever key the
// store was set to here.
void TStoredSettings::OpenProgramKey(TQelRegistryEnhanced& Store)
{
    Store.SetKey(QString::fromLatin1(StoreKey));
}

TStoredSettings::TStoredSettings(TQelRegistryEnhanced& Store)
    : fStore(Store)
{
    Load();
}

void TStoredSettings::Load()
{
    // Reads a value and converts it with toBool; the fallback is what GetValueDefault gives when
    // the value is absent.
    auto boolean = [&](const char* path, bool fallback) {
        return fStore.GetValueDefault(QString::fromLatin1(path), fallback).toBool();
    };
    // A stored value that does not convert to an int gives the fallback, not 0. For example, a
    // text "abc" stored for HashCase yields optiondefaults::CaseIndex.
    auto integer = [&](const char* path, int fallback) {
        bool ok = false;
        const int value = fStore.GetValueDefault(QString::fromLatin1(path), fallback).toInt(&ok);
        return ok ? value : fallback;
    };

    RememberLastFile = boolean("Options\\RememberLastOpenedFile", optiondefaults::RememberLastOpenedFile);
    // A stored negative threshold becomes 0, and one above FileSizeWarningThresholdMax becomes
    // that maximum.
    Threshold = std::clamp(integer("Options\\FileSizeWarningThresold", optiondefaults::FileSizeWarningThreshold), 0,
                           optiondefaults::FileSizeWarningThresholdMax);

    // Both are emptied so that a second Load drops names that are no longer in the store.
    TypeNames.clear();
    TypeChecked.clear();
    const QString typesKey = QStringLiteral("HashTypes");
    if (fStore.KeyExists(typesKey)) {
        // The list holds what was stored, sorted as the check list sorts it.
        fStore.GetValueNames(typesKey, TypeNames);
        // The order GetValueNames gives is not relied on; the names are sorted ignoring case.
        TypeNames.sort(Qt::CaseInsensitive);
        for (const QString& name : TypeNames)
            TypeChecked[name] = fStore.GetValueDefault(typesKey + QLatin1Char('\\') + name, 0).toInt() != 0;
    } else {
        // First run: every one of the first twelve catalogue types is listed unchecked, and the
        // defaults' selection then overrides single entries.
        for (const THashTypeInfo& info : HashCatalogue()) {
            if (!IsOriginalHashType(info.Type)) continue;
            TypeNames << QString::fromLatin1(info.Name);
            TypeChecked[TypeNames.last()] = false;
        }
        // Each default type takes its older "Options\\<name>" value, true when absent, and that
        // value is deleted. Only Save creates "HashTypes", so a Load with no Save after it runs
        // this branch again, finds the old values gone and checks these types.
        for (const THashType type : optiondefaults::SelectedTypes) {
            const QString name = GetHashNameFromHashType(type);
            const QString old = QStringLiteral("Options\\") + name;
            TypeChecked[name] = fStore.GetValueDefault(old, true).toBool();
            fStore.DeleteValue(old);
        }
    }

    // The names of the checked ones, a name that is no type (a later version's) ignored.
    MoreTypeChecked.clear();
    // SkipEmptyParts drops the gaps, so "A,,B," gives A and B, and an empty value gives no names.
    const QStringList more = fStore.GetValueDefault(QLatin1String(MoreTypesValue), QString())
                                 .toString()
                                 .split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Each later catalogue type gets an entry, false unless the stored list names it. Names in the
    // value that the catalogue lacks get no entry at all.
    for (const THashTypeInfo& info : HashCatalogue())
        if (!IsOriginalHashType(info.Type))
            MoreTypeChecked[QLatin1String(info.Name)] = more.contains(QLatin1String(info.Name));

    // Not clamped; HashCaseFromIndex reads any nonzero index as upper case.
    CaseIndex = integer("Options\\HashCase", optiondefaults::CaseIndex);
    IncludeFileName = boolean("Options\\IncludeFileNameInHashFile", optiondefaults::IncludeFileNameInHashFile);
    IgnoreBinaryMode = boolean("Options\\IgnoreBinaryModeInHashFile", optiondefaults::IgnoreBinaryModeInHashFile);
    LastFile = fStore.GetValueDefault(QStringLiteral("LastOpenedFile"), QString()).toString();
}

void TStoredSettings::Save()
{
    fStore.SetValue(QStringLiteral("Options\\RememberLastOpenedFile"), RememberLastFile);
    fStore.SetValue(QStringLiteral("Options\\FileSizeWarningThresold"), Threshold);
    // The key is removed first so that names no longer in TypeNames vanish from the store.
    fStore.DeleteKey(QStringLiteral("HashTypes"));
    // operator[] gives false for a name with no entry, which is then written as 0, and it also
    // adds that entry to the map.
    for (const QString& name : TypeNames)
        fStore.SetValue(QStringLiteral("HashTypes\\") + name, TypeChecked[name] ? 1 : 0);
    QStringList more;
    // std::map iterates in name order, so the stored list is sorted by name whatever order the
    // types were checked in.
    for (const auto& [name, checked] : MoreTypeChecked)
        if (checked) more << name;
    fStore.SetValue(QLatin1String(MoreTypesValue), more.join(QLatin1Char(',')));
    fStore.SetValue(QStringLiteral("Options\\HashCase"), CaseIndex);
    fStore.SetValue(QStringLiteral("Options\\IncludeFileNameInHashFile"), IncludeFileName);
    fStore.SetValue(QStringLiteral("Options\\IgnoreBinaryModeInHashFile"), IgnoreBinaryMode);
}

// TypeChecked is searched before MoreTypeChecked. A name in neither gives nullopt, which
// TWorkbench::IsHashTypeSelected reports as an unknown hash type.
std::optional<bool> TStoredSettings::HashTypeChecked(const QString& Name) const
{
    for (const std::map<QString, bool>* names : {&TypeChecked, &MoreTypeChecked})
        if (const auto it = names->find(Name); it != names->end()) return it->second;
    return std::nullopt;
}
