// Writes tessaly-cli's man page: the template with the option list of the command line's tables.
#include "CliOptions.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: tessaly-cli-manpage TEMPLATE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string page = text.str();
    const std::string mark = "@OPTIONS@\n";
    const std::size_t at = page.find(mark);
    // This checks both a failed read of the template and a template without the mark. Only the
    // first mark is replaced, and since the mark includes its newline, the whole line goes.
    if (!in || at == std::string::npos) {
        std::cerr << argv[1] << ": no " << mark;
        return 1;
    }
    page.replace(at, mark.size(), ManPageOptions().toStdString());
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << page;
    // Exit status 0 when the page was written, 1 when writing failed, and 2 on a wrong argument
    // count.
    return out.flush() ? 0 : 1;
}
