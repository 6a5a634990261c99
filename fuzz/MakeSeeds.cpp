// Writes a seed corpus for every fuzz target, made with the program's own writers where it has
// them: fuzz_seeds FOLDER (one sub-folder per target).
#include "IconFixtures.h"
#include "QelShellLink.h"
#include "RegistryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The output folder from the command line; Seed puts every file under it.
QString gRoot;

// Writes Content to ROOT/Target/Name, making the folder first. A file that cannot be opened is
// skipped without a message.
void Seed(const char* Target, const char* Name, const QByteArray& Content)
{
    const QString folder = gRoot + QLatin1Char('/') + QLatin1String(Target);
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + QLatin1String(Name));
    if (file.open(QIODevice::WriteOnly)) file.write(Content);
}

// The whole file, or an empty array when it cannot be opened.
QByteArray ReadAll(const QString& Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Without an output folder nothing is written and the exit code is 2.
    if (argc < 2) return 2;
    gRoot = QString::fromLocal8Bit(argv[1]);
    // Working space for writers that need a real file. QTemporaryDir removes it when main returns.
    QTemporaryDir scratch;

    // The same 32 hex digits serve as an MD5-length hash in several seeds below.
    const QByteArray md5 = "900150983cd24fb0d6963f7d28e17f72";
    Seed("HashFile", "line", md5 + "  setup.exe\n");
    Seed("HashFile", "binary", md5 + " *setup.exe\n");
    Seed("HashFile", "bsd", "MD5 (setup.exe) = " + md5 + "\r\n");
    // The length is given because the UTF-16 text holds NULs. The literal is split because an 'a'
    // right after \xFE would extend that hex escape.
    Seed("HashFile", "utf16",
         QByteArray("\xFF\xFE"
                    "a\0b\0 \0 \0x\0",
                    12));

    const QByteArray sha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    // One seed holds a comment line, a CRLF ending, a binary '*' marker, a name with a space, and
    // a line led by a backslash whose name holds an escape.
    Seed("ChecksumList", "gnu",
         "# made by hand\n" + sha256 + "  a.iso\r\n" + sha256 + " *b c.iso\n\\" + sha256 + "  d\\ne\n");
    // BSD lines: a name with parentheses, a line without spaces around the name and '=', and a
    // hash far too short.
    Seed("ChecksumList", "bsd", "SHA256 (a (1).iso) = " + sha256 + "\nMD5(x)= " + md5 + "\nRMD160 (y) = 00\n");
    // SFV form: a ';' comment, a name with a space before the CRC, and a line with no CRC at all.
    Seed("ChecksumList", "sfv", "; sfv\nfile one.bin 1234ABCD\nbad\n");

    // Signatures in each form, signed by no key: the readers' paths, not the checks', are the aim.
    const QByteArray signatureLine = (QByteArray("Ed") + QByteArray(8, '\x11') + QByteArray(64, '\x22')).toBase64();
    // "Ed", an 8-byte key number and a 64-byte signature, base64-encoded: the sizes the signature
    // fuzz target checks a parsed signify file against.
    Seed("SignatureFiles", "signify", "untrusted comment: verify with x.pub\n" + signatureLine + "\n");
    // Minisign adds a trusted comment and a 64-byte global signature after the signature line.
    Seed("SignatureFiles", "minisign",
         "untrusted comment: signature\n" + signatureLine + "\ntrusted comment: timestamp:1700000000\tfile:a\n" +
             QByteArray(64, '\x33').toBase64() + "\n");
    // A public key: "Ed", the same 8-byte key number and 32 key bytes.
    Seed("SignatureFiles", "key",
         "untrusted comment: minisign public key\n" +
             (QByteArray("Ed") + QByteArray(8, '\x11') + QByteArray(32, '\x44')).toBase64() + "\n");
    // An armoured block, so the sniffing that tells the formats apart meets an OpenPGP signature
    // too.
    Seed("SignatureFiles", "armour", "-----BEGIN PGP SIGNATURE-----\n\niQ==\n-----END PGP SIGNATURE-----\n");
    // Clear-signed text with a dash-escaped line and text after the signature block.
    Seed("ClearSigned", "clear",
         "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n" + sha256 +
             "  a.iso\n- -x\n"
             "-----BEGIN PGP SIGNATURE-----\n\niQ==\n-----END PGP SIGNATURE-----\nafter\n");
    Seed("ClearSigned", "signify", "untrusted comment: verify with x.pub\n" + signatureLine + "\n" + sha256 + "  a\n");

    // The hash is followed by 8 more digits, giving 40 hex digits for the SHA1 line.
    Seed("Manifest", "ovf", "SHA1(disk1.vmdk)= " + md5 + "12345678\nSHA256 (package.ovf) = 00\nMD5(a)=1\n");

    // The shortcut is made by the program's own writer in scratch space, then copied into the
    // corpus.
    TQelShellLink link;
    link.SetFileName(scratch.filePath(QStringLiteral("seed.lnk")));
    link.SetTarget(QStringLiteral("/home/user/Downloads/setup.exe"));
    link.SetWorkingDir(QStringLiteral("/home/user"));
    link.SetDescription(QStringLiteral("Setup \u00e9\u4e2d"));
    link.SetArguments(QStringLiteral("--quiet"));
    link.Write();
    Seed("ShellLink", "written", ReadAll(link.FileName()));

    using namespace IconFixtures;
    Seed("Icons", "ico", IcoFile({Dib(16, 16, 8, Solid(qRgb(1, 2, 3))), Png(32, 32, Solid(qRgb(4, 5, 6)))}));
    TPeFixture pe;
    // Two icon images with ids 1 and 2; group 7 below lists both.
    pe.Icons = {{1, Dib(16, 16, 4, Solid(qRgb(9, 9, 9)))}, {2, Dib(32, 32, 32, Solid(qRgba(1, 1, 1, 128)))}};
    pe.Groups = {TGroup{7, {1, 2}}};
    Seed("Icons", "pe32", PeFile(pe));
    // The same fixture serves the PE32+ and NE seeds, so only the container format differs.
    pe.Pe32Plus = true;
    Seed("Icons", "pe32plus", PeFile(pe));
    Seed("Icons", "ne", NeFile(pe));

    // Two MD5-length hashes side by side give the 64 hex digits of a SHA256 line.
    Seed("UpdateDescriptor", "ini",
         "[Tessaly]\nVersion=1.00.23\nDownloadFileURL64=\"https://example.com/setup.exe\"\n"
         "SHA256Hash = " +
             md5 + md5 + "\n[Other]\nVersion=2\n");

    Seed("FlatFile", "def", "# Hash types\nMD5=Message digest|RFC 1321\nSHA1=Secure hash\n\nTiger=192 bits\n");

    {
        // Written through the store itself, so the seed has exactly the layout Serialize produces.
        TRegistryStore store(scratch.filePath(QStringLiteral("store")), TRegistryHive::CurrentUser);
        const QString key = QStringLiteral("Software\\Norvane\\Tessaly");
        store.CreateKey(key + QStringLiteral("\\HashTypes"));
        // A name holding a quote and a backslash exercises EscapeQuoted and Unescape.
        store.WriteValue(key,
                         TRegistryValue::FromString(QStringLiteral("Last\"Opened\\File"), QStringLiteral("/x \"y\"")));
        store.WriteValue(key, TRegistryValue::FromDWord(QStringLiteral("Threshold"), 10));
        // Forty bytes are more than the 26 after which the hex writer breaks the line with a
        // backslash, so the seed holds a continued hex value.
        store.WriteValue(key, TRegistryValue::FromBinary(QStringLiteral("Bin"), QByteArray(40, '\x7f')));
        // A string type other than plain String is written in the hex(N) form.
        store.WriteValue(key, TRegistryValue::FromString(QStringLiteral("Expand"), QStringLiteral("%HOME%"),
                                                         RegistryType::ExpandString));
        store.WriteValue(key + QStringLiteral("\\HashTypes"), TRegistryValue::FromDWord(QStringLiteral("MD5"), 1));
        Seed("RegistryStore", "store", ReadAll(store.FileName()));
    }

    Seed("BreakApart", "quoted", "\x05,a,\"b,c\",,\" d \"");
    Seed("BreakApart", "plain", "\x12;;x;;y;;");
    // Explicit lengths keep the NUL that separates the two texts: "[!0..9]*[3:a..z,_]?" is 19
    // bytes, plus the NUL and "ab9xyz_q" gives 28.
    Seed("Matcher", "sets", QByteArray("[!0..9]*[3:a..z,_]?\0ab9xyz_q", 28));
    Seed("Matcher", "stars", QByteArray("*a*b?c\0xxaxxbyc", 15));
    Seed("ListViewCompare", "numbers", QByteArray("1,234.5\0-2e3", 12));
    // The literal is split after "\0" because a following digit would otherwise be read as part of
    // an octal escape: 8 + 1 + 12 = 21 bytes.
    Seed("ListViewCompare", "addresses",
         QByteArray("10.0.0.1\0"
                    "192.168.1.20",
                    21));
    // Split the same way: 16 + 1 + 10 = 27 bytes.
    Seed("ListViewCompare", "dates",
         QByteArray("2024-01-02 10:00\0"
                    "31/12/2023",
                    27));
    Seed("FileVersion", "full", "1.0.22.333");
    Seed("FileVersion", "short", "2.1");
    return 0;
}
