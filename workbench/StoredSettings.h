// The workbench settings as the settings store keeps them under "Software\Norvane\Tessaly",
// loaded with their defaults and the first-run rule for the hash types.
#pragma once

#include "WorkbenchSettings.h"

#include <QStringList>

#include <map>

class TQelRegistryEnhanced;

class TStoredSettings : public IWorkbenchSettings {
public:
    static constexpr const char* StoreKey = "Software\\Norvane\\Tessaly";

    // Points Store at the program's key.
    static void OpenProgramKey(TQelRegistryEnhanced& Store);

    // Loads at once.
    explicit TStoredSettings(TQelRegistryEnhanced& Store);
    // Without reading the store, for a caller that sets every field before Save.
    struct TNoLoad {};
    TStoredSettings(TQelRegistryEnhanced& Store, TNoLoad)
        : fStore(Store)
    {
    }

    // Reads every setting; a first run (no "HashTypes" key) selects CRC32, MD5 and SHA1 from the
    // older per-type values, deleting them. The first twelve types are kept under "HashTypes" as
    // older versions read them; the types added since, in the value "MoreHashTypes" beside it.
    void Load();
    // Writes every setting, changed or not.
    void Save();

    std::optional<bool> HashTypeChecked(const QString& Name) const override;
    THashCase HashCase() const override { return HashCaseFromIndex(CaseIndex); }
    int FileSizeWarningThreshold() const override { return Threshold; }
    bool IncludeFileNameInHashFile() const override { return IncludeFileName; }
    bool IgnoreBinaryModeInHashFile() const override { return IgnoreBinaryMode; }
    bool RememberLastOpenedFile() const override { return RememberLastFile; }
    QString LastOpenedFile() const override { return LastFile; }

    // The hash type list of the first twelve types: its item names in list order, each with its
    // check state.
    QStringList TypeNames;
    std::map<QString, bool> TypeChecked;
    // The types added since, by name, each with its check state (every one of them once loaded).
    std::map<QString, bool> MoreTypeChecked;
    int CaseIndex = optiondefaults::CaseIndex; // as stored: the options dialog's item index
    int Threshold = optiondefaults::FileSizeWarningThreshold;
    bool IncludeFileName = optiondefaults::IncludeFileNameInHashFile;
    bool IgnoreBinaryMode = optiondefaults::IgnoreBinaryModeInHashFile;
    bool RememberLastFile = optiondefaults::RememberLastOpenedFile;
    QString LastFile;

private:
    TQelRegistryEnhanced& fStore;
};
