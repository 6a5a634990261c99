// The options as a first run has them: the stored settings, the settings held in memory and the
// options dialog all start from these, so they cannot drift apart.
#pragma once

#include "HashCatalogue.h"
#include "ResultRow.h"

#include <array>

namespace optiondefaults {

// The hash types selected when nothing is stored yet.
inline constexpr std::array<THashType, 3> SelectedTypes = {htCRC32, htMD5, htSHA1};
inline constexpr THashCase Case = THashCase::Upper;
// The case as the store and the dialog's choice keep it: an item index.
inline constexpr int CaseIndex = Case == THashCase::Upper ? 1 : 0;
// Decimal megabytes above which a run asks first, and the largest value the setting takes.
inline constexpr int FileSizeWarningThreshold = 10;
inline constexpr int FileSizeWarningThresholdMax = 1000000;
inline constexpr bool IncludeFileNameInHashFile = true;
inline constexpr bool IgnoreBinaryModeInHashFile = true;
inline constexpr bool RememberLastOpenedFile = false;

// The hash page's Default button chooses lower case, unlike a first run.
inline constexpr int DefaultButtonCaseIndex = 0;

// The update checker's proxy, when neither the store nor the desktop names one.
inline constexpr bool UseProxyServer = false;
inline constexpr int ProxyPort = 80;

} // namespace optiondefaults
