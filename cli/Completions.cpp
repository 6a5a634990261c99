// Writing the completion scripts. What an option's value completes to follows from its row: the
// types option takes type names (a comma-separated list, or one type where the value says TYPE),
// a value written "a|b|c" one of those words, HEX nothing, any other value a file name.
#include "Completions.h"

#include "CliOptions.h"
#include "HashCatalogue.h"

#include <QStringList>

namespace {

// How an option's value is completed in all three shells: None for a flag (no value), TypeList and
// OneType for the types option, Words for a fixed choice, Text for a value with nothing to offer,
// and File for everything else.
enum class TValueKind { None, TypeList, OneType, Words, Text, File };

// The order of the tests decides the kind. An empty value is a flag. The types option is
// recognised by its name before its value is looked at, so its value never counts as a word
// choice. A '|' means a word choice. Only the exact value HEX gets no completion. For example,
// "a|b" gives Words and "FILE" gives File.
TValueKind KindOf(const TOptionDoc& Option)
{
    if (Option.Value.isEmpty()) return TValueKind::None;
    if (QLatin1String(Option.Name) == QLatin1String("--types"))
        return Option.Value == QLatin1String("TYPE") ? TValueKind::OneType : TValueKind::TypeList;
    if (Option.Value.contains(QLatin1Char('|'))) return TValueKind::Words;
    if (Option.Value == QLatin1String("HEX")) return TValueKind::Text;
    return TValueKind::File;
}

QStringList Words(const TOptionDoc& Option)
{
    // For example, "a|b|c" gives a, b and c. Empty pieces such as those in "a||b" are kept.
    return Option.Value.split(QLatin1Char('|'));
}

QString TypeNames()
{
    // Type names in catalogue order, joined by single spaces. All three scripts use this string as
    // their word list for type values.
    QStringList names;
    for (const THashTypeInfo& info : HashCatalogue())
        names << QLatin1String(info.Name);
    return names.join(QLatin1Char(' '));
}

// The first sentence of a help text, short enough for a menu.
QString Brief(const QString& Help)
{
    // The part before the first "; ", or the whole help if there is none.
    QString text = Help.section(QLatin1String("; "), 0, 0);
    // A remark in brackets goes, unless it is most of the text ("table (default), tsv or json").
    if (const qsizetype bracket = text.indexOf(QLatin1String(" (")); bracket > 20) text.truncate(bracket);
    // Anything of 71 characters or more becomes its first 67 plus "...", so no brief is longer
    // than 70 characters. A bracket at index 20 or less stays, as in the example above, where it
    // starts at index 5.
    if (text.size() > 70) text = text.left(67) + QStringLiteral("...");
    return text;
}

QString SingleQuoted(const QString& Text)
{
    // Quotes text for a POSIX shell. Each quote becomes '\'' (close the quote, an escaped quote,
    // then reopen), so it's becomes 'it'\''s'. The copy is there because replace works in place
    // and Text is const.
    return QLatin1Char('\'') + QString(Text).replace(QLatin1Char('\''), QLatin1String("'\\''")) + QLatin1Char('\'');
}

QString Bash()
{
    // CommandDocs returns its tables by value, so they are built once here and reused by both
    // loops below.
    const std::vector<TCommandDoc> commands = CommandDocs();
    QStringList verbs;
    for (const TCommandDoc& command : commands)
        verbs << QLatin1String(command.Verb);
    // general is appended to every command's option list. first is what the first word may be
    // besides a verb, and it leaves out "--".
    QStringList general, first;
    for (const TOptionDoc& option : GeneralOptionDocs()) {
        general << QLatin1String(option.Name);
        // Before a command, "--" would end nothing.
        if (general.last() != QLatin1String("--")) first << general.last();
    }

    // The script completes verbs and the general options at word 1. When the cursor is at or just
    // after a lone "=", it looks one word further back for the option. After a "--" it completes
    // only files. Otherwise it picks an arm by "verb previous-word". %1 and %2 are filled with the
    // quoted type names and the first-word choices.
    QString out = QStringLiteral("# bash completion for tessaly-cli, written by the build from its option tables.\n"
                                 "\n"
                                 "_tessaly_cli_files() {\n"
                                 "    compopt -o filenames 2>/dev/null\n"
                                 "    mapfile -t COMPREPLY < <(compgen -f -- \"$1\")\n"
                                 "}\n"
                                 "\n"
                                 "# Completes the last item of a comma-separated list.\n"
                                 "_tessaly_cli_list() {\n"
                                 "    local cur=$1 prefix=\"\"\n"
                                 "    [[ $cur == *,* ]] && prefix=\"${cur%,*},\"\n"
                                 "    mapfile -t COMPREPLY < <(compgen -P \"$prefix\" -W \"$2\" -- \"${cur##*,}\")\n"
                                 "}\n"
                                 "\n"
                                 "_tessaly_cli() {\n"
                                 "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} i\n"
                                 "    local types=%1\n"
                                 "    if ((COMP_CWORD == 1)); then\n"
                                 "        mapfile -t COMPREPLY < <(compgen -W %2 -- \"$cur\")\n"
                                 "        return\n"
                                 "    fi\n"
                                 "    # \"--types=MD\": bash splits the word at the equals sign.\n"
                                 "    if [[ $cur == = ]]; then\n"
                                 "        prev=${COMP_WORDS[COMP_CWORD-1]}\n"
                                 "        cur=\n"
                                 "    elif [[ $prev == = ]]; then\n"
                                 "        prev=${COMP_WORDS[COMP_CWORD-2]}\n"
                                 "    fi\n"
                                 "    for ((i = 2; i < COMP_CWORD; i++)); do\n"
                                 "        if [[ ${COMP_WORDS[i]} == -- ]]; then\n"
                                 "            _tessaly_cli_files \"$cur\"\n"
                                 "            return\n"
                                 "        fi\n"
                                 "    done\n"
                                 "    case \"${COMP_WORDS[1]} $prev\" in\n")
                      .arg(SingleQuoted(TypeNames()), SingleQuoted((verbs + first).join(QLatin1Char(' '))));
    // Each option that takes a value gets its own "verb option" arm. A flag gets no arm, so the
    // word after it falls through to the option-name or file completion after esac.
    for (const TCommandDoc& command : commands) {
        for (const TOptionDoc& option : command.Options) {
            const QString pattern =
                QStringLiteral("    \"%1 %2\")\n").arg(QLatin1String(command.Verb), QLatin1String(option.Name));
            switch (KindOf(option)) {
            case TValueKind::None:
                break;
            case TValueKind::TypeList:
                out +=
                    pattern + QStringLiteral("        _tessaly_cli_list \"$cur\" \"$types all\"\n        return ;;\n");
                break;
            case TValueKind::OneType:
                out += pattern +
                       QStringLiteral(
                           "        mapfile -t COMPREPLY < <(compgen -W \"$types\" -- \"$cur\")\n        return ;;\n");
                break;
            case TValueKind::Words:
                out += pattern + QStringLiteral(
                                     "        mapfile -t COMPREPLY < <(compgen -W %1 -- \"$cur\")\n        return ;;\n")
                                     .arg(SingleQuoted(Words(option).join(QLatin1Char(' '))));
                break;
            case TValueKind::Text:
                // An empty reply with a return offers nothing and also stops the fallback to file
                // names below.
                out += pattern + QStringLiteral("        COMPREPLY=()\n        return ;;\n");
                break;
            case TValueKind::File:
                out += pattern + QStringLiteral("        _tessaly_cli_files \"$cur\"\n        return ;;\n");
                break;
            }
        }
    }
    // A word that starts with '-' and matches no arm is completed from the current verb's options.
    // Any other word is completed as a file name.
    out += QStringLiteral("    esac\n"
                          "    if [[ $cur == -* ]]; then\n"
                          "        local options\n"
                          "        case ${COMP_WORDS[1]} in\n");
    for (const TCommandDoc& command : commands) {
        QStringList names;
        for (const TOptionDoc& option : command.Options)
            names << QLatin1String(option.Name);
        // Each verb offers its own options followed by "--", --help and --version. An unknown verb
        // matches no arm and leaves options unset, so nothing is offered.
        out += QStringLiteral("        %1) options=%2 ;;\n")
                   .arg(QLatin1String(command.Verb), SingleQuoted((names + general).join(QLatin1Char(' '))));
    }
    out += QStringLiteral("        esac\n"
                          "        mapfile -t COMPREPLY < <(compgen -W \"$options\" -- \"$cur\")\n"
                          "        return\n"
                          "    fi\n"
                          "    _tessaly_cli_files \"$cur\"\n"
                          "}\n"
                          "complete -F _tessaly_cli tessaly-cli\n");
    return out;
}

// Text inside a zsh _arguments or _describe entry: brackets, colons and quotes escaped.
QString ZshText(const QString& Text)
{
    // A backslash goes before [, ], : and \, the characters _arguments and _describe give meaning
    // to.
    QString out;
    for (const QChar c : Text) {
        if (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char(':') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    // Quotes are replaced only after the backslash pass, so the backslash in '\'' is not doubled.
    // The replacement is needed because every entry is written inside single quotes.
    return QString(out).replace(QLatin1Char('\''), QLatin1String("'\\''"));
}

QString Zsh()
{
    // The #compdef line lets zsh's completion system bind the function to tessaly-cli.
    QString out = QStringLiteral("#compdef tessaly-cli\n"
                                 "# zsh completion for tessaly-cli, written by the build from its option tables.\n"
                                 "\n"
                                 "_tessaly_cli() {\n"
                                 "    local -a commands\n"
                                 "    commands=(\n");
    const std::vector<TCommandDoc> commands = CommandDocs();
    // _describe splits each entry at its first unescaped colon into word and description. This is
    // why ZshText escapes the colons in the brief.
    for (const TCommandDoc& command : commands)
        out +=
            QStringLiteral("        '%1:%2'\n").arg(QLatin1String(command.Verb), ZshText(Brief(command.Description)));
    // At the second word, zsh offers the verbs plus --help and --version. Later on, shifting words
    // and lowering CURRENT makes the verb words[1], so each command's _arguments sees only its own
    // arguments.
    out += QStringLiteral("    )\n"
                          "    if ((CURRENT == 2)); then\n"
                          "        _describe -t commands 'tessaly-cli command' commands\n"
                          "        _arguments '--help[prints the help]' '--version[prints the version]'\n"
                          "        return\n"
                          "    fi\n"
                          "    shift words\n"
                          "    ((CURRENT--))\n"
                          "    case $words[1] in\n");
    for (const TCommandDoc& command : commands) {
        // With -S, a "--" ends the options, so the words after it are completed as operands.
        out += QStringLiteral("    %1)\n        _arguments -S \\\n").arg(QLatin1String(command.Verb));
        for (const TOptionDoc& option : command.Options) {
            // An "=" after the name marks an option that takes a value. The text in brackets is
            // the option's brief.
            const QString head =
                QStringLiteral("            '%1%2[%3]")
                    .arg(QLatin1String(option.Name), option.Value.isEmpty() ? QString() : QStringLiteral("="),
                         ZshText(Brief(option.Help)));
            QString action;
            switch (KindOf(option)) {
            case TValueKind::None:
                break;
            case TValueKind::TypeList:
                // _sequence completes a comma-separated list, so each item after a comma is again
                // a type name or "all".
                action = QStringLiteral(":%1:_sequence compadd - %2 all").arg(ZshText(option.Value), TypeNames());
                break;
            case TValueKind::OneType:
                action = QStringLiteral(":%1:(%2)").arg(ZshText(option.Value), TypeNames());
                break;
            case TValueKind::Words:
                action = QStringLiteral(":%1:(%2)").arg(ZshText(option.Value), Words(option).join(QLatin1Char(' ')));
                break;
            case TValueKind::Text:
                // A blank action shows the value's name as a message and offers no completion.
                action = QStringLiteral(":%1: ").arg(ZshText(option.Value));
                break;
            case TValueKind::File:
                action = QStringLiteral(":%1:_files").arg(ZshText(option.Value));
                break;
            }
            // Each spec ends its quote here, and the backslash continues the _arguments call onto
            // the next line.
            out += head + action + QStringLiteral("' \\\n");
        }
        // Every command also takes --help, and '*:file:_files' completes any number of file
        // operands.
        out += QStringLiteral("            '--help[prints the help]' \\\n"
                              "            '*:file:_files'\n"
                              "        ;;\n");
    }
    out += QStringLiteral("    esac\n"
                          "}\n"
                          "\n"
                          "_tessaly_cli \"$@\"\n");
    return out;
}

QString Fish()
{
    // The first complete line (-f) turns off file completion for the whole command. Before a verb,
    // only the verbs, --help and --version are offered.
    QString out =
        QStringLiteral("# fish completion for tessaly-cli, written by the build from its option tables.\n"
                       "\n"
                       "function __tessaly_cli_types\n"
                       "    printf '%s\\n' %1\n"
                       "end\n"
                       "\n"
                       "complete -c tessaly-cli -f\n"
                       "complete -c tessaly-cli -n __fish_use_subcommand -l help -d 'prints the help'\n"
                       "complete -c tessaly-cli -n __fish_use_subcommand -l version -d 'prints the version'\n")
            .arg(TypeNames());
    for (const TCommandDoc& command : CommandDocs()) {
        const QString verb = QLatin1String(command.Verb);
        // The condition under which the lines for this verb apply: the verb already appears on the
        // command line.
        const QString when = QStringLiteral("'__fish_seen_subcommand_from %1'").arg(verb);
        out += QStringLiteral("\ncomplete -c tessaly-cli -n __fish_use_subcommand -a %1 -d %2\n")
                   .arg(verb, SingleQuoted(Brief(command.Description)));
        // -F turns file completion back on for this verb's operands, which overrides the -f set
        // for the whole command.
        out += QStringLiteral("complete -c tessaly-cli -n %1 -F\n").arg(when);
        out += QStringLiteral("complete -c tessaly-cli -n %1 -l help -d 'prints the help'\n").arg(when);
        for (const TOptionDoc& option : command.Options) {
            QString line =
                QStringLiteral("complete -c tessaly-cli -n %1 -l %2").arg(when, QLatin1String(option.Name).mid(2));
            switch (KindOf(option)) {
            case TValueKind::None:
                break;
            case TValueKind::TypeList:
                // -x requires a value and offers no files. __fish_complete_list completes the last
                // comma-separated item from the type names, and "all" is added beside them.
                line += QStringLiteral(" -x -a '(__fish_complete_list , __tessaly_cli_types) all'");
                break;
            case TValueKind::OneType:
                line += QStringLiteral(" -x -a '(__tessaly_cli_types)'");
                break;
            case TValueKind::Words:
                line += QStringLiteral(" -x -a %1").arg(SingleQuoted(Words(option).join(QLatin1Char(' '))));
                break;
            case TValueKind::Text:
                line += QStringLiteral(" -x");
                break;
            case TValueKind::File:
                // -r requires a value, and -F completes it as a file name.
                line += QStringLiteral(" -r -F");
                break;
            }
            // Each line ends with the option's brief, single-quoted for fish.
            out += line + QStringLiteral(" -d %1\n").arg(SingleQuoted(Brief(option.Help)));
        }
    }
    return out;
}

} // namespace

QString CompletionScript(TShell Shell)
{
    switch (Shell) {
    case TShell::Bash:
        return Bash();
    case TShell::Zsh:
        return Zsh();
    case TShell::Fish:
        return Fish();
    }
    // Reached only for a value outside the enumeration, which gets an empty script.
    return {};
}
