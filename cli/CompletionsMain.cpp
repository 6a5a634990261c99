// Writes tessaly-cli's shell completions into a folder: tessaly-cli (bash), _tessaly-cli (zsh)
// and tessaly-cli.fish (fish).
#include "Completions.h"

#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    // Exactly one argument, the target folder, is accepted. Any other count exits with 2. A file
    // that cannot be written exits with 1 as soon as it fails. Files written before that point
    // stay in place.
    if (argc != 2) {
        std::cerr << "usage: tessaly-cli-completions FOLDER\n";
        return 2;
    }
    const std::pair<const char*, TShell> files[] = {
        {"tessaly-cli", TShell::Bash}, {"_tessaly-cli", TShell::Zsh}, {"tessaly-cli.fish", TShell::Fish}};
    for (const auto& [name, shell] : files) {
        // The file is opened in binary mode with trunc, so an existing script is replaced. A
        // failed open is caught at the flush below, because the stream is already in a failed
        // state.
        std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary | std::ios::trunc);
        out << CompletionScript(shell).toStdString();
        if (!out.flush()) {
            std::cerr << argv[1] << "/" << name << ": cannot be written\n";
            return 1;
        }
    }
    return 0;
}
