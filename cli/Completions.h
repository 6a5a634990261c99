// Shell completions for tessaly-cli (bash, zsh, fish), written from the command line's option
// tables and the hash catalogue, so a new option or type reaches them without editing them.
#pragma once

#include <QString>

enum class TShell { Bash, Zsh, Fish };

QString CompletionScript(TShell Shell);
