// The settings the workbench reads at the moment it needs them, never cached.
#pragma once

#include "HashCatalogue.h"
#include "OptionDefaults.h"
#include "ResultRow.h"

#include <QString>

#include <array>
#include <optional>

class IWorkbenchSettings {
public:
    virtual ~IWorkbenchSettings() = default;

    // The checked state of the hash type list's item carrying Name; nothing when no item does.
    virtual std::optional<bool> HashTypeChecked(const QString& Name) const = 0;
    virtual THashCase HashCase() const = 0;
    // Decimal megabytes above which a run asks first.
    virtual int FileSizeWarningThreshold() const = 0;
    virtual bool IncludeFileNameInHashFile() const = 0;
    virtual bool IgnoreBinaryModeInHashFile() const = 0;
    virtual bool RememberLastOpenedFile() const = 0;
    // The remembered file of the last run; empty when none.
    virtual QString LastOpenedFile() const = 0;
};

// Settings held in memory: what a first run gives, changeable by the caller.
class TFixedSettings : public IWorkbenchSettings {
public:
    TFixedSettings()
    {
        Checked.fill(false);
        for (const THashType type : optiondefaults::SelectedTypes)
            Checked[type] = true;
    }

    std::optional<bool> HashTypeChecked(const QString& Name) const override
    {
        const THashType type = GetHashTypeFromHashName(Name);
        if (type == htUndefined) return std::nullopt;
        return Checked[type];
    }
    THashCase HashCase() const override { return Case; }
    int FileSizeWarningThreshold() const override { return Threshold; }
    bool IncludeFileNameInHashFile() const override { return IncludeFileName; }
    bool IgnoreBinaryModeInHashFile() const override { return IgnoreBinaryMode; }
    bool RememberLastOpenedFile() const override { return RememberLastFile; }
    QString LastOpenedFile() const override { return LastFile; }

    std::array<bool, HashTypeCount> Checked;
    THashCase Case = optiondefaults::Case;
    int Threshold = optiondefaults::FileSizeWarningThreshold;
    bool IncludeFileName = optiondefaults::IncludeFileNameInHashFile;
    bool IgnoreBinaryMode = optiondefaults::IgnoreBinaryModeInHashFile;
    bool RememberLastFile = optiondefaults::RememberLastOpenedFile;
    QString LastFile;
};
